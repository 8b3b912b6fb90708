// Backups and start-up recovery: the rotation of three backups at every save
// point, and a damaged file (truncated at every sixteenth, bytes flipped,
// emptied, of another version) in place of either save file or any of their
// backups. Start-up always ends on the newest sound copy of each file, and a
// file that is sound is never traded for an older one.

#include <gtest/gtest.h>

#include <random>

#include "engine/storage/file_frame.h"
#include "engine/storage/save_file.h"
#include "progress_test_support.h"

namespace vela::testing {
namespace {

using orin::storage::FileState;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kMain = DataManager::AUTO_SAVED_GAME_DATA;
constexpr std::string_view kCollect = DataManager::COLLECTABLE_ITEM_DATA;

// Here n is 1 for the newest backup and 3 for the oldest.
std::string Bak(std::string_view file, int n) { return DataManager::BackupFileName(file, n); }

// A test builds one history and takes a snapshot of it, then damages single files and starts the
// game again. What start-up left in the folder is compared byte for byte with the snapshot, so a
// copy taken from the wrong backup shows.
class RecoveryTest : public ProgressTest {
protected:
    // Save point `seq`: a position of its own, a route reached at once.
    void SavePoint(int seq) {
        // The route comes before the save: it changes the collectibles file at once, and the save
        // then puts that file into the rotation, so .bak1 holds the route of its own save point.
        DataManager::SetRouteState(seq, true);
        // The ID tells later checks which save point a copy comes from: seq 1 gives 10000110 and
        // seq 4 gives 10000140.
        DataManager::Id(10000100 + seq * 10);
        // The remainder keeps the index below kCharacterCount however large seq gets.
        DataManager::SetCharacterUnLock(seq % kCharacterCount);
        DataManager::SaveGameDataToAutoSavedGameData();
    }

    // Four save points and then a change of each file, so that every file
    // and backup holds bytes of its own: file 4+, .bak1 4, .bak2 3, .bak3 2.
    void MakeHistory() {
        Boot();
        // Four save points are one more than the backups can hold, so save point 1 has already
        // dropped out and .bak3 starts at save point 2.
        for (int seq = 1; seq <= 4; ++seq) SavePoint(seq);
        // Event 999 lands in the main file and route 99 in the collectibles file, both after the
        // last save point. No backup has them, so they tell a live file from its .bak1.
        DataManager::SetEventContains(999);
        DataManager::SetRouteState(99, true);
        // The snapshot has to come last, or it would miss the two changes above and the live files
        // would equal their .bak1.
        m_pristine.Take(folder.path());
    }

    void RestoreHistory() { m_pristine.RestoreTo(folder.path()); }

    // Reads the snapshot and not the folder, so it still gives the undamaged bytes after Replace
    // or a restart has changed the file.
    const Bytes& Pristine(const std::string& name) { return m_pristine.file(name); }

    // Replaces the file by a new one with these bytes: the damage stays with
    // this name and never reaches a backup that shares the file's data.
    void Replace(const std::string& name, const Bytes& bytes) {
        std::filesystem::remove(Path(name));
        WriteAll(Path(name), bytes);
    }

    // A missing file reads as no bytes, so a comparison with a saved copy fails cleanly instead of
    // reading a file that is not there. It cannot tell missing from empty; checks that need the
    // difference use Exists.
    Bytes Current(const std::string& name) { return Exists(name) ? ReadAll(Path(name)) : Bytes{}; }

private:
    orin::storage::test::FolderSnapshot m_pristine;
};

struct Damage {
    std::string name;
    std::function<Bytes(const Bytes&)> apply;
};

// The table has 16 cuts, 100 byte flips and 2 special cases, 118 in all. The run count at the end
// of the test that uses it depends on that number.
std::vector<Damage> DamageTable() {
    std::vector<Damage> table;
    for (int k = 0; k < 16; ++k) {
        // Multiplying before dividing keeps the cut close to the true sixteenth: 1000 bytes at k =
        // 3 leave 3000 / 16 = 187. As k stops at 15, a file with any bytes ends up shorter than it
        // was.
        table.push_back({"truncated to " + std::to_string(k) + "/16", [k](const Bytes& b) {
                             return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(b.size() * static_cast<std::size_t>(k) / 16));
                         }});
    }
    // The fixed seed gives the same list of seeds at every run, so a flip named in a failure can
    // be repeated by its number.
    std::mt19937 random(61);
    for (int i = 0; i < 100; ++i) {
        const unsigned seed = static_cast<unsigned>(random());
        table.push_back({"byte flip " + std::to_string(i), [seed](const Bytes& b) {
                             // The generator is made anew inside the call, so the flip depends on
                             // the seed and the file's length and not on how many files were
                             // damaged before.
                             std::mt19937 r(seed);
                             Bytes out = b;
                             // The input must hold at least one byte; for an empty one, size() - 1
                             // would wrap round to the largest value.
                             const std::size_t at = std::uniform_int_distribution<std::size_t>(0, out.size() - 1)(r);
                             // The mask starts at 1 because XOR with 0 would leave the byte as it
                             // was, and the case would test a sound file.
                             out[at] ^= static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 255)(r));
                             return out;
                         }});
    }
    table.push_back({"empty", [](const Bytes&) { return Bytes{}; }});
    table.push_back({"another format version", [](const Bytes& b) {
                         const auto frame = orin::storage::DecodeFrame(b, orin::storage::SaveFile::kMagic, 1);
                         EXPECT_EQ(frame.error, orin::storage::FrameError::None);
                         // The body is framed again in full, so nothing but the version number
                         // gives start-up a reason to refuse the file.
                         return orin::storage::EncodeFrame(orin::storage::SaveFile::kMagic, 2, frame.body);
                     }});
    return table;
}

TEST_F(RecoveryTest, EachSaveRotatesThreeBackupsNewestFirst) {
    Boot();
    std::vector<Bytes> saved;
    for (int seq = 1; seq <= 3; ++seq) {
        SavePoint(seq);
        saved.push_back(ReadAll(Path(kMain)));
    }
    EXPECT_EQ(Current(Bak(kMain, 1)), saved[2]);
    EXPECT_EQ(Current(Bak(kMain, 2)), saved[1]);
    EXPECT_EQ(Current(Bak(kMain, 3)), saved[0]);
    // The oldest backup still holds save point 1: 10000100 + 1 * 10.
    EXPECT_EQ(saves().GetInt(Bak(kMain, 3), "ChatID"), 10000110);

    SavePoint(4);
    EXPECT_EQ(Current(Bak(kMain, 1)), ReadAll(Path(kMain)));
    EXPECT_EQ(Current(Bak(kMain, 2)), saved[2]);
    EXPECT_EQ(Current(Bak(kMain, 3)), saved[1]) << "the fourth save drops the first";
    EXPECT_EQ(saves().GetInt(Bak(kMain, 3), "ChatID"), 10000120);
    // Both files rotate at the same save point: .bak1 was taken after route 4 was reached, .bak2
    // at save point 3, before it.
    EXPECT_TRUE(saves().GetBool(Bak(kCollect, 1), "Route_4_State"));
    EXPECT_FALSE(saves().GetBool(Bak(kCollect, 2), "Route_4_State"));
    EXPECT_FALSE(Exists("AutoSavedGameData.bak4"));
}

TEST_F(RecoveryTest, SavePointsThatChangeNothingKeepTheOlderStatesInRotation) {
    Boot();
    SavePoint(1);
    const Bytes first = ReadAll(Path(kMain));
    SavePoint(2);
    const Bytes second = ReadAll(Path(kMain));
    // If unchanged saves rotated too, the first repeat would already put the second save into
    // .bak2, and the second repeat would drop the first save from .bak3.
    for (int i = 0; i < 3; ++i) DataManager::SaveGameDataToAutoSavedGameData();
    EXPECT_EQ(Current(std::string(kMain)), second);
    EXPECT_EQ(Current(Bak(kMain, 1)), second);
    EXPECT_EQ(Current(Bak(kMain, 2)), first) << "identical save points pushed the first save out";
}

TEST_F(RecoveryTest, ADamagedFileOrBackupRecoversToTheNewestSoundCopy) {
    MakeHistory();
    const std::vector<Damage> table = DamageTable();
    int runs = 0;
    for (std::string_view file : {kMain, kCollect}) {
        const std::string other(file == kMain ? kCollect : kMain);
        for (int target = 0; target <= 3; ++target) {
            const std::string damaged = target == 0 ? std::string(file) : Bak(file, target);
            for (const Damage& d : table) {
                SCOPED_TRACE(damaged + ", " + d.name);
                // Start-up moves backups about, so each run needs the whole history back and not
                // just the file it damaged.
                RestoreHistory();
                Replace(damaged, d.apply(Pristine(damaged)));
                Restart();
                ++runs;
                if (target == 0) {
                    // .bak1 moved in, the others up by one.
                    EXPECT_EQ(Current(std::string(file)), Pristine(Bak(file, 1)));
                    EXPECT_EQ(Current(Bak(file, 1)), Pristine(Bak(file, 2)));
                    EXPECT_EQ(Current(Bak(file, 2)), Pristine(Bak(file, 3)));
                    EXPECT_FALSE(Exists(Bak(file, 3)));
                } else {
                    EXPECT_EQ(Current(std::string(file)), Pristine(std::string(file)));
                    // The damaged backup itself is left out: this test asks only that the sound
                    // copies keep their places.
                    for (int n = 1; n <= 3; ++n) {
                        if (n != target) {
                            EXPECT_EQ(Current(Bak(file, n)), Pristine(Bak(file, n)));
                        }
                    }
                }
                for (const std::string& name : {other, Bak(other, 1), Bak(other, 2), Bak(other, 3)}) {
                    EXPECT_EQ(Current(name), Pristine(name)) << "the other file is left alone";
                }
                const bool mainLostItsLastChange = file == kMain && target == 0;
                // The ID is the same in all runs: the live file and .bak1 both come from save
                // point 4, and the later changes leave the ID alone.
                EXPECT_EQ(DataManager::Id(), 10000140);
                // Event 999 is lost only when the main file itself is replaced by .bak1, which is
                // older than the event. Route 99 follows the same rule for the collectibles file.
                EXPECT_EQ(DataManager::GetEventContains(999), !mainLostItsLastChange);
                EXPECT_EQ(DataManager::GetRouteState(99), !(file == kCollect && target == 0));
                EXPECT_TRUE(DataManager::GetRouteState(4));
                // One fault would otherwise repeat through up to 944 runs. Leaving here also skips
                // the count below, which would be short.
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    // Two files, four targets each and 118 kinds of damage make 944 restarts; the count shows that
    // no loop ran short.
    EXPECT_EQ(runs, 2 * 4 * 118);
}

TEST_F(RecoveryTest, DamagedBackupsAreSkippedForTheNewestOneThatIsSound) {
    MakeHistory();
    struct Case {
        const char* name;
        std::vector<int> damaged;  // 0 = the file itself
        int restoredFrom;          // 0 = none left: defaults
    };
    const Case cases[] = {
        {"file and .bak1", {0, 1}, 2},
        {"file, .bak1 and .bak2", {0, 1, 2}, 3},
        {"file and .bak2", {0, 2}, 1},
        {"every copy", {0, 1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreHistory();
        for (int n : c.damaged) {
            const std::string name = n == 0 ? std::string(kMain) : Bak(kMain, n);
            Bytes bytes = Pristine(name);
            // One flipped bit in the middle is enough to make a copy unsound while its length
            // stays right.
            bytes[bytes.size() / 2] ^= 0x40;
            Replace(name, bytes);
        }
        Restart();
        if (c.restoredFrom == 0) {
            EXPECT_FALSE(Exists(kMain));
            // With no copy left the ID is the starting one, ten below that of save point 1, so it
            // cannot be mistaken for a recovered save.
            EXPECT_EQ(DataManager::Id(), 10000100);
            EXPECT_TRUE(Reported("no sound backup"));
        } else {
            EXPECT_EQ(Current(std::string(kMain)), Pristine(Bak(kMain, c.restoredFrom)));
            // Backup n holds save point 5 - n: restoring from .bak2 gives 10000100 + 3 * 10 =
            // 10000130.
            EXPECT_EQ(DataManager::Id(), 10000100 + (5 - c.restoredFrom) * 10);
            // What is left in rotation is sound and no newer than the file.
            int newer = DataManager::Id();
            for (int n = 1; n <= 3; ++n) {
                // Places that are empty or hold a damaged copy are passed over; the order is
                // checked between the sound ones.
                if (saves().Probe(Bak(kMain, n)) != FileState::Sound) continue;
                const int id = saves().GetInt(Bak(kMain, n), "ChatID");
                EXPECT_LE(id, newer) << Bak(kMain, n);
                newer = id;
            }
        }
        EXPECT_TRUE(Exists("AutoSavedGameData.damaged")) << "the damaged bytes are kept aside";
        EXPECT_TRUE(DataManager::GetRouteState(99)) << "the sound collectibles file keeps its newest state";
    }
}

TEST_F(RecoveryTest, ASoundFileWithoutItsPartnerIsCheckedOnItsOwn) {
    MakeHistory();
    std::filesystem::remove(Path(kCollect));
    Bytes bytes = Pristine(std::string(kMain));
    // One byte less is the smallest cut there is, finer than the sixteenths in DamageTable.
    bytes.resize(bytes.size() - 1);
    Replace(std::string(kMain), bytes);
    Restart();
    EXPECT_EQ(Current(std::string(kMain)), Pristine(Bak(kMain, 1)));
    EXPECT_EQ(Current(std::string(kCollect)), Pristine(Bak(kCollect, 1)))
        << "a missing file whose backups are sound is restored as a damaged one is";
    EXPECT_EQ(DataManager::Id(), 10000140);
}

TEST_F(RecoveryTest, ASavePointNeverRotatesADamagedFileIntoTheBackups) {
    MakeHistory();
    Restart();
    Bytes bytes = Pristine(std::string(kMain));
    bytes.back() ^= 1;
    Replace(std::string(kMain), bytes);  // damaged while the game runs
    // This ID must not reach the disk: the save point meets the damaged file and neither rotates
    // nor writes, so the restart below comes back to 10000140.
    DataManager::Id(10000990);
    DataManager::SaveGameDataToAutoSavedGameData();
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(Current(Bak(kMain, n)), Pristine(Bak(kMain, n)));
    EXPECT_EQ(Current(std::string(kMain)), bytes) << "nothing is written over a damaged file";
    EXPECT_TRUE(Reported("not written over"));
    Restart();
    EXPECT_EQ(DataManager::Id(), 10000140) << "the next start recovers the last save point";
}

TEST_F(RecoveryTest, RestoringByBackupReplacesBothFilesWithTheirNewestSoundBackups) {
    MakeHistory();
    Restart();
    // Each call uses up one backup of each file: .bak1 becomes the file and the others move up, so
    // the third call ends on the old .bak3.
    EXPECT_TRUE(DataManager::ReStoreByBackup());
    EXPECT_EQ(Current(std::string(kMain)), Pristine(Bak(kMain, 1)));
    EXPECT_EQ(Current(std::string(kCollect)), Pristine(Bak(kCollect, 1)));
    EXPECT_EQ(Current(Bak(kMain, 1)), Pristine(Bak(kMain, 2)));
    EXPECT_TRUE(DataManager::ReStoreByBackup());
    EXPECT_TRUE(DataManager::ReStoreByBackup());
    EXPECT_EQ(Current(std::string(kMain)), Pristine(Bak(kMain, 3)));
    // The fourth call returns false and still leaves both files gone, so false does not mean that
    // nothing changed.
    EXPECT_FALSE(DataManager::ReStoreByBackup()) << "no backup left";
    EXPECT_FALSE(Exists(kMain));
    EXPECT_FALSE(Exists(kCollect));
}

TEST_F(RecoveryTest, ADamagedOldPlayerFileIsDeletedAndASoundOneMigrates) {
    ASSERT_TRUE(saves().SetIntList(DataManager::PLAYER_DATA, "CharacterInfoAddList", {4, 9}).ok());
    Start();
    EXPECT_EQ(DataManager::GetCharacterInfoAddList(), (std::vector<int>{4, 9}))
        << "before the migration the list is read from the old file";
    Boot();
    EXPECT_TRUE(DataManager::IsConvertCharacterInfoAddList());
    EXPECT_EQ(saves().GetIntList(kMain, "CharacterInfoAddList"), (std::vector<int>{4, 9}));
    // The setter adds to the list and does not replace it: {4, 9} becomes {4, 9, 11}.
    DataManager::SetCharacterInfoAddList(11);
    EXPECT_EQ(saves().GetIntList(DataManager::PLAYER_DATA, "CharacterInfoAddList"), (std::vector<int>{4, 9}))
        << "the old file is never written";
    Restart();
    EXPECT_EQ(DataManager::GetCharacterInfoAddList(), (std::vector<int>{4, 9, 11}));
    EXPECT_TRUE(Exists(DataManager::PLAYER_DATA));

    Bytes old = ReadAll(Path(DataManager::PLAYER_DATA));
    // The list already lives in the main file by now, so deleting the cut old file loses nothing.
    old.resize(old.size() / 2);
    Replace(std::string(DataManager::PLAYER_DATA), old);
    Restart();
    EXPECT_FALSE(Exists(DataManager::PLAYER_DATA));
    EXPECT_EQ(DataManager::GetCharacterInfoAddList(), (std::vector<int>{4, 9, 11}));
}

TEST_F(RecoveryTest, AFirstStartWithoutAnOldFileMigratesNothing) {
    Boot();
    // The flag is true although no list was moved: it says the step is settled, not that an old
    // file was found.
    EXPECT_TRUE(DataManager::IsConvertCharacterInfoAddList());
    EXPECT_FALSE(Exists(kMain));
}

}  // namespace
}  // namespace vela::testing
