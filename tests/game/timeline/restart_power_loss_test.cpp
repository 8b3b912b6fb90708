// A restart from a checkpoint with the power cut after every file operation,
// each cut three ways: the next start holds the save before the restart or
// the restart whole (position, affinities, locks, events, music, chat log
// and the history entries it disables), never a mix, and the restart once
// it had returned. The same sweep with the folder sync taken away must find
// a fault, or the check proves nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/testing/power_loss_file_system.h"
#include "tests/engine/storage/power_loss_faults.h"
#include "tests/game/progress/progress_test_support.h"

namespace vela::testing {
namespace {

using orin::storage::test::ApplyFaults;
using orin::storage::test::Faults;
using orin::storage::test::FolderSnapshot;
using orin::storage::testing::CrashMode;
using orin::storage::testing::PowerLossFileSystem;

constexpr int kOldId = 50000700;

// The values differ on purpose from the save MakeSetup writes: affinities are given for characters
// 1 to 3 alone, so 4 and 5 must fall to 0, characters 3 and 5 are unlocked beforehand, and event
// 3009 is missing from the old save.
DataManager::Restart TheRestart() {
    DataManager::Restart r;
    r.id = 50000100;
    r.stats = {{1, 25}, {2, 20}, {3, 10}};
    r.events = {3001, 3002, 3003, 3009};
    r.lockCharacters = {3, 5};
    r.disableHistories = {23009};
    return r;
}

class RestartPowerLossTest : public ProgressTest {
protected:
    void MakeSetup() {
        Boot();
        DataManager::Id(kOldId);
        for (int c : {3, 5}) DataManager::SetCharacterUnLock(c);
        // Gives 41 to 45, none of which the restart sets, so a single stale affinity is enough to
        // show a mix.
        for (int c = 1; c <= 5; ++c) DataManager::SetCharacterStat(c, 40 + c);
        // 3001 is in both saves and so tells nothing; Check looks at 3777, which the restart must
        // drop, and at 3009, which it must add.
        for (int e : {3001, 3777}) DataManager::SetEventContains(e);
        DataManager::SetBackgroundMusicHistory("bgm_storm");
        DataManager::SaveGameDataToAutoSavedGameData();
        DataManager::SaveChatData(std::vector<SavedChatData>{SavedChatData(50000650, false)});
        // Taken last, once the save and the chat log are both written, because the runs of Sweep
        // start from this copy.
        m_pristine.Take(folder.path());
    }

    // "" when the store holds the old save or the whole restart (the
    // restart when `returned`); what is mixed otherwise.
    std::string Check(bool returned) {
        std::vector<SavedChatData> log;
        DataManager::LoadChatData(log);
        // The position decides which of the two saves is expected, and the rest is then measured
        // against that one.
        const bool isNew = DataManager::Id() == 50000100;
        if (!isNew && DataManager::Id() != kOldId) return "position " + std::to_string(DataManager::Id());
        if (returned && !isNew) return "the restart returned but is lost";
        const std::vector<int> stats = isNew ? std::vector<int>{25, 20, 10, 0, 0} : std::vector<int>{41, 42, 43, 44, 45};
        for (int c = 1; c <= 5; ++c) {
            if (DataManager::GetCharacterStat(c) != stats[static_cast<std::size_t>(c - 1)]) return "affinities mixed";
        }
        if (DataManager::GetCharacterLock(3) != isNew || DataManager::GetCharacterLock(5) != isNew) return "locks mixed";
        if (DataManager::GetEventContains(3777) == isNew || DataManager::GetEventContains(3009) != isNew) {
            return "events mixed";
        }
        if (DataManager::GetBackgroundMusicHistory() != (isNew ? "" : "bgm_storm")) return "music mixed";
        if (log.size() != (isNew ? 0u : 1u)) return "chat log mixed";
        if (DataManager::GetHistoryDisableState(23009) != isNew) return "history entries mixed";
        return {};
    }

    // Runs the restart once uncut to count its file operations, then once per cut and crash mode
    // from the same pristine folder. `runs` receives the number of cut runs; the result holds one
    // line for each run in which Check found a problem.
    std::vector<std::string> Sweep(const Faults& faults, std::size_t* runs) {
        std::size_t total = 0;
        {
            m_pristine.RestoreTo(folder.path());
            PowerLossFileSystem fs(folder.path());
            ApplyFaults(fs, faults);
            Start(&fs);
            Boot();
            // Start and Boot go through the same file system, so their operations are taken off
            // the total.
            const std::size_t before = fs.operations();
            EXPECT_TRUE(DataManager::RestartFromCheckpoint(TheRestart()));
            total = fs.operations() - before;
            // Called inside the block because fs, which the store was started on, is destroyed at
            // its end.
            Start();
        }
        std::vector<std::string> failures;
        // The seed is fixed so that a failing run can be repeated.
        std::mt19937 random(20261226);
        *runs = 0;
        // The bound is inclusive, so the last cut comes after the whole restart: 7 operations give
        // 8 cuts and, with three modes, 24 runs.
        for (std::size_t cut = 0; cut <= total; ++cut) {
            for (CrashMode mode : {CrashMode::DropUnsynced, CrashMode::OrderedPrefix, CrashMode::AnySubset}) {
                m_pristine.RestoreTo(folder.path());
                bool returned = false;
                {
                    PowerLossFileSystem fs(folder.path());
                    ApplyFaults(fs, faults);
                    Start(&fs);
                    Boot();
                    fs.CutPowerAfter(cut);
                    // A true result counts as a promise only if the power still held when the call
                    // came back; && runs left to right, so powerLost is asked after the restart.
                    returned = DataManager::RestartFromCheckpoint(TheRestart()) && !fs.powerLost();
                    fs.Crash(mode, random);
                    Start();
                }
                Restart();
                ++*runs;
                if (const std::string problem = Check(returned); !problem.empty()) {
                    failures.push_back("cut after " + std::to_string(cut) + " of " + std::to_string(total) + ", mode " +
                                       std::to_string(static_cast<int>(mode)) + ": " + problem);
                }
            }
        }
        return failures;
    }

private:
    FolderSnapshot m_pristine;
};

TEST_F(RestartPowerLossTest, ARestartIsWholeOrNotThereAtAnyCut) {
    MakeSetup();
    std::size_t runs = 0;
    const std::vector<std::string> failures = Sweep({}, &runs);
    // Guards against a sweep that hardly cuts: more than 20 runs need at least 6 operations, as 3
    // × (6 + 1) = 21.
    EXPECT_GT(runs, 20u);
    // gtest evaluates the streamed message only on a failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
}

TEST_F(RestartPowerLossTest, TheCheckCatchesAStoreWithoutFolderSyncs) {
    MakeSetup();
    std::size_t runs = 0;
    EXPECT_FALSE(Sweep({.folderSyncIgnored = true}, &runs).empty());
}

}  // namespace
}  // namespace vela::testing
