// Damaged save files: cut short, bit-flipped, emptied, from another format
// version. Each one probes as damaged, reads as defaults, is reported, and is
// left exactly as it was by reads and refused writes.

#include <gtest/gtest.h>

#include <random>

#include "engine/storage/save_file.h"
#include "engine/storage/wire.h"
#include "storage_test_support.h"

namespace orin::storage::test {
namespace {

constexpr const char* kFile = "AutoSavedGameData.bytes";

// Encodes a document with a value of each kind the tests below read: int, string, int list, bool,
// float, 64-bit integer and records. Each stored value differs from the fallback the sweep passes
// for it, such as 10000345 against 10000100 for ChatID, so a read that let the damaged contents
// through would show.
Bytes SoundFile() {
    SaveDocument doc;
    doc.Set("ChatID", 10000345);
    doc.Set("TimeLineChatID", 10000400);
    doc.Set("RouteId", 4002);
    doc.Set("BackGroundImg", std::string("bg_school_02"));
    doc.Set("CharacterInfoAddList", std::vector<std::int32_t>{1, 4, 9});
    doc.Set("EventsData_17", 17);
    doc.Set("Achievement_3_State", true);
    doc.Set("Volume", 0.75f);
    doc.Set("Stamp", std::int64_t{1718000000123});
    doc.SetRecords("CharactersData", std::vector<Character>{{40, true, false}, {0, false, false}});
    doc.SetRecords("ChatDataList", ChatLog(1, 120));
    return SaveFile::EncodeFile(doc);
}

// Frames the body afresh, so the checksum matches whatever it is given. Decoding then has to fail
// on the version or on the body itself.
Bytes Reframed(std::uint32_t version, const Bytes& body) {
    return EncodeFrame(SaveFile::kMagic, version, body);
}

struct Damage {
    std::string name;
    Bytes bytes;
};

// Expects an encoded file that is itself sound, and copies it for each case, so no damage builds
// on another.
std::vector<Damage> DamagedVersions(const Bytes& sound) {
    std::vector<Damage> cases;
    for (std::size_t sixteenth = 0; sixteenth < 16; ++sixteenth) {
        // Multiplies before dividing, so short files don't round to zero early. Sixteenth 0 gives
        // an empty file and 15 is the longest cut, so the whole file is never among the cases.
        const std::size_t length = sound.size() * sixteenth / 16;
        cases.push_back({"cut to " + std::to_string(sixteenth) + "/16",
                         Bytes(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(length))});
    }
    cases.push_back({"cut by one byte", Bytes(sound.begin(), sound.end() - 1)});
    // The fixed seed gives the same flips on each run. A position may come up twice; it still
    // counts as a case.
    std::mt19937 random(4242);
    for (int i = 0; i < 100; ++i) {
        Bytes flipped = sound;
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, sound.size() - 1)(random);
        // XOR with a one-bit mask always changes the byte, so no flip can leave the file sound by
        // chance.
        flipped[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        cases.push_back({"bit flip at " + std::to_string(at), std::move(flipped)});
    }
    cases.push_back({"empty", {}});
    const Bytes body(sound.begin() + kFrameHeaderSize, sound.end());
    cases.push_back({"version 2 (newer game)", Reframed(2, body)});
    cases.push_back({"version 0", Reframed(0, body)});
    Bytes magic = sound;
    magic[0] = 'X';
    cases.push_back({"wrong magic", magic});
    Bytes longer = sound;
    longer.push_back(0);
    cases.push_back({"a byte appended", longer});
    // Checksums that hold over bodies that do not parse.
    Bytes cutBody(body.begin(), body.end() - 3);
    cases.push_back({"body cut, checksum redone", Reframed(1, cutBody)});
    cases.push_back({"garbage body, checksum redone", Reframed(1, Bytes(300, 0xee))});
    // An empty body lacks even the entry count; a document without entries is written as a count
    // of zero.
    cases.push_back({"empty body, checksum redone", Reframed(1, {})});
    return cases;
}

TEST(DamagedSaveFile, EveryDamagedVersionProbesDamagedReadsDefaultsAndStaysUntouched) {
    const Bytes sound = SoundFile();
    // Without this check, an encoder that wrote broken files would let every case below pass.
    ASSERT_EQ(SaveFile::ProbeBytes(sound), FileState::Sound);
    const auto cases = DamagedVersions(sound);
    // The terms follow the order of the cases and add up to 125. A new kind of damage has to be
    // added here too.
    ASSERT_EQ(cases.size(), 16u + 1 + 100 + 1 + 2 + 2 + 3);
    ScratchFolder folder;
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        WriteAll(folder / kFile, d.bytes);
        // Both objects are made anew for each case, so the report and the answers can't be left
        // over from the file before.
        ReportingWorld w;
        SaveFile save(folder.path());
        EXPECT_EQ(SaveFile::ProbeBytes(d.bytes), FileState::Damaged);
        EXPECT_EQ(save.Probe(kFile), FileState::Damaged);
        EXPECT_TRUE(save.FileExists(kFile));
        EXPECT_FALSE(save.KeyExists(kFile, "ChatID"));
        EXPECT_TRUE(save.Keys(kFile).empty());
        EXPECT_EQ(save.GetInt(kFile, "ChatID", 10000100), 10000100);
        EXPECT_EQ(save.GetInt(kFile, "RouteId", 4000), 4000);
        EXPECT_EQ(save.GetString(kFile, "BackGroundImg", "default"), "default");
        EXPECT_FALSE(save.GetBool(kFile, "Achievement_3_State"));
        EXPECT_EQ(save.GetFloat(kFile, "Volume", 0.5f), 0.5f);
        EXPECT_EQ(save.GetLong(kFile, "Stamp", -1), -1);
        EXPECT_TRUE(save.GetIntList(kFile, "CharacterInfoAddList").empty());
        EXPECT_TRUE(save.GetRecords<ChatEntry>(kFile, "ChatDataList").empty());
        EXPECT_TRUE(save.GetRecords<Character>(kFile, "CharactersData").empty());
        // A write that went ahead from an empty document would replace the damaged file and lose
        // whatever could still be recovered from it.
        EXPECT_EQ(save.SetInt(kFile, "EventsData_18", 18).code(), StatusCode::Refused);
        EXPECT_EQ(save.DeleteKeysContaining(kFile, "EventsData_").code(), StatusCode::Refused);
        // Raw reads don't depend on the frame being sound, so the damaged bytes can still be
        // fetched whole.
        EXPECT_EQ(save.ReadBytes(kFile), d.bytes);
        EXPECT_TRUE(w.Reported("save file 'AutoSavedGameData.bytes' is damaged"));
        EXPECT_EQ(ReadAll(folder / kFile), d.bytes);
        // One entry in the folder means that the refused writes left no temporary file beside the
        // damaged one.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(DamagedSaveFile, ADamagedFileIsReportedOnceUntilItChanges) {
    ScratchFolder folder;
    Bytes bytes = SoundFile();
    bytes[60] ^= 0x40;
    WriteAll(folder / kFile, bytes);
    ReportingWorld w;
    SaveFile save(folder.path());
    for (int i = 0; i < 5; ++i) (void)save.GetInt(kFile, "ChatID");
    // Five reads of the same unchanged bytes give one report, not five.
    EXPECT_EQ(w.reports.size(), 1u);
    // Put back sound (a restored backup): read as sound at once.
    ASSERT_TRUE(save.WriteBytes(kFile, SoundFile()).ok());
    EXPECT_EQ(save.GetInt(kFile, "ChatID"), 10000345);
    // Still the one report from before: reading the restored file adds none.
    EXPECT_EQ(w.reports.size(), 1u);
}

TEST(FileFrame, EachKindOfDamageIsNamed) {
    const Bytes body = {1, 2, 3, 4, 5};
    const Bytes good = EncodeFrame(SaveFile::kMagic, 1, body);
    // Decodes with the magic of save files and version 1, so each check below varies only the
    // bytes.
    auto decode = [](const Bytes& b) { return DecodeFrame(b, SaveFile::kMagic, 1).error; };
    EXPECT_EQ(decode(good), FrameError::None);
    EXPECT_EQ(DecodeFrame(good, SaveFile::kMagic, 1).body.size(), body.size());
    EXPECT_EQ(decode({}), FrameError::Empty);
    EXPECT_EQ(decode(Bytes(good.begin(), good.begin() + 47)), FrameError::Truncated);
    EXPECT_EQ(decode(Bytes(good.begin(), good.end() - 1)), FrameError::Truncated);
    Bytes longer = good;
    longer.push_back(9);
    EXPECT_EQ(decode(longer), FrameError::TrailingBytes);
    // EncodeFrame makes a complete frame here, so the magic is the only thing wrong with it; the
    // next check does the same for the version.
    EXPECT_EQ(decode(EncodeFrame({'V', 'P', 'R', 'F'}, 1, body)), FrameError::WrongMagic);
    EXPECT_EQ(decode(EncodeFrame(SaveFile::kMagic, 2, body)), FrameError::WrongVersion);
    Bytes flipped = good;
    // Changes the last byte of the body and leaves the length right, so only the checksum can
    // tell.
    flipped.back() ^= 1;
    EXPECT_EQ(decode(flipped), FrameError::WrongChecksum);
    // Byte 8 holds the low byte of the body length, 5 in the good frame. With 6 stated and 5
    // present the answer is Truncated, not a checksum mismatch.
    Bytes lengthRaised = good;
    lengthRaised[8] = 6;  // states one byte more than there is
    EXPECT_EQ(decode(lengthRaised), FrameError::Truncated);
    EXPECT_EQ(FrameErrorText(FrameError::WrongChecksum), "checksum mismatch");
}

}  // namespace
}  // namespace orin::storage::test
