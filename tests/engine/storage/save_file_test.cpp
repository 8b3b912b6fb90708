/*
 * Exercises the save file store through real files in a scratch folder: typed reads and writes,
 * fallbacks, records whose fields differ from the stored ones, deletes, and operations on whole
 * files. Values are often checked through a second instance, so that they must come from disk and
 * not from the memory of the one that wrote them. A counting file system shows which calls reach
 * the disk, and another one switches hard links off, so that copies are tested both ways. Two
 * record types made for these tests need their shapes declared between the two halves of the file.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/storage/save_file.h"
#include "engine/storage/testing/power_loss_file_system.h"
#include "storage_test_support.h"

namespace orin::storage::test {
namespace {

constexpr const char* kFile = "AutoSavedGameData.bytes";

// Sorts the names, because a directory iterator gives them in no set order and the tests compare
// whole lists.
std::vector<std::string> Listing(const ScratchFolder& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Counts file creations: one per write that reached the disk.
class CountingFileSystem final : public PassThroughFileSystem {
public:
    int creates = 0;
    // Counts before passing the call on, so a creation that fails is counted as well.
    Status CreateFile(const std::string& p, std::unique_ptr<WritableFile>& out) override {
        ++creates;
        return Real().CreateFile(p, out);
    }
};

TEST(SaveFile, EveryValueTypeReadsBackInANewInstance) {
    ScratchFolder folder;
    // Mixes three-byte and four-byte UTF-8 sequences with spaces, so the string must come back
    // byte for byte.
    const std::string utf8 = "\xec\x95\x88\xeb\x85\x95 \xe3\x81\x93\xe3\x82\x93 \xf0\x9f\x98\x80";
    std::vector<std::int32_t> bigList(5000);
    // Runs from -7000 to 4999 * 31 - 7000 = 147969, so the list holds negative values and ones too
    // large for 16 bits. The cast comes first to keep the subtraction signed.
    for (std::size_t i = 0; i < bigList.size(); ++i) bigList[i] = static_cast<std::int32_t>(i * 31) - 7000;
    {
        // This instance is gone before the reads start, so nothing it held in memory can answer
        // them.
        SaveFile save(folder.path());
        ASSERT_TRUE(save.SetInt(kFile, "ChatID", 10000100).ok());
        ASSERT_TRUE(save.SetInt(kFile, "Min", INT_MIN).ok());
        ASSERT_TRUE(save.SetBool(kFile, "Flag", true).ok());
        ASSERT_TRUE(save.SetFloat(kFile, "Volume", 0.2f).ok());
        ASSERT_TRUE(save.SetFloat(kFile, "Negative zero", -0.0f).ok());
        ASSERT_TRUE(save.SetLong(kFile, "Stamp", INT64_MAX - 5).ok());
        ASSERT_TRUE(save.SetString(kFile, "BackGroundImg", utf8).ok());
        ASSERT_TRUE(save.SetString(kFile, "Empty", "").ok());
        ASSERT_TRUE(save.SetIntList(kFile, "CharacterInfoAddList", {3, 1, 2}).ok());
        ASSERT_TRUE(save.SetIntList(kFile, "EmptyList", {}).ok());
        ASSERT_TRUE(save.SetIntList(kFile, "BigList", bigList).ok());
        ASSERT_TRUE(save.SetRecords(kFile, "ChatDataList", ChatLog(2, 2000)).ok());
        ASSERT_TRUE(save.SetRecords(kFile, "CharactersData", std::vector<Character>{{100, true, false}, {-3, false, true}}).ok());
        ASSERT_TRUE(save.SetRecords(kFile, "NoCharacters", std::vector<Character>{}).ok());
    }
    SaveFile save(folder.path());
    EXPECT_EQ(save.Probe(kFile), FileState::Sound);
    EXPECT_EQ(save.GetInt(kFile, "ChatID"), 10000100);
    EXPECT_EQ(save.GetInt(kFile, "Min"), INT_MIN);
    EXPECT_TRUE(save.GetBool(kFile, "Flag"));
    EXPECT_EQ(save.GetFloat(kFile, "Volume"), 0.2f);
    // -0.0f == 0.0f is true, so an equality check would miss a lost sign. The fallback of 1.0f is
    // positive, so a missing key fails here too.
    EXPECT_TRUE(std::signbit(save.GetFloat(kFile, "Negative zero", 1.0f)));
    EXPECT_EQ(save.GetLong(kFile, "Stamp"), INT64_MAX - 5);
    EXPECT_EQ(save.GetString(kFile, "BackGroundImg"), utf8);
    // A stored empty value is a value: it must win over the fallback. The empty int list and the
    // empty record list below are read with non-empty fallbacks for the same reason.
    EXPECT_EQ(save.GetString(kFile, "Empty", "fallback"), "");
    EXPECT_EQ(save.GetIntList(kFile, "CharacterInfoAddList"), (std::vector<std::int32_t>{3, 1, 2}));
    EXPECT_TRUE(save.KeyExists(kFile, "EmptyList"));
    EXPECT_EQ(save.GetIntList(kFile, "EmptyList", {9}), std::vector<std::int32_t>{});
    EXPECT_EQ(save.GetIntList(kFile, "BigList"), bigList);
    EXPECT_EQ(save.GetRecords<ChatEntry>(kFile, "ChatDataList"), ChatLog(2, 2000));
    EXPECT_EQ(save.GetRecords<Character>(kFile, "CharactersData"),
              (std::vector<Character>{{100, true, false}, {-3, false, true}}));
    EXPECT_TRUE(save.KeyExists(kFile, "NoCharacters"));
    EXPECT_TRUE(save.GetRecords<Character>(kFile, "NoCharacters", {{1, true, true}}).empty());
}

TEST(SaveFile, MissingFilesAndKeysAnswerFallbacksAndReadsCreateNothing) {
    ScratchFolder folder;
    ReportingWorld w;
    // The folder itself doesn't exist yet, which is how a first start looks to the store.
    SaveFile save(folder / "not yet made");
    EXPECT_EQ(save.Probe(kFile), FileState::Missing);
    EXPECT_FALSE(save.FileExists(kFile));
    EXPECT_FALSE(save.KeyExists(kFile, "ChatID"));
    EXPECT_EQ(save.GetInt(kFile, "ChatID", 10000100), 10000100);
    EXPECT_EQ(save.GetString(kFile, "BackGroundImg", "default"), "default");
    EXPECT_EQ(save.GetIntList(kFile, "CharacterInfoAddList", {7}), std::vector<std::int32_t>{7});
    EXPECT_FALSE(save.ReadBytes(kFile).has_value());
    // Deleting what isn't there succeeds, since the wanted state already holds, and it must not
    // create the folder on the way.
    EXPECT_TRUE(save.DeleteKey(kFile, "ChatID").ok());
    EXPECT_TRUE(save.DeleteFile(kFile).ok());
    EXPECT_FALSE(std::filesystem::exists(folder / "not yet made"));
    // A missing file is an ordinary state and not damage, so nothing is reported.
    EXPECT_TRUE(w.reports.empty());

    ASSERT_TRUE(save.SetInt(kFile, "RouteId", 4000).ok());  // makes the folder
    EXPECT_EQ(save.GetInt(kFile, "ChatID", 10000100), 10000100);
    EXPECT_FALSE(save.KeyExists(kFile, "ChatID"));
}

TEST(SaveFile, AValueOfAnotherTypeReadsAsTheFallbackAndIsReported) {
    ScratchFolder folder;
    ReportingWorld w;
    SaveFile save(folder.path());
    // The text consists of digits on purpose: a string is not converted to a number, so GetInt
    // must answer the fallback 42.
    ASSERT_TRUE(save.SetString(kFile, "ChatID", "10000100").ok());
    ASSERT_TRUE(save.SetRecords(kFile, "CharactersData", std::vector<Character>{{5, true, false}}).ok());
    EXPECT_EQ(save.GetInt(kFile, "ChatID", 42), 42);
    EXPECT_TRUE(w.Reported("key 'ChatID' holds a string, not a int"));
    // Both are record lists, so the type tag agrees; the stored record name is what tells them
    // apart.
    EXPECT_TRUE(save.GetRecords<ChatEntry>(kFile, "CharactersData").empty());
    EXPECT_TRUE(w.Reported("holds 'CharacterData' records, not 'SavedChatData'"));
    EXPECT_TRUE(save.GetIntList(kFile, "CharactersData").empty());
}

// A record type that grew a field, and one whose field changed type.
struct ChatEntryWithSpeaker {
    int id = 0;
    float height = 0.0f;
    bool isNameCell = false;
    // These defaults are unlike anything an empty string or a zeroed field would give, so the test
    // can tell a field left alone from one that was overwritten.
    std::string speaker = "nobody";
    std::int64_t shownAt = -1;
};
struct ChatEntryIntHeight {
    int id = 0;
    int height = -1;
};

}  // namespace
}  // namespace orin::storage::test

// An explicit specialization must stand in a namespace that encloses the template, which the test
// namespace does not. That is why both namespaces are closed above and opened again below.
template <>
struct orin::storage::RecordShape<orin::storage::test::ChatEntryWithSpeaker> {
    // Has to equal the name stored with the older records, or the whole list would be refused as
    // another kind of record.
    static constexpr std::string_view kName = "SavedChatData";
    static void Fields(auto& r, auto& field) {
        field("id", r.id);
        // Placed between id and height on purpose: a reader that went by position instead of by
        // name would take the wrong bytes for the height.
        field("speaker", r.speaker);
        field("height", r.height);
        field("isNameCell", r.isNameCell);
        field("shownAt", r.shownAt);
    }
};
template <>
struct orin::storage::RecordShape<orin::storage::test::ChatEntryIntHeight> {
    // The same stored name again, but with height as an int where the stored field is a float, and
    // without isNameCell.
    static constexpr std::string_view kName = "SavedChatData";
    static void Fields(auto& r, auto& field) {
        field("id", r.id);
        field("height", r.height);
    }
};

namespace orin::storage::test {
namespace {

TEST(SaveFile, RecordFieldsAreMatchedByNameAcrossVersionsOfARecord) {
    ScratchFolder folder;
    SaveFile save(folder.path());
    ASSERT_TRUE(save.SetRecords(kFile, "Old", ChatLog(1, 3)).ok());
    // Reads old data with the newer type: the three shared fields are filled in, and the two the
    // file lacks keep their defaults.
    const auto grown = save.GetRecords<ChatEntryWithSpeaker>(kFile, "Old");
    ASSERT_EQ(grown.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(grown[i].id, ChatLog(1, 3)[i].id);
        EXPECT_EQ(grown[i].height, ChatLog(1, 3)[i].height);
        EXPECT_EQ(grown[i].isNameCell, ChatLog(1, 3)[i].isNameCell);
        EXPECT_EQ(grown[i].speaker, "nobody");
        EXPECT_EQ(grown[i].shownAt, -1);
    }

    ASSERT_TRUE(save.SetRecords(kFile, "New", std::vector<ChatEntryWithSpeaker>{
                                                  {7, 12.5f, true, "Mina \xec\x95\x88", 99}}).ok());
    // The other direction, new data read by the older type. The unknown speaker, a string of
    // varying length, has to be stepped over exactly for height to come out as 12.5.
    EXPECT_EQ(save.GetRecords<ChatEntry>(kFile, "New"), (std::vector<ChatEntry>{{7, 12.5f, true}}));
    const auto back = save.GetRecords<ChatEntryWithSpeaker>(kFile, "New");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].speaker, "Mina \xec\x95\x88");
    EXPECT_EQ(back[0].shownAt, 99);

    // A field that changed type keeps its default instead of reinterpreting bytes.
    const auto retyped = save.GetRecords<ChatEntryIntHeight>(kFile, "Old");
    // Entry 1 is checked and not entry 0, so the height that was not taken must still have been
    // skipped at its full size for the next id to be right.
    ASSERT_EQ(retyped.size(), 3u);
    EXPECT_EQ(retyped[1].id, ChatLog(1, 3)[1].id);
    EXPECT_EQ(retyped[1].height, -1);
}

TEST(SaveFile, DeleteKeyAndDeleteByPartTouchOnlyTheirKeys) {
    ScratchFolder folder;
    {
        SaveFile save(folder.path());
        for (const char* key : {"EventsData_1", "EventsData_250", "OldEventsData_3", "ChatID",
                                "EventsDataX", "Events_Data_4"}) {
            ASSERT_TRUE(save.SetInt(kFile, key, 1).ok());
        }
        // Removes the three keys containing "EventsData_", OldEventsData_3 among them.
        // "EventsDataX" has no underscore there and "Events_Data_4" breaks the part up, so both
        // stay.
        ASSERT_TRUE(save.DeleteKeysContaining(kFile, "EventsData_").ok());
        ASSERT_TRUE(save.DeleteKey(kFile, "ChatID").ok());
        ASSERT_TRUE(save.DeleteKey(kFile, "NeverThere").ok());
    }
    // A new instance shows that the deletions reached the file.
    SaveFile save(folder.path());
    EXPECT_EQ(save.Keys(kFile), (std::vector<std::string>{"EventsDataX", "Events_Data_4"}));
}

TEST(SaveFile, UpdateWritesOnceAndAnUnchangedValueIsNotWrittenAgain) {
    ScratchFolder folder;
    CountingFileSystem fs;
    SaveFile save(folder.path(), fs);
    // Five changes inside one Update make one new file, so they reach the disk together or not at
    // all.
    ASSERT_TRUE(save.Update(kFile, [](SaveDocument& doc) {
        doc.Set("ChatID", 10000200);
        doc.Set("TimeLineChatID", 10000300);
        doc.Set("RouteId", 4001);
        doc.SetRecords("ChatDataList", ChatLog(1, 50));
        doc.Set("BackGroundImg", std::string("bg_default_00"));
    }).ok());
    EXPECT_EQ(fs.creates, 1);
    // Setting an equal value, an equal record list or deleting an absent key changes nothing, so
    // the count must stay at 1. Only the change to 4002 further down costs a second write.
    ASSERT_TRUE(save.SetInt(kFile, "RouteId", 4001).ok());
    ASSERT_TRUE(save.SetRecords(kFile, "ChatDataList", ChatLog(1, 50)).ok());
    ASSERT_TRUE(save.DeleteKey(kFile, "Missing").ok());
    EXPECT_EQ(fs.creates, 1);
    ASSERT_TRUE(save.SetInt(kFile, "RouteId", 4002).ok());
    EXPECT_EQ(fs.creates, 2);
    EXPECT_EQ(Listing(folder), std::vector<std::string>{kFile});  // no temporary left
}

TEST(SaveFile, AFileReplacedBehindItsBackIsReadAnew) {
    ScratchFolder folder;
    SaveFile a(folder.path());
    SaveFile b(folder.path());
    ASSERT_TRUE(a.SetInt(kFile, "ChatID", 1).ok());
    EXPECT_EQ(b.GetInt(kFile, "ChatID"), 1);
    // The values 1 and 2 encode to the same length, so the file size stays the same. The first
    // instance has to notice the replacement by something else than size.
    ASSERT_TRUE(b.SetInt(kFile, "ChatID", 2).ok());
    EXPECT_EQ(a.GetInt(kFile, "ChatID"), 2);
    // a's next write starts from b's contents, not from a stale copy
    ASSERT_TRUE(a.SetInt(kFile, "RouteId", 4000).ok());
    EXPECT_EQ(b.GetInt(kFile, "ChatID"), 2);
    EXPECT_EQ(b.GetInt(kFile, "RouteId"), 4000);
    std::filesystem::remove(folder / kFile);
    // Removing the file behind the store's back must drop what it remembers as well.
    EXPECT_EQ(a.Probe(kFile), FileState::Missing);
    EXPECT_EQ(a.GetInt(kFile, "ChatID", -1), -1);
}

TEST(SaveFile, WholeFileOperations) {
    ScratchFolder folder;
    SaveFile save(folder.path());
    ASSERT_TRUE(save.SetInt(kFile, "ChatID", 5).ok());
    const auto bytes = save.ReadBytes(kFile);
    ASSERT_TRUE(bytes.has_value());
    // ReadBytes gives the file as it lies on disk, frame included, which is why the result can be
    // probed and written back under another name.
    EXPECT_EQ(*bytes, ReadAll(folder / kFile));
    EXPECT_EQ(SaveFile::ProbeBytes(*bytes), FileState::Sound);

    ASSERT_TRUE(save.CopyFile(kFile, "AutoSavedGameData.bak1").ok());
    EXPECT_EQ(save.ReadBytes("AutoSavedGameData.bak1"), bytes);
    ASSERT_TRUE(save.WriteBytes("Downloaded.bytes", *bytes).ok());
    EXPECT_EQ(save.GetInt("Downloaded.bytes", "ChatID"), 5);

    ASSERT_TRUE(save.SetInt("Other.bytes", "ChatID", 9).ok());
    ASSERT_TRUE(save.RenameFile("Other.bytes", "Downloaded.bytes").ok());  // replaces
    EXPECT_FALSE(save.FileExists("Other.bytes"));
    EXPECT_EQ(save.GetInt("Downloaded.bytes", "ChatID"), 9);
    // The rename above took the source away, so both calls must answer NotFound, and the listing
    // at the end shows that no X.bytes was made.
    EXPECT_EQ(save.RenameFile("Other.bytes", "X.bytes").code(), StatusCode::NotFound);
    EXPECT_EQ(save.CopyFile("Other.bytes", "X.bytes").code(), StatusCode::NotFound);
    ASSERT_TRUE(save.DeleteFile("Downloaded.bytes").ok());
    EXPECT_FALSE(save.FileExists("Downloaded.bytes"));
    // ".bak1" sorts before ".bytes". The full listing also rules out temporary files left by the
    // copy, the rename or the writes.
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"AutoSavedGameData.bak1", kFile}));
}

// A copy may share the file's storage (a hard link); files are never changed
// in place, so later writes of either name leave the other as it was.
TEST(SaveFile, ACopyKeepsItsContentsWhenTheOriginalIsWrittenAgain) {
    for (bool linksUnsupported : {false, true}) {
        ScratchFolder folder;
        // No power cut is set up here; this file system serves only to turn hard links off for the
        // second round.
        testing::PowerLossFileSystem fs(folder.path());
        fs.SetLinksUnsupported(linksUnsupported);
        SaveFile save(folder.path(), fs);
        ASSERT_TRUE(save.SetInt(kFile, "ChatID", 1).ok());
        ASSERT_TRUE(save.CopyFile(kFile, "AutoSavedGameData.bak1").ok());
        ASSERT_TRUE(save.SetInt(kFile, "ChatID", 2).ok());
        // Writes the copy as well as the original, so a change leaking in either direction is
        // caught: the original must not gain RouteId, and the copy must keep ChatID 1.
        ASSERT_TRUE(save.SetInt("AutoSavedGameData.bak1", "RouteId", 3).ok());
        SaveFile fresh(folder.path());
        EXPECT_EQ(fresh.GetInt(kFile, "ChatID"), 2) << linksUnsupported;
        EXPECT_FALSE(fresh.KeyExists(kFile, "RouteId")) << linksUnsupported;
        EXPECT_EQ(fresh.GetInt("AutoSavedGameData.bak1", "ChatID"), 1) << linksUnsupported;
    }
}

// A crash between linking a copy and renaming it leaves a temporary that is
// a second name of a live file; writing through it would change that file.
TEST(SaveFile, ALeftoverTemporaryLinkedToALiveFileIsNeverWrittenThrough) {
    ScratchFolder folder;
    SaveFile save(folder.path());
    ASSERT_TRUE(save.SetInt(kFile, "ChatID", 1).ok());
    const auto before = ReadAll(folder / kFile);
    // Sets up the leftover by hand: the temporary name for the backup becomes a second name of the
    // live file.
    std::filesystem::create_hard_link(folder / kFile,
                                      folder / (std::string("AutoSavedGameData.bak1") +
                                                std::string(AtomicFileStore::kTemporarySuffix)));
    // This write needs the very temporary name that is taken. Opening and truncating it would
    // empty the live file, so the leftover name has to be removed and a new file made.
    ASSERT_TRUE(save.SetInt("AutoSavedGameData.bak1", "ChatID", 99).ok());
    ASSERT_TRUE(save.CopyFile("AutoSavedGameData.bak1", "AutoSavedGameData.bak2").ok());
    EXPECT_EQ(ReadAll(folder / kFile), before);
    EXPECT_EQ(save.GetInt("AutoSavedGameData.bak2", "ChatID"), 99);
}

TEST(SaveFile, FileNamesMustBePlainNames) {
    // Has to be in place before the calls, so that a failed assertion arrives as an exception the
    // test can expect.
    ScopedThrowingAsserts throwing;
    ScratchFolder folder;
    SaveFile save(folder.path());
    // An empty name, the parent folder and a path with a separator would lead out of the flat
    // folder. The last name is an accepted one plus an ending, so the ending alone gets it
    // refused.
    for (const char* name : {"", "..", "sub/file", "AutoSavedGameData.bytes.orin-tmp"}) {
        EXPECT_THROW((void)save.SetInt(name, "k", 1), AssertionError) << name;
    }
}

}  // namespace
}  // namespace orin::storage::test
