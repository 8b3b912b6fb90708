// A child process saves in a loop and is killed with SIGKILL at random
// moments; after each kill recovery must read the last acknowledged save
// point or the one that was under way, never a damaged one. 200 kills here;
// VELA_STORAGE_KILLS=1000 runs more by hand.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <thread>

#include "save_point_model.h"

namespace orin::storage::test {
namespace {

constexpr int kChatEntries = 300;

[[noreturn]] void SaveUntilKilled(const std::string& folder, int firstSeq, int ackFd) {
    SaveFile save(folder);
    const int ready = 0;
    if (::write(ackFd, &ready, sizeof ready) != static_cast<ssize_t>(sizeof ready)) _exit(4);
    for (int seq = firstSeq;; ++seq) {
        if (!SavePoint(save, seq, kChatEntries).ok()) _exit(3);
        if (::write(ackFd, &seq, sizeof seq) != static_cast<ssize_t>(sizeof seq)) _exit(4);
    }
}

int KillCount() {
    if (const char* text = std::getenv("VELA_STORAGE_KILLS")) {
        const int n = std::atoi(text);
        if (n > 0) return n;
    }
    return 200;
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
    const int kills = KillCount();
    std::mt19937 random(777);
    int lastAcknowledged = 2;
    int landedOnNext = 0;
    int midWrite = 0;  // kills that left a temporary file behind
    for (int round = 0; round < kills; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            SaveUntilKilled(folder.path(), lastAcknowledged + 1, pipeFds[1]);
        }
        ::close(pipeFds[1]);

        // Once the child is up, let 0 to 2 saves go by, then kill somewhere
        // inside the next one.
        int seq = 0;
        ASSERT_EQ(::read(pipeFds[0], &seq, sizeof seq), static_cast<ssize_t>(sizeof seq));
        const int waitForAcks = std::uniform_int_distribution<int>(0, 2)(random);
        for (int i = 0; i < waitForAcks; ++i) {
            if (::read(pipeFds[0], &seq, sizeof seq) == static_cast<ssize_t>(sizeof seq)) {
                lastAcknowledged = seq;
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(
                0, savePoint.count() * 5 / 4)(random)));
        ::kill(child, SIGKILL);
        while (::read(pipeFds[0], &seq, sizeof seq) == static_cast<ssize_t>(sizeof seq)) {
            lastAcknowledged = seq;
        }
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving child stopped by itself in round " << round << " (status " << status << ")";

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
