// A hostile save folder: damage made in place to a live file (truncated,
// bytes overwritten), a file deleted, replaced by a folder, the two save
// files swapped, a file of a gigabyte, and a download note left behind. The
// next start reads the newest distinct sound state, whatever identical save
// points came before the damage, and no sound copy of anything is deleted.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "engine/storage/save_file.h"
#include "game/progress/progress_alerts.h"
#include "progress_test_support.h"

namespace vela::testing {
namespace {

using orin::storage::FileState;
using orin::storage::SaveFile;
using orin::storage::Status;
using orin::storage::StatusCode;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kMain = DataManager::AUTO_SAVED_GAME_DATA;
constexpr std::string_view kCollect = DataManager::COLLECTABLE_ITEM_DATA;
// Sixteen times the 64 MiB limit (64u << 20) that NoHugeReads and Files both test against, so a
// file of this length is refused by the one and skipped by the other.
constexpr std::uint64_t kHuge = 1ull << 30;

std::string Bak(std::string_view file, int n) { return DataManager::BackupFileName(file, n); }

// The real file system, except that a whole-file read of anything larger
// than any save can be fails and is counted: a start must never need one.
class NoHugeReads : public orin::storage::test::PassThroughFileSystem {
public:
    Status ReadFile(const std::string& path, Bytes& out) override {
        struct stat st {};
        // A failed stat falls through to the real read, so a missing file still reports the status
        // the real file system gives it. The size is taken from the disk before the read, so a
        // sparse file counts at its full length.
        if (::stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > (64u << 20)) {
            ++hugeReads;
            return {StatusCode::IoError, "test: whole read of a huge file '" + path + "'"};
        }
        return Real().ReadFile(path, out);
    }
    // Counted as well as refused, because a start that shrugs off the failed read and restores a
    // backup would otherwise look no different from one that never tried.
    int hugeReads = 0;
};

// Every regular file of the folder below the size of a huge one, by name.
std::map<std::string, Bytes> Files(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Folders are passed over too, so a save file replaced by a folder is absent from the
        // snapshot. The size limit keeps the test itself from loading a gigabyte, and
        // ExpectNoSoundCopyDeleted makes no claim about a file skipped here.
        if (!entry.is_regular_file() || entry.file_size() > (64u << 20)) continue;
        files[entry.path().filename().string()] = ReadAll(entry.path().string());
    }
    return files;
}

void OverwriteInPlace(const std::string& path, std::size_t at, std::size_t count) {
    // Opening with both in and out keeps the existing content and length; out alone would empty
    // the file first. The file must already exist, as this mode does not create one. The inode
    // stays the same, so a hard link to the file would show the damage as well.
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(at));
    for (std::size_t i = 0; i < count; ++i) f.put('\x5a');
}

struct Damage {
    const char* name;
    // Runs after the last save and before the restart. It returns void because ASSERT_EQ needs
    // that inside a function, and such an assertion leaves only the lambda: the round goes on, and
    // the failure is seen by the HasFailure check at its end.
    std::function<void(const std::string& folder, std::string_view file)> apply;
};

const std::vector<Damage>& Damages() {
    static const std::vector<Damage> table = {
        {"truncated in place",
         [](const std::string& folder, std::string_view file) {
             ASSERT_EQ(::truncate((folder + "/" + std::string(file)).c_str(), 100), 0);
         }},
        {"bytes overwritten in place",
         [](const std::string& folder, std::string_view file) {
             // Bytes 60 to 67 become 0x5a while the length stays as it was, so the size alone
             // cannot give this damage away.
             OverwriteInPlace(folder + "/" + std::string(file), 60, 8);
         }},
        {"deleted",
         [](const std::string& folder, std::string_view file) {
             std::filesystem::remove(folder + "/" + std::string(file));
         }},
        {"replaced by a folder",
         [](const std::string& folder, std::string_view file) {
             const std::string path = folder + "/" + std::string(file);
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
             // The file inside makes the folder non-empty, so a plain remove of that path fails
             // and the start has to cope with something it cannot simply delete.
             WriteAll(path + "/inside", {1, 2, 3});
         }},
        {"swapped with the other save file",
         [](const std::string& folder, std::string_view) {
             const std::string main = folder + "/" + std::string(kMain);
             const std::string collect = folder + "/" + std::string(kCollect);
             // A rename onto an existing name replaces that file, so the swap goes through a third
             // name: main to .swap, collect to main, .swap to collect. The file argument is
             // ignored, as both files change whichever one is asked for. Both keep their bytes
             // intact and only the names are wrong.
             std::filesystem::rename(main, main + ".swap");
             std::filesystem::rename(collect, main);
             std::filesystem::rename(main + ".swap", collect);
         }},
        {"a gigabyte long",
         [](const std::string& folder, std::string_view file) {
             // Its own header first, then a sparse gigabyte.
             ASSERT_EQ(::truncate((folder + "/" + std::string(file)).c_str(), static_cast<off_t>(kHuge)), 0);
         }},
    };
    return table;
}

class HostileFolderTest : public ProgressTest {
protected:
    // Save point `seq`: a position, an achievement and an event of its own.
    void SavePoint(int seq) {
        // The values differ for each seq so that a start reading an older state shows up. Save
        // point 1 sets achievement 1, event 501 and position 10000110; save point 2 sets
        // achievement 2, event 502 and position 10000120.
        DataManager::SetAchievementState(seq, true);
        DataManager::SetEventContains(500 + seq);
        DataManager::Id(IdOf(seq));
        DataManager::SaveGameDataToAutoSavedGameData();
    }
    static int IdOf(int seq) { return 10000100 + seq * 10; }

    // Two distinct save points, then `identical` more that change nothing.
    void Play(int identical) {
        Boot();
        SavePoint(1);
        SavePoint(2);
        // Nothing is set between these saves, so the state to recover stays save point 2 however
        // many of them run.
        for (int i = 0; i < identical; ++i) DataManager::SaveGameDataToAutoSavedGameData();
    }

    // What the next start must read: the second save point.
    void ExpectSecondSavePoint() {
        // The position and the event come from the main file and the achievements from the
        // collectibles file, so both files are checked whichever one was damaged. Achievement 2 is
        // the one that tells the second save point from the first; achievement 1 shows that
        // earlier progress is still there.
        EXPECT_EQ(DataManager::Id(), IdOf(2));
        EXPECT_TRUE(DataManager::GetEventContains(502));
        EXPECT_TRUE(DataManager::GetAchievementState(1));
        EXPECT_TRUE(DataManager::GetAchievementState(2));
    }

    // Every sound save held before the start is still held by some file.
    void ExpectNoSoundCopyDeleted(const std::map<std::string, Bytes>& before) {
        // The snapshot passed in has to be taken after the damage and before the restart. Taken
        // earlier, it would demand bytes that the test itself destroyed.
        const std::map<std::string, Bytes> after = Files(folder.path());
        for (const auto& [name, bytes] : before) {
            // ProbeBytes is given the bytes without the name, so a sound file sitting under the
            // wrong name after a swap still has to survive.
            if (SaveFile::ProbeBytes(bytes) != FileState::Sound) continue;
            bool kept = false;
            // Files are matched by content and not by name, since a start may rename what it moves
            // aside. Where several files held the same bytes, one survivor is enough.
            for (const auto& [other, otherBytes] : after) kept = kept || otherBytes == bytes;
            EXPECT_TRUE(kept) << "the sound bytes of " << name << " are gone";
        }
    }
};

TEST_F(HostileFolderTest, EveryDamageRecoversTheNewestDistinctSoundState) {
    int runs = 0;
    for (const Damage& damage : Damages()) {
        for (std::string_view file : {kMain, kCollect}) {
            for (int identical = 0; identical <= 2; ++identical) {
                SCOPED_TRACE(std::string(file) + " " + damage.name + " after " + std::to_string(identical) +
                             " identical save points");
                // An emptied folder for each round, so that a backup or a damaged copy left by the
                // round before cannot stand in for one this round should have made.
                std::filesystem::remove_all(folder.path());
                std::filesystem::create_directories(folder.path());
                Start();
                Play(identical);
                damage.apply(folder.path(), file);
                const std::map<std::string, Bytes> before = Files(folder.path());
                NoHugeReads fs;
                Restart(&fs);
                ++runs;
                ExpectSecondSavePoint();
                EXPECT_EQ(fs.hugeReads, 0) << "a file larger than any save was read whole";
                ExpectNoSoundCopyDeleted(before);
                // The next save point works and the start after it reads it.
                DataManager::Id(IdOf(3));
                DataManager::SaveGameDataToAutoSavedGameData();
                Restart(&fs);
                EXPECT_EQ(DataManager::Id(), IdOf(3));
                EXPECT_TRUE(DataManager::GetAchievementState(2));
                // EXPECT failures do not stop the test, so without this one broken rule could be
                // reported again in each of the remaining rounds. Leaving here also skips the
                // count of runs below.
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    // Six kinds of damage, two files and 0, 1 or 2 identical save points make 36 rounds. A new
    // entry in Damages must raise the 6 here.
    EXPECT_EQ(runs, 6 * 2 * 3);
}

TEST_F(HostileFolderTest, ABackupIsACopyOfItsOwnThatADamageInPlaceNeverReaches) {
    Play(0);
    const Bytes saved = ReadAll(Path(kMain));
    // Right after a save, backup 1 holds the same bytes as the live file. This must hold before
    // the damage, or the last comparison would prove nothing.
    ASSERT_EQ(ReadAll(Path(Bak(kMain, 1))), saved);
    struct stat live {}, backup {};
    ASSERT_EQ(::stat(Path(kMain).c_str(), &live), 0);
    ASSERT_EQ(::stat(Path(Bak(kMain, 1)).c_str(), &backup), 0);
    // Equal bytes alone would also be true of a hard link. Two names for one inode share their
    // content, so a write in place through the live name would ruin the backup too.
    EXPECT_NE(live.st_ino, backup.st_ino) << "the backup is the live file under a second name";
    OverwriteInPlace(Path(kMain), 0, 4);
    EXPECT_EQ(ReadAll(Path(Bak(kMain, 1))), saved);
}

TEST_F(HostileFolderTest, AtMostOneDamagedCopyOfAFileIsKept) {
    Play(0);
    // A third save point gives the two recoveries below enough distinct states to fall back on.
    SavePoint(3);
    OverwriteInPlace(Path(kMain), 60, 4);
    const Bytes first = ReadAll(Path(kMain));
    Restart();
    ASSERT_EQ(ReadAll(Path("AutoSavedGameData.damaged")), first);
    // Bytes 70 to 73, where the first damage hit 60 to 63. The ranges do not overlap, so the
    // second damaged copy can be told from the first.
    OverwriteInPlace(Path(kMain), 70, 4);
    const Bytes second = ReadAll(Path(kMain));
    Restart();
    // After two damaged live files in a row the position is that of save point 2, 10000120, and
    // not that of save point 3, 10000130: the second recovery reaches one state further back.
    EXPECT_EQ(DataManager::Id(), IdOf(2));
    int damagedCopies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        // The comparison adds 0 or 1. Looking for the word anywhere in the name also catches an
        // extra copy kept under a numbered or otherwise altered name.
        damagedCopies += entry.path().filename().string().find("damaged") != std::string::npos;
    }
    EXPECT_EQ(damagedCopies, 1);
    EXPECT_EQ(ReadAll(Path("AutoSavedGameData.damaged")), second);
}

TEST_F(HostileFolderTest, AFileHoldingOnlyTheOtherFilesKeysIsDamaged) {
    struct Case {
        const char* name;
        std::string_view file;          // the file written with `keys`
        std::vector<std::string> keys;
        // True expects the file to be set aside under its .damaged name and its backup restored;
        // false expects its bytes untouched and its content used.
        bool damaged;
    };
    // The rule the table pins down: a file is damaged when it has at least one key and all its
    // keys belong to the other file. One key of its own is enough to keep it, and neither an empty
    // file nor an unknown key counts as damage.
    const Case cases[] = {
        {"only story keys", kCollect, {"ChatID", "EventsData_7"}, true},
        {"no keys at all", kCollect, {}, false},
        {"its own keys and a story key", kCollect, {"Route_3_State", "ChatID"}, false},
        {"a key neither file knows", kCollect, {"SomethingNew"}, false},
        // A player who has opened only a character's notes so far: the
        // collectibles file holds its notifier flag and nothing else.
        {"only the character notes flag and a story key", kCollect, {"CharacterInfoDataUpdated", "ChatID"}, false},
        {"only the character notes flag", kMain, {"CharacterInfoDataUpdated"}, true},
        {"only the collectibles' notifier flags", kMain, {"AchievementDataUpdated", "RouteDataUpdate"}, true},
        {"only what was read", kMain, {"ReadChatDataIDs"}, true},
        {"its own keys and the character notes flag", kMain, {"ChatID", "CharacterInfoDataUpdated"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.name);
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        Start();
        Play(0);
        orin::storage::SaveDocument doc;
        // All values are the same integer and the bytes come from EncodeFile, so the verdict can
        // depend on nothing but the key names.
        for (const std::string& key : c.keys) doc.Set(key, std::int32_t{1});
        std::filesystem::remove(Path(c.file));
        WriteAll(Path(c.file), SaveFile::EncodeFile(doc));
        const Bytes written = ReadAll(Path(c.file));
        Restart();
        const bool main = c.file == kMain;
        if (c.damaged) {
            if (main) {
                EXPECT_EQ(DataManager::Id(), IdOf(2)) << "restored from its backup";
            } else {
                EXPECT_TRUE(DataManager::GetAchievementState(2)) << "restored from its backup";
            }
            EXPECT_EQ(ReadAll(Path(main ? "AutoSavedGameData.damaged" : "CollectableItemData.damaged")), written);
        } else {
            EXPECT_EQ(ReadAll(Path(c.file)), written) << "a sound file is left as it is";
            if (main) {
                // The backups still hold save point 2, so finding its position here would mean
                // that a sound file had been passed over for a backup.
                EXPECT_NE(DataManager::Id(), IdOf(2));
            } else {
                EXPECT_FALSE(DataManager::GetAchievementState(2));
            }
        }
    }
}

TEST_F(HostileFolderTest, TakingBackADownloadMovesAsideWhatItCannotProveItAdded) {
    Play(0);
    const Bytes main = ReadAll(Path(kMain));
    const Bytes collect = ReadAll(Path(kCollect));
    // One line for each file: its name, a space, the word added. The note claims that both files
    // came from the download, although Play wrote them.
    const std::string note = std::string(kMain) + " added\n" + std::string(kCollect) + " added\n";
    WriteAll(Path("CloudDownload.pending"), Bytes(note.begin(), note.end()));
    const std::map<std::string, Bytes> before = Files(folder.path());
    Restart();
    EXPECT_FALSE(Exists("CloudDownload.pending"));
    ExpectSecondSavePoint();
    ExpectNoSoundCopyDeleted(before);
    bool mainKept = false, collectKept = false;
    for (const auto& [name, bytes] : Files(folder.path())) {
        // The live name and the backups are left out because backup 1 equals the live file after a
        // save, so counting it would let this pass even if nothing had been moved aside.
        mainKept = mainKept || (bytes == main && name != kMain && !name.starts_with("AutoSavedGameData.bak"));
        collectKept =
            collectKept || (bytes == collect && name != kCollect && !name.starts_with("CollectableItemData.bak"));
    }
    EXPECT_TRUE(mainKept && collectKept) << "the files the note named are kept aside";
}

TEST_F(HostileFolderTest, AMissingFileWithoutBackupsIsAFirstStart) {
    Boot();
    // No save point is made here, so there is no backup to restore from once the file is gone.
    DataManager::SetAchievementState(4, true);
    std::filesystem::remove(Path(kCollect));
    Restart();
    EXPECT_FALSE(DataManager::GetAchievementState(4));
    // The start does not put an empty file in place of the missing one either.
    EXPECT_FALSE(Exists(kCollect));
    EXPECT_FALSE(Reported("restored"));
}

// A save folder the game may not write in (a read-only volume): every change
// is refused as the system refuses it.
class ReadOnlyFolder : public orin::storage::test::PassThroughFileSystem {
public:
    // Only operations that change the folder are overridden. Reads still pass through, which lets
    // a start on this file system load the progress already there.
    Status CreateFile(const std::string& p, std::unique_ptr<orin::storage::WritableFile>&) override {
        return Refused("create", p);
    }
    Status Rename(const std::string& a, const std::string&) override { return Refused("rename", a); }
    Status Remove(const std::string& p) override { return Refused("remove", p); }
    Status CopyFile(const std::string& a, const std::string&) override { return Refused("copy", a); }
    Status Link(const std::string& a, const std::string&) override { return Refused("link", a); }

private:
    static Status Refused(const char* what, const std::string& path) {
        // The path given here can be that of a temporary file, so a caller that logged this text
        // unchanged would fail the check for orin-tmp below.
        return {StatusCode::IoError, std::string("cannot ") + what + " '" + path + "': Read-only file system"};
    }
};

// The session goes on, the player is told once, and the log says so in
// words a player can follow.
TEST_F(HostileFolderTest, APlayerIsToldOnceWhenProgressCannotBeSaved) {
    Play(0);
    ReadOnlyFolder fs;
    // The refusing file system comes in only after Play has written its save points normally, so
    // there is progress to read.
    Restart(&fs);
    EXPECT_FALSE(ProgressAlerts::Get().WasRaised(ProgressAlerts::Alert::NotSaved)) << "reading needs no writes";
    std::vector<ProgressAlerts::Alert> shown;
    ProgressAlerts::Get().SetSink([&](ProgressAlerts::Alert a) { shown.push_back(a); });
    DataManager::Id(IdOf(3));
    DataManager::SaveGameDataToAutoSavedGameData();
    DataManager::SetEventContains(900);
    DataManager::AdjustTicketAmount(3);
    DataManager::SaveGameDataToAutoSavedGameData();
    // Two save points and other changes fail in between, yet the list must hold exactly one entry.
    // The sink was set after the restart, so it sees just what these changes raise.
    EXPECT_EQ(shown, std::vector<ProgressAlerts::Alert>{ProgressAlerts::Alert::NotSaved});
    EXPECT_FALSE(Reported("orin-tmp")) << "the log names the save folder, not a temporary file";
    EXPECT_TRUE(Reported("cannot write in the save folder"));
    // Back on the real file system, so this reads what truly reached the disk: position 10000120,
    // not the 10000130 that was set while writes were refused.
    Restart();
    EXPECT_EQ(DataManager::Id(), IdOf(2)) << "the last save point that was written";
}

TEST_F(HostileFolderTest, APlayerIsToldWhenProgressWasRestored) {
    Play(0);
    Restart();
    // An ordinary restart first, to show that the alert comes from the restore and not from
    // starting as such.
    EXPECT_FALSE(ProgressAlerts::Get().WasRaised(ProgressAlerts::Alert::Recovered));
    std::filesystem::remove(Path(kMain));
    Restart();
    // Comparing the whole list makes a repeated alert fail, and a stray NotSaved one as well.
    EXPECT_EQ(ProgressAlerts::Get().pending(), std::vector<ProgressAlerts::Alert>{ProgressAlerts::Alert::Recovered})
        << "raised once, waiting for the title to show it";
    EXPECT_TRUE(Reported("the newest sound backup is in its place"));
}

}  // namespace
}  // namespace vela::testing
