// A child process saves in a loop and is killed with SIGKILL at random
// moments; after each kill recovery must read the last acknowledged save
// point or the one that was under way, never a damaged one. 200 kills here;
// VELA_STORAGE_KILLS=1000 runs more by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "save_point_model.h"
#include "tests/support/kill_harness.h"

namespace orin::storage::test {
namespace {

constexpr int kChatEntries = 300;

[[noreturn]] void SaveUntilKilled(const std::string& folder, int firstSeq, int ackFd) {
    SaveFile save(folder);
    vela::test_support::AckEachWrite(ackFd, firstSeq,
                                     [&](int seq) { return SavePoint(save, seq, kChatEntries).ok(); });
}

TEST(KillDuringSave, RecoveryReadsTheLastAcknowledgedSaveOrTheNext) {
    ScratchFolder folder;
    // Kills are spread over the length of one save point, measured here.
    std::chrono::microseconds savePoint{};
    {
        SaveFile first(folder.path());
        ASSERT_TRUE(SavePoint(first, 1, kChatEntries).ok());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(SavePoint(first, 2, kChatEntries).ok());
        savePoint = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
    }
    const int kills = vela::test_support::KillCount("VELA_STORAGE_KILLS", 200);
    std::mt19937 random(777);
    int lastAcknowledged = 2;
    int landedOnNext = 0;
    int midWrite = 0;  // kills that left a temporary file behind
    for (int round = 0; round < kills; ++round) {
        ASSERT_NO_FATAL_FAILURE(vela::test_support::RunKillRound(
            {round, "saving", 2, savePoint}, random,
            [&](int ackFd) { SaveUntilKilled(folder.path(), lastAcknowledged + 1, ackFd); },
            [&](int seq) { lastAcknowledged = seq; }));

        bool leftTemporary = false;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (AtomicFileStore::IsTemporaryName(entry.path().filename().string())) {
                leftTemporary = true;
                std::filesystem::remove(entry.path());  // so the next round counts its own
            }
        }
        midWrite += leftTemporary ? 1 : 0;
        SaveFile recovered(folder.path());
        Recover(recovered);
        const std::string problem = CheckRecovered(recovered, lastAcknowledged, kChatEntries);
        ASSERT_TRUE(problem.empty()) << "round " << round << ": " << problem;
        const int onDisk = recovered.GetInt(kMainFile, "Seq");
        if (onDisk != lastAcknowledged) ++landedOnNext;
        lastAcknowledged = onDisk;
    }
    std::printf("%d kills, %d saves (one takes %lld us here), %d recoveries found the "
                "unacknowledged save complete, %d left a temporary file\n",
                kills, lastAcknowledged, static_cast<long long>(savePoint.count()), landedOnNext,
                midWrite);
}

}  // namespace
}  // namespace orin::storage::test
