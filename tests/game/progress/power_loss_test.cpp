// Power cuts through one stretch of play ending in a save point: an event,
// a route reached, the save point with its backup rotation, the chat log.
// For every operation index k the power goes after k operations and the
// device keeps only what it may keep (three ways each); the next start must
// have lost nothing that had returned. The same check with a sync taken away
// must fail, or it proves nothing.

#include <gtest/gtest.h>

#include <limits>
#include <filesystem>
#include <random>

#include "engine/storage/atomic_file_store.h"
#include "engine/storage/testing/power_loss_file_system.h"
#include "progress_test_support.h"
#include "tests/engine/storage/power_loss_faults.h"

namespace vela::testing {
namespace {

using orin::storage::FileState;
using orin::storage::test::ApplyFaults;
using orin::storage::test::Faults;
using orin::storage::test::FolderSnapshot;
using orin::storage::testing::CrashMode;
using orin::storage::testing::PowerLossFileSystem;

constexpr std::string_view kMain = DataManager::AUTO_SAVED_GAME_DATA;
constexpr std::string_view kCollect = DataManager::COLLECTABLE_ITEM_DATA;
constexpr int kSetupSaves = 3;
constexpr int kSeq = kSetupSaves + 1;

int IdOf(int seq) { return 10000100 + seq * 10; }

std::vector<SavedChatData> LogOf(int seq) {
    std::vector<SavedChatData> log;
    for (int i = 0; i < 60; ++i) {
        SavedChatData e(10001000 + seq * 100 + i, i % 5 == 0);
        e.height = static_cast<float>(i) * 12.5f + static_cast<float>(seq);
        log.push_back(e);
    }
    return log;
}

// What had returned before the power went.
struct Acks {
    bool event = false;
    bool route = false;
    bool save = false;
    bool log = false;
};

class PowerLossTest : public ProgressTest {
protected:
    // One stretch of play: its writes as the game makes them.
    static void Stretch(int seq, const std::function<bool()>& powerOn, Acks* acks) {
        DataManager::SetEventContains(100 + seq);
        if (acks) acks->event = powerOn();
        DataManager::SetRouteState(seq, true);
        if (acks) acks->route = powerOn();
        DataManager::Id(IdOf(seq));
        DataManager::SetCharacterUnLock(seq);
        DataManager::SetCharacterStat(seq, seq * 11);
        DataManager::SaveGameDataToAutoSavedGameData();
        if (acks) acks->save = powerOn();
        DataManager::SaveChatData(LogOf(seq));
        if (acks) acks->log = powerOn();
    }

    void MakeSetup() {
        Boot();
        for (int seq = 1; seq <= kSetupSaves; ++seq) Stretch(seq, [] { return true; }, nullptr);
        m_pristine.Take(folder.path());
    }

    void RestoreSetup() { m_pristine.RestoreTo(folder.path()); }

    // Runs the stretch on `fs`, with the power cut after `cut` operations
    // of it (never when SIZE_MAX); answers what returned and counts the
    // stretch's operations.
    Acks Run(PowerLossFileSystem& fs, const Faults& faults, std::size_t cut, std::size_t* operations = nullptr) {
        ApplyFaults(fs, faults);
        Start(&fs);
        Boot();
        const std::size_t before = fs.operations();
        if (cut != SIZE_MAX) fs.CutPowerAfter(cut);
        Acks acks;
        Stretch(kSeq, [&] { return !fs.powerLost(); }, &acks);
        if (operations) *operations = fs.operations() - before;
        return acks;
    }

    // Empty when the recovered store lost nothing that had returned.
    std::string CheckRecovered(const Acks& acks, bool backupsInOrder) {
        for (std::string_view file : {kMain, kCollect}) {
            if (saves().Probe(file) != FileState::Sound) return std::string(file) + " is not sound";
            int newer = std::numeric_limits<int>::max();
            for (int n = 1; n <= 3; ++n) {
                const std::string backup = DataManager::BackupFileName(file, n);
                const FileState state = saves().Probe(backup);
                if (state == FileState::Missing) continue;
                if (state != FileState::Sound) return backup + " is damaged";
                if (file == kMain) {
                    const int id = saves().GetInt(backup, "ChatID");
                    if (backupsInOrder && id > newer) return backup + " is newer than the backup before it";
                    newer = id;
                }
            }
        }
        const int id = DataManager::Id();
        if (id != IdOf(kSeq) && (acks.save || id != IdOf(kSetupSaves))) {
            return "position " + std::to_string(id) + (acks.save ? " after the save returned" : "");
        }
        const int seq = id == IdOf(kSeq) ? kSeq : kSetupSaves;
        for (int s = 1; s <= seq; ++s) {
            if (DataManager::GetCharacterStat(s) != s * 11) return "characters of save " + std::to_string(s) + " not whole";
        }
        if (seq == kSetupSaves && DataManager::GetCharacterStat(kSeq) != 0) return "characters of two saves mixed";
        const auto log = saves().GetRecords<SavedChatData>(kMain, "ChatDataList");
        if (acks.log ? log != LogOf(kSeq) : (log != LogOf(kSetupSaves) && log != LogOf(kSeq))) {
            return "chat log lost or torn";
        }
        for (int s = 1; s <= kSeq; ++s) {
            const bool returned = s < kSeq || acks.event;
            if (returned && !DataManager::GetEventContains(100 + s)) return "event of stretch " + std::to_string(s) + " lost";
            if ((s < kSeq || acks.route) && !DataManager::GetRouteState(s)) {
                return "route of stretch " + std::to_string(s) + " lost";
            }
        }
        return {};
    }

    // Every cut, three ways each; the failures found.
    std::vector<std::string> Sweep(const Faults& faults, std::size_t* runs = nullptr) {
        std::vector<std::string> failures;
        std::size_t total = 0;
        {
            RestoreSetup();
            PowerLossFileSystem fs(folder.path());
            const Acks all = Run(fs, faults, SIZE_MAX, &total);
            EXPECT_TRUE(all.event && all.route && all.save && all.log);
            Start();  // the world that used `fs` ends before it
        }
        std::mt19937 random(20240611);
        std::size_t count = 0;
        for (std::size_t cut = 0; cut <= total; ++cut) {
            for (CrashMode mode : {CrashMode::DropUnsynced, CrashMode::OrderedPrefix, CrashMode::AnySubset}) {
                RestoreSetup();
                PowerLossFileSystem fs(folder.path());
                const Acks acks = Run(fs, faults, cut);
                fs.Crash(mode, random);
                Restart();
                ++count;
                // A device that keeps folder changes in any order may keep a
                // new .bak1 and lose the rename of its file.
                const std::string problem = CheckRecovered(acks, mode != CrashMode::AnySubset);
                if (!problem.empty()) {
                    failures.push_back("cut after " + std::to_string(cut) + " of " + std::to_string(total) +
                                       ", mode " + std::to_string(static_cast<int>(mode)) + ": " + problem);
                }
            }
        }
        if (runs) *runs = count;
        return failures;
    }

private:
    FolderSnapshot m_pristine;
};

TEST_F(PowerLossTest, NoWriteThatReturnedIsLostAtAnyCut) {
    MakeSetup();
    for (bool linksUnsupported : {false, true}) {
        std::size_t runs = 0;
        const auto failures = Sweep({.linksUnsupported = linksUnsupported}, &runs);
        EXPECT_GT(runs, 60u);
        EXPECT_TRUE(failures.empty()) << (linksUnsupported ? "byte copies: " : "hard links: ") << failures.size()
                                      << " failures, first: " << failures.front();
    }
}

TEST_F(PowerLossTest, TheCheckCatchesAStoreWithASyncRemoved) {
    MakeSetup();
    struct Case {
        const char* name;
        Faults faults;
    };
    const Case cases[] = {
        {"file data not synced", {.fileSyncIgnored = true}},
        {"folder not synced", {.folderSyncIgnored = true}},
    };
    for (const Case& c : cases) {
        const auto failures = Sweep(c.faults);
        EXPECT_FALSE(failures.empty()) << c.name;
    }
}

// A cloud download replaces both save files; cut anywhere, the next start
// must hold one device's pair whole — this one's or the download's, and the
// download's once it had returned as applied.
class DownloadPowerLossTest : public ProgressTest {
protected:
    using Bytes = std::vector<std::uint8_t>;

    void SetUp() override {
        // The other device's upload, made in a folder of its own.
        {
            ScratchFolder other;
            Start();
            DataManager::InitDefaultSaveFileSetting({other.path(), kTestSalt, nullptr});
            Boot();
            DataManager::Id(30000250);
            DataManager::SetAchievementState(5, true);
            DataManager::SaveGameDataToAutoSavedGameData();
            m_download = DataManager::GenerateUploadSaveData();
        }
        Start();
        Boot();
        DataManager::Id(10000300);
        DataManager::SetRouteState(1, true);
        DataManager::SaveGameDataToAutoSavedGameData();
        m_here = {ReadAll(Path(kMain)), ReadAll(Path(kCollect))};
        m_pristine.Take(folder.path());
    }

    // Empty when the folder after the restart holds one whole pair.
    std::string CheckPair(bool applied) {
        const std::pair<Bytes, Bytes> now{ReadAll(Path(kMain)), ReadAll(Path(kCollect))};
        const std::pair<Bytes, Bytes> theirs{*m_download.autoSavedData, *m_download.collectibleItemData};
        if (now == theirs) return {};
        if (applied) return "the download returned as applied but is not in place";
        if (now == m_here) return {};
        if (now.first == theirs.first || now.second == theirs.second) return "one file from each device";
        return "neither pair";
    }

    GameDataContainer m_download;
    std::pair<Bytes, Bytes> m_here;
    FolderSnapshot m_pristine;
};

TEST_F(DownloadPowerLossTest, EveryCutLeavesOneDevicesPairWhole) {
    std::size_t total = 0;
    {
        m_pristine.RestoreTo(folder.path());
        PowerLossFileSystem fs(folder.path());
        Start(&fs);
        Boot();
        const std::size_t before = fs.operations();
        ASSERT_EQ(DataManager::ApplyDownloadedSaveData(m_download), DataManager::DownloadApplyResult::Applied);
        total = fs.operations() - before;
        Start();
    }
    ASSERT_GT(total, 10u);
    std::mt19937 random(20261223);
    std::vector<std::string> failures;
    bool sawTakenBack = false;
    for (std::size_t cut = 0; cut <= total; ++cut) {
        for (CrashMode mode : {CrashMode::DropUnsynced, CrashMode::OrderedPrefix, CrashMode::AnySubset}) {
            m_pristine.RestoreTo(folder.path());
            PowerLossFileSystem fs(folder.path());
            Start(&fs);
            Boot();
            fs.CutPowerAfter(cut);
            const bool applied =
                DataManager::ApplyDownloadedSaveData(m_download) == DataManager::DownloadApplyResult::Applied &&
                !fs.powerLost();
            fs.Crash(mode, random);
            Restart();
            sawTakenBack = sawTakenBack || Reported("a cloud download that did not finish was taken back");
            std::string problem = CheckPair(applied);
            for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
                const std::string name = entry.path().filename().string();
                // The store's own temporaries are its business (it clears them when it writes that name).
                if (name.ends_with(orin::storage::AtomicFileStore::kTemporarySuffix)) continue;
                if (name.find("download") != std::string::npos || name.find("Download") != std::string::npos) {
                    problem += (problem.empty() ? "" : "; ") + name + " left behind";
                }
            }
            if (!problem.empty()) {
                failures.push_back("cut after " + std::to_string(cut) + " of " + std::to_string(total) + ", mode " +
                                   std::to_string(static_cast<int>(mode)) + ": " + problem);
            }
        }
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
    EXPECT_TRUE(sawTakenBack) << "no cut fell between the two moves";
}

}  // namespace
}  // namespace vela::testing
