/*
 * Exercises SecurePrefs on real files in scratch folders: one instance commits values and a new
 * one reads them, so what is checked comes from disk and not from memory. Several tests change the
 * file between those two steps, either as raw bytes or by unpacking the frame into sealed entries,
 * editing one and packing them again. The reading instance must then answer with fallbacks and
 * file a report. A ReportingWorld has to exist before that instance, since a report can come from
 * its constructor. The last test repeats one commit under simulated power cuts.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/storage/secure_prefs.h"
#include "engine/storage/testing/power_loss_file_system.h"
#include "storage_test_support.h"

namespace orin::storage::test {
namespace {

// The default salt of Settings(), so that instances in different scopes of a test can open each
// other's values unless one passes its own salt.
constexpr const char* kSalt = "test build salt";
constexpr const char* kPrefsFile = "SecurePrefs.bytes";

// Passes the salt on as given, an empty one included, which the test of the required salt relies
// on.
SecurePrefsSettings Settings(const std::string& folder, std::string salt = kSalt) {
    SecurePrefsSettings s;
    s.folder = folder;
    s.salt = std::move(salt);
    return s;
}

// Writes the common starting state through an instance that is gone on return. The tamper tests
// count on ClearCount being 2 and BackgroundVolume 0.2 as the untouched neighbours of
// UserTicketAmount, so a change here must be carried over there.
void WritePlayerPrefs(const std::string& folder, int tickets) {
    SecurePrefs prefs(Settings(folder));
    prefs.SetInt("UserTicketAmount", tickets);
    prefs.SetInt("ClearCount", 2);
    prefs.SetFloat("BackgroundVolume", 0.2f);
    prefs.SetBool("PlayerTicketManagingAgreementState", true);
    prefs.SetLong("RecordUnixTimestamp", 1718000000);
    // Bytes outside ASCII, so that the string round trip covers more than plain text.
    prefs.SetString("Nickname", "\xeb\xb3\x84");
    ASSERT_TRUE(prefs.Commit().ok());
}

// The stored entries of a preference file, to edit them like a player with
// a hex editor would, checksum redone.
std::vector<SecurePrefs::SealedEntry> Entries(const std::string& path) {
    const Bytes file = ReadAll(path);
    const DecodedFrame frame = DecodeFrame(file, SecurePrefs::kMagic, SecurePrefs::kFormatVersion);
    EXPECT_EQ(frame.error, FrameError::None);
    auto entries = SecurePrefs::ParseBody(frame.body);
    EXPECT_TRUE(entries.has_value());
    // A body that does not parse has failed the test one line up; the empty list only gives the
    // function something to return.
    return entries.value_or(std::vector<SecurePrefs::SealedEntry>{});
}

// Builds a new frame around the edited entries, so the file passes the frame check again. The
// seals are written as they stand in the entries, which leaves them as the one thing that can give
// an edit away.
void PutEntries(const std::string& path, const std::vector<SecurePrefs::SealedEntry>& entries) {
    WriteAll(path, EncodeFrame(SecurePrefs::kMagic, SecurePrefs::kFormatVersion,
                               SecurePrefs::SerializeBody(entries)));
}

// Returns a reference into the list, so assigning through it changes what PutEntries writes later.
// It holds only while the vector is not resized.
SecurePrefs::SealedEntry& EntryOf(std::vector<SecurePrefs::SealedEntry>& entries, std::string_view key) {
    for (auto& e : entries) {
        if (e.key == key) return e;
    }
    // ADD_FAILURE records the failure and carries on. FAIL would return without a value, which a
    // function returning a reference cannot do.
    ADD_FAILURE() << "no entry " << key;
    return entries.front();
}

TEST(SecurePrefs, CommittedValuesOfEveryTypeReadBackAndUncommittedOnesDoNot) {
    ScratchFolder folder;
    WritePlayerPrefs(folder.path(), 30);
    {
        // This instance ends before the next one is made, so the 31 and the deleted nickname could
        // reach the next one only through the file. Without a Commit they must not.
        SecurePrefs prefs(Settings(folder.path()));
        EXPECT_EQ(prefs.GetInt("UserTicketAmount"), 30);
        // Exact equality: the float has to come back with the very value that was set, with no
        // rounding on the way.
        EXPECT_EQ(prefs.GetFloat("BackgroundVolume"), 0.2f);
        EXPECT_TRUE(prefs.GetBool("PlayerTicketManagingAgreementState"));
        EXPECT_EQ(prefs.GetLong("RecordUnixTimestamp"), 1718000000);
        EXPECT_EQ(prefs.GetString("Nickname"), "\xeb\xb3\x84");
        EXPECT_FALSE(prefs.HasUncommittedChanges());
        prefs.SetInt("UserTicketAmount", 31);
        prefs.DeleteKey("Nickname");
        EXPECT_TRUE(prefs.HasUncommittedChanges());
    }
    SecurePrefs prefs(Settings(folder.path()));
    EXPECT_EQ(prefs.GetInt("UserTicketAmount"), 30);
    EXPECT_TRUE(prefs.HasKey("Nickname"));
    prefs.DeleteAll();
    ASSERT_TRUE(prefs.Commit().ok());
    SecurePrefs cleared(Settings(folder.path()));
    EXPECT_FALSE(cleared.HasKey("UserTicketAmount"));
    // 25 was never stored and is not zero, so getting it shows that the caller's fallback was
    // used.
    EXPECT_EQ(cleared.GetInt("UserTicketAmount", 25), 25);
}

TEST(SecurePrefs, TheFirstStartMakesAnInstallKeyThatLaterStartsKeep) {
    // Constructing an instance is enough to write the key file; neither block below sets or
    // commits a value.
    ScratchFolder a, b;
    { SecurePrefs prefs(Settings(a.path())); }
    { SecurePrefs prefs(Settings(b.path())); }
    const Bytes keyA = ReadAll(a / "SecurePrefs.key");
    ASSERT_EQ(keyA.size(), kFrameHeaderSize + SecurePrefs::kInstallKeySize);
    // Both folders use the same salt, so the difference must come from the keys themselves.
    EXPECT_NE(keyA, ReadAll(b / "SecurePrefs.key"));
    WritePlayerPrefs(a.path(), 12);
    // WritePlayerPrefs opened and committed in a folder that already had a key. Had the key been
    // replaced there, values sealed earlier would no longer read back.
    EXPECT_EQ(ReadAll(a / "SecurePrefs.key"), keyA);
    SecurePrefs again(Settings(a.path()));
    EXPECT_EQ(again.GetInt("UserTicketAmount"), 12);
}

TEST(SecurePrefs, TamperedValuesReadAsTheirDefaultsAndAreReported) {
    struct Case {
        const char* name;
        // Runs after `mine` holds the committed starting values. `other` is still an empty folder,
        // which a case fills itself if it needs a second install.
        std::function<void(ScratchFolder& mine, ScratchFolder& other)> tamper;
        bool othersSurvive;  // values not tampered with still read back
    };
    const Case cases[] = {
        {"edited value, checksum redone",
         [](ScratchFolder& mine, ScratchFolder&) {
             auto entries = Entries(mine / kPrefsFile);
             // The bytes are little-endian: 15 + 39 * 256 = 9999. The seal is still the one made
             // for 30.
             EntryOf(entries, "UserTicketAmount").value = {0x0f, 0x27, 0, 0};  // 9999
             PutEntries(mine / kPrefsFile, entries);
         },
         true},
        {"value copied from another install",
         [](ScratchFolder& mine, ScratchFolder& other) {
             WritePlayerPrefs(other.path(), 9999);
             auto theirs = Entries(other / kPrefsFile);
             auto entries = Entries(mine / kPrefsFile);
             // Copies value and seal together, so the two fit each other. The salt and the key
             // name are the same in both folders, which leaves the install key as the only thing
             // that tells them apart.
             EntryOf(entries, "UserTicketAmount") = EntryOf(theirs, "UserTicketAmount");
             PutEntries(mine / kPrefsFile, entries);
         },
         true},
        {"truncated value, checksum redone",
         [](ScratchFolder& mine, ScratchFolder&) {
             auto entries = Entries(mine / kPrefsFile);
             // Leaves two of the four bytes of the int, under the seal of the full value.
             EntryOf(entries, "UserTicketAmount").value.resize(2);
             PutEntries(mine / kPrefsFile, entries);
         },
         true},
        {"sealed value moved to another key",
         [](ScratchFolder& mine, ScratchFolder&) {
             auto entries = Entries(mine / kPrefsFile);
             auto& tickets = EntryOf(entries, "UserTicketAmount");
             // A copy of an entry of the same type from the same install, so only the key name
             // differs. If the seal did not cover the name, the ticket amount would read as 2.
             const auto clear = EntryOf(entries, "ClearCount");
             tickets.value = clear.value;
             tickets.seal = clear.seal;
             PutEntries(mine / kPrefsFile, entries);
         },
         true},
        {"type tag changed",
         [](ScratchFolder& mine, ScratchFolder&) {
             auto entries = Entries(mine / kPrefsFile);
             // GetInt alone would fall back on a float entry anyway; the HasKey check in the loop
             // also asks for the entry to be gone.
             EntryOf(entries, "UserTicketAmount").type = PrefType::Float;
             PutEntries(mine / kPrefsFile, entries);
         },
         true},
        {"edited value, checksum left",
         [](ScratchFolder& mine, ScratchFolder&) {
             Bytes file = ReadAll(mine / kPrefsFile);
             // One flipped bit with nothing recomputed fails the frame as a whole, so the
             // neighbours are lost too, unlike in the cases above.
             file[file.size() - 40] ^= 0x01;
             WriteAll(mine / kPrefsFile, file);
         },
         false},
        {"file cut short",
         [](ScratchFolder& mine, ScratchFolder&) {
             Bytes file = ReadAll(mine / kPrefsFile);
             file.resize(file.size() / 2);
             WriteAll(mine / kPrefsFile, file);
         },
         false},
        {"install key deleted",
         [](ScratchFolder& mine, ScratchFolder&) {
             // The preference file itself is intact here, but without the key that sealed it none
             // of its values reads back.
             std::filesystem::remove(mine / "SecurePrefs.key");
         },
         false},
        {"install key replaced by another install's",
         [](ScratchFolder& mine, ScratchFolder& other) {
             { SecurePrefs theirs(Settings(other.path())); }
             // `mine` already has a key file, and copy_file would fail on it without
             // overwrite_existing.
             std::filesystem::copy_file(other / "SecurePrefs.key", mine / "SecurePrefs.key",
                                        std::filesystem::copy_options::overwrite_existing);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder mine, other;
        WritePlayerPrefs(mine.path(), 30);
        c.tamper(mine, other);
        // Created after the tampering, so that it holds only what the reading instance reports.
        ReportingWorld w;
        SecurePrefs prefs(Settings(mine.path()));
        // The fallback 5 differs from 30, 9999 and 2, so a stored or altered value that shows
        // through fails the check.
        EXPECT_EQ(prefs.GetInt("UserTicketAmount", 5), 5);
        EXPECT_FALSE(prefs.HasKey("UserTicketAmount"));
        EXPECT_FALSE(w.reports.empty());
        EXPECT_EQ(prefs.GetInt("ClearCount"), c.othersSurvive ? 2 : 0);
        EXPECT_EQ(prefs.GetFloat("BackgroundVolume", 0.5f), c.othersSurvive ? 0.2f : 0.5f);
    }
}

TEST(SecurePrefs, AnotherBuildSaltOpensNothing) {
    ScratchFolder folder;
    WritePlayerPrefs(folder.path(), 30);
    ReportingWorld w;
    SecurePrefs prefs(Settings(folder.path(), "another build"));
    EXPECT_EQ(prefs.GetInt("UserTicketAmount", 5), 5);
    // The frame of the file is intact, so a wrong salt shows up as a failed seal naming its key
    // and not as a damaged file.
    EXPECT_TRUE(w.Reported("preference 'UserTicketAmount' failed its seal"));
}

// Known limit, kept here so that it is a decision and not a surprise: the
// seals tie values to their keys and to the install, not to a moment, so an
// older copy of the whole file, put back, is accepted.
TEST(SecurePrefs, KnownLimitAnOlderSealedCopyPutBackIsAccepted) {
    ScratchFolder folder;
    WritePlayerPrefs(folder.path(), 80);
    const Bytes older = ReadAll(folder / kPrefsFile);
    {
        SecurePrefs prefs(Settings(folder.path()));
        prefs.SetInt("UserTicketAmount", 0);
        ASSERT_TRUE(prefs.Commit().ok());
    }
    // The install key is left alone, so the older seals still match it and the 80 comes back over
    // the later 0.
    WriteAll(folder / kPrefsFile, older);
    SecurePrefs prefs(Settings(folder.path()));
    EXPECT_EQ(prefs.GetInt("UserTicketAmount"), 80);
}

TEST(SecurePrefs, ADamagedFileIsKeptAsideWhenNewValuesAreCommitted) {
    ScratchFolder folder;
    WritePlayerPrefs(folder.path(), 30);
    Bytes damaged = ReadAll(folder / kPrefsFile);
    // One missing byte is enough for the file to count as damaged.
    damaged.resize(damaged.size() - 1);
    WriteAll(folder / kPrefsFile, damaged);
    {
        ReportingWorld w;
        SecurePrefs prefs(Settings(folder.path()));
        EXPECT_TRUE(w.Reported("preference file 'SecurePrefs.bytes' is damaged"));
        EXPECT_EQ(ReadAll(folder / kPrefsFile), damaged);  // reading wrote nothing
        prefs.SetInt("UserTicketAmount", 3);
        ASSERT_TRUE(prefs.Commit().ok());
    }
    // The copy is made by the commit, not by the load, and must match the damaged bytes exactly.
    EXPECT_EQ(ReadAll(folder / "SecurePrefs.bytes.damaged"), damaged);
    SecurePrefs prefs(Settings(folder.path()));
    EXPECT_EQ(prefs.GetInt("UserTicketAmount"), 3);
}

TEST(SecurePrefs, AValueOfAnotherTypeReadsAsTheFallback) {
    ScratchFolder folder;
    ReportingWorld w;
    SecurePrefs prefs(Settings(folder.path()));
    // Not committed, so the type check is seen to work on values still in memory. The refused
    // GetInt must also leave the float in place, as the last line checks.
    prefs.SetFloat("TextAppearingSpeed", 2.0f);
    EXPECT_EQ(prefs.GetInt("TextAppearingSpeed", 1), 1);
    EXPECT_TRUE(w.Reported("holds a float, not a int"));
    EXPECT_EQ(prefs.GetFloat("TextAppearingSpeed"), 2.0f);
}

TEST(SecurePrefs, TheSaltIsARequiredSetting) {
    // Turns a failed assertion into an AssertionError, which the catch below can inspect.
    ScopedThrowingAsserts throwing;
    ScratchFolder folder;
    try {
        SecurePrefs prefs(Settings(folder.path(), ""));
        FAIL() << "an empty salt was accepted";
    } catch (const AssertionError& e) {
        EXPECT_STREQ(e.what(), "SecurePrefs::SecurePrefs(): the salt setting is empty");
    }
}

// A power cut anywhere in a commit leaves the old values or the new ones.
TEST(SecurePrefs, ACommitCutByPowerLossLeavesTheOldOrTheNewValues) {
    ScratchFolder folder;
    WritePlayerPrefs(folder.path(), 30);
    const Bytes before = ReadAll(folder / kPrefsFile);
    // The fixed seed makes AnySubset draw the same subsets on each run, so a failing cut can be
    // repeated.
    std::mt19937 random(5);
    int sawOld = 0, sawNew = 0;
    // 14 cut points in two modes make 28 runs. The range must reach past the last step of a
    // commit, or the new values would not be seen; a commit that gains steps may need a higher
    // bound.
    for (std::size_t cut = 0; cut < 14; ++cut) {
        for (auto mode : {testing::CrashMode::DropUnsynced, testing::CrashMode::AnySubset}) {
            WriteAll(folder / kPrefsFile, before);
            testing::PowerLossFileSystem fs(folder.path());
            {
                SecurePrefs prefs(Settings(folder.path()), fs);
                // Armed only after the constructor has loaded the old values, so the cut falls in
                // the commit and not in the load.
                fs.CutPowerAfter(cut);
                prefs.SetInt("UserTicketAmount", 29);
                (void)prefs.Commit();
            }
            fs.Crash(mode, random);
            ReportingWorld w;
            // Reads the folder without the simulated file system, as a start after the power cut
            // would.
            SecurePrefs after(Settings(folder.path()));
            const int tickets = after.GetInt("UserTicketAmount", -1);
            // A lost value would read as the fallback -1, which is neither of the two allowed.
            EXPECT_TRUE(tickets == 30 || tickets == 29) << "cut " << cut << ": " << tickets;
            EXPECT_EQ(after.GetInt("ClearCount"), 2) << "cut " << cut;
            EXPECT_TRUE(w.reports.empty()) << "cut " << cut << ": " << w.reports.front();
            (tickets == 30 ? sawOld : sawNew) += 1;
        }
    }
    // Both counters must move, or the sweep would also pass if no commit was ever cut or none ever
    // got through.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

}  // namespace
}  // namespace orin::storage::test
