// A child process plays and saves in a loop and is killed with SIGKILL at
// random moments; after each kill the next start must read the last
// acknowledged save point or the one under way, whole, never a damaged
// file. 200 kills here; VELA_PROGRESS_KILLS=1000 runs more by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "progress_test_support.h"
#include "tests/support/kill_harness.h"

namespace vela::testing {
namespace {

using orin::storage::FileState;

constexpr std::string_view kMain = DataManager::AUTO_SAVED_GAME_DATA;
constexpr std::string_view kCollect = DataManager::COLLECTABLE_ITEM_DATA;

int IdOf(int seq) { return 10000100 + seq * 10; }

std::vector<SavedChatData> LogOf(int seq) {
    std::vector<SavedChatData> log;
    for (int i = 0; i < 300; ++i) {
        SavedChatData e(10001000 + i, i % 4 == 0);
        e.height = static_cast<float>(seq) + static_cast<float>(i) * 0.5f;
        log.push_back(e);
    }
    return log;
}

// One stretch of play as the game writes it, ending in a focus-loss save.
void Stretch(int seq) {
    DataManager::SetEventContains(100 + seq);
    DataManager::SetRouteState(seq, true);
    DataManager::Id(IdOf(seq));
    DataManager::SetCharacterUnLock(seq % kCharacterCount);
    DataManager::SetCharacterStat(seq % kCharacterCount, seq);
    static std::vector<SavedChatData> log;
    log = LogOf(seq);
    DataManager::SetChatLogSource([] { return &log; });
    DataManager::TryToSaveUserGameData();
}

[[noreturn]] void PlayUntilKilled(int firstSeq, int ackFd) {
    test_support::AckEachWrite(ackFd, firstSeq, [](int seq) {
        Stretch(seq);
        return true;
    });
}

using KillTest = ProgressTest;

// Empty when the store holds stretch `acked` or `acked + 1`, whole, with
// the chat log of `loggedSeq` (the last one known written) or a newer one;
// `foundLog` tells which.
std::string Check(orin::storage::SaveFile& saves, int acked, int loggedSeq, int& foundLog) {
    for (std::string_view file : {kMain, kCollect}) {
        if (saves.Probe(file) != FileState::Sound) return std::string(file) + " is not sound";
    }
    const int id = DataManager::Id();
    const int seq = id == IdOf(acked + 1) ? acked + 1 : acked;
    if (id != IdOf(seq)) return "position " + std::to_string(id) + ", last acknowledged " + std::to_string(acked);
    if (DataManager::GetCharacterStat(seq % kCharacterCount) != seq) return "characters not whole";
    const auto log = saves.GetRecords<SavedChatData>(kMain, "ChatDataList");
    if (log == LogOf(loggedSeq)) {
        foundLog = loggedSeq;
    } else if (seq == acked + 1 && log == LogOf(seq)) {
        foundLog = seq;
    } else {
        return "chat log lost or torn";
    }
    for (int s = std::max(1, acked - 5); s <= acked; ++s) {
        if (!DataManager::GetEventContains(100 + s)) return "event of stretch " + std::to_string(s) + " lost";
        if (!DataManager::GetRouteState(s)) return "route of stretch " + std::to_string(s) + " lost";
    }
    return {};
}

TEST_F(KillTest, TheNextStartReadsTheLastAcknowledgedSaveOrTheOneUnderWay) {
    Boot();
    Stretch(1);
    const auto start = std::chrono::steady_clock::now();
    Stretch(2);
    const auto stretch = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    Restart();

    const int kills = test_support::KillCount("VELA_PROGRESS_KILLS", 200);
    std::mt19937 random(4242);
    int acked = 2;
    int logged = 2;
    int landedOnNext = 0;
    for (int round = 0; round < kills; ++round) {
        ASSERT_NO_FATAL_FAILURE(test_support::RunKillRound(
            {round, "playing", 1, stretch}, random, [&](int ackFd) { PlayUntilKilled(acked + 1, ackFd); },
            [&](int seq) { acked = logged = seq; }));

        Restart();
        const std::string problem = Check(saves(), acked, logged, logged);
        ASSERT_TRUE(problem.empty()) << "round " << round << ": " << problem;
        if (DataManager::Id() != IdOf(acked)) {
            ++landedOnNext;
            acked += 1;
        }
    }
    std::printf("%d kills, %d stretches (one takes %lld us here), %d found the unacknowledged save point complete\n",
                kills, acked, static_cast<long long>(stretch.count()), landedOnNext);
}

}  // namespace
}  // namespace vela::testing
