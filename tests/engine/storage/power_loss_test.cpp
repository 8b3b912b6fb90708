// Power cuts at every operation of two save points: whatever the device kept,
// recovery ends on the last save point that returned or the one under way.

#include <gtest/gtest.h>

#include <random>

#include "engine/storage/testing/power_loss_file_system.h"
#include "power_loss_faults.h"
#include "save_point_model.h"

namespace orin::storage::test {
namespace {

using testing::CrashMode;
using testing::PowerLossFileSystem;

constexpr int kChatEntries = 60;
constexpr int kSetupSaves = 3;
constexpr int kSequenceSaves = 2;

class PowerLoss {
public:
    PowerLoss() {
        SaveFile setup(m_folder.path());
        for (int seq = 1; seq <= kSetupSaves; ++seq) {
            EXPECT_TRUE(SavePoint(setup, seq, kChatEntries).ok());
        }
        m_pristine.Take(m_folder.path());
    }

    void Restore() { m_pristine.RestoreTo(m_folder.path()); }

    // Runs the sequence with the power cut after `cut` operations (none when
    // cut is SIZE_MAX); answers the last save point that returned.
    int Run(PowerLossFileSystem& fs, std::size_t cut) {
        if (cut != SIZE_MAX) fs.CutPowerAfter(cut);
        SaveFile save(m_folder.path(), fs);
        int lastReturned = kSetupSaves;
        for (int seq = kSetupSaves + 1; seq <= kSetupSaves + kSequenceSaves; ++seq) {
            if (!SavePoint(save, seq, kChatEntries).ok()) break;
            lastReturned = seq;
        }
        return lastReturned;
    }

    std::size_t CountOperations(const Faults& faults) {
        Restore();
        PowerLossFileSystem fs(m_folder.path());
        ApplyFaults(fs, faults);
        EXPECT_EQ(Run(fs, SIZE_MAX), kSetupSaves + kSequenceSaves);
        return fs.operations();
    }

    // Every cut, three ways each; answers the failures found (only the first
    // when `firstOnly`).
    std::vector<std::string> Sweep(const Faults& faults, std::size_t* runs = nullptr,
                                   bool firstOnly = false) {
        std::vector<std::string> failures;
        const std::size_t total = CountOperations(faults);
        std::mt19937 random(20240611);
        std::size_t count = 0;
        for (std::size_t cut = 0; cut <= total; ++cut) {
            for (CrashMode mode :
                 {CrashMode::DropUnsynced, CrashMode::OrderedPrefix, CrashMode::AnySubset}) {
                Restore();
                PowerLossFileSystem fs(m_folder.path());
                ApplyFaults(fs, faults);
                const int lastReturned = Run(fs, cut);
                fs.Crash(mode, random);
                SaveFile recovered(m_folder.path());
                Recover(recovered);
                const std::string problem = CheckRecovered(recovered, lastReturned, kChatEntries,
                                                           mode != CrashMode::AnySubset);
                ++count;
                if (!problem.empty()) {
                    failures.push_back("cut after " + std::to_string(cut) + " of " +
                                       std::to_string(total) + ", mode " +
                                       std::to_string(static_cast<int>(mode)) + ": " + problem);
                    if (firstOnly) return failures;
                }
            }
        }
        if (runs) *runs = count;
        return failures;
    }

private:
    ScratchFolder m_folder;
    FolderSnapshot m_pristine;
};

TEST(PowerLoss, NoReturnedSavePointIsLostAtAnyCut) {
    for (bool linksUnsupported : {false, true}) {
        PowerLoss sweep;
        std::size_t runs = 0;
        const auto failures = sweep.Sweep({.linksUnsupported = linksUnsupported}, &runs);
        EXPECT_GT(runs, 150u);
        EXPECT_TRUE(failures.empty())
            << (linksUnsupported ? "byte copies: " : "hard links: ") << failures.size()
            << " failures, first: " << failures.front();
    }
}

// The same check with a sync taken away must catch the loss, or it proves
// nothing.
TEST(PowerLoss, TheCheckCatchesAStoreWithASyncRemoved) {
    struct Case {
        const char* name;
        Faults faults;
    };
    const Case cases[] = {
        {"file data not synced", {.fileSyncIgnored = true}},
        {"folder not synced", {.folderSyncIgnored = true}},
        {"file data not synced, byte copies", {.linksUnsupported = true, .fileSyncIgnored = true}},
    };
    for (const Case& c : cases) {
        PowerLoss sweep;
        const auto failures = sweep.Sweep(c.faults, nullptr, true);
        EXPECT_FALSE(failures.empty()) << c.name;
    }
}

}  // namespace
}  // namespace orin::storage::test
