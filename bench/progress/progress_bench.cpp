// The progress store's save point and one event set, each against its floor:
// the same bytes written once with write + fsync + rename, in the same run
// and in turn with it, so both see the same disk load. Run from the release
// preset; the figure to read is the ratio of the medians:
//   bench_progress --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/content/table.h"
#include "game/progress/data_manager.h"

namespace {

using vela::DataManager;

constexpr int kChatEntries = 2000;
constexpr int kCharacters = 24;

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vela-bench-progress.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_path = pattern;
    }
    ~BenchFolder() { std::filesystem::remove_all(m_path); }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// A world in the middle of chapter 2: both files exist, the chat log holds
// 2,000 entries and three backups are in rotation.
struct Game {
    BenchFolder folder;
    orin::World world;
    std::vector<vela::SavedChatData> log;

    Game() {
        world.SetErrorSink([](std::string_view) {});
        for (int i = 0; i < kCharacters; ++i) {
            vela::Character c;
            c.num = i;
            vela::Table::Get().Character.TryAdd(c);
        }
        DataManager::InitDefaultSaveFileSetting({folder.path(), "bench salt", nullptr});
        DataManager::InitLanguageSetting();
        DataManager::InitPlayerData();
        DataManager::LoadGameDataFromAutoSavedGameData();
        for (int i = 0; i < kChatEntries; ++i) {
            vela::SavedChatData e(20000100 + i, i % 4 == 0);
            e.height = 96.0f + static_cast<float>(i % 9);
            log.push_back(e);
        }
        for (int i = 0; i < 40; ++i) DataManager::SetEventContains(1000 + i);
        for (int i = 0; i < 30; ++i) DataManager::SetAchievementState(i, true);
        for (int i = 0; i < kCharacters; ++i) DataManager::SetCharacterUnLock(i);
        DataManager::SaveChatData(log);
        for (int i = 0; i < 3; ++i) DataManager::SaveGameDataToAutoSavedGameData();
    }
};

bool WriteFloor(const std::string& folder, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = folder + "/floor.tmp";
    const std::string target = folder + "/floor.bytes";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok && ::rename(temporary.c_str(), target.c_str()) == 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Times `operation` and then the floor of the file it left, in turn.
void Paired(benchmark::State& state, Game& game, const std::function<void(int)>& operation) {
    std::vector<double> measured, floor;
    int iteration = 0;
    double fileBytes = 0.0;
    for (auto _ : state) {
        ++iteration;
        const auto t0 = std::chrono::steady_clock::now();
        operation(iteration);
        const auto t1 = std::chrono::steady_clock::now();
        const auto bytes = vela::ProgressStorage::Get().saves().ReadBytes(DataManager::AUTO_SAVED_GAME_DATA);
        const auto t2 = std::chrono::steady_clock::now();
        if (!bytes || !WriteFloor(game.folder.path(), *bytes)) {
            state.SkipWithError("floor write failed");
            break;
        }
        const auto t3 = std::chrono::steady_clock::now();
        fileBytes = static_cast<double>(bytes->size());
        measured.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        floor.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["us"] = Median(measured);
    state.counters["floor_us"] = Median(floor);
    state.counters["ratio"] = Median(measured) / Median(floor);
    state.counters["file_bytes"] = fileBytes;
}

// A save point: position, characters and picture in one write of the file
// that holds the 2,000-entry log, then both files' backups rotated.
void BM_SavePointVersusFloor(benchmark::State& state) {
    Game game;
    Paired(state, game, [](int i) {
        DataManager::Id(20000100 + i);
        DataManager::AdjustCharacterStat(i % kCharacters, 1);
        DataManager::SaveGameDataToAutoSavedGameData();
    });
}
BENCHMARK(BM_SavePointVersusFloor)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);

// The focus-loss save: the save point, then the chat log written again.
void BM_FocusLossSaveVersusFloor(benchmark::State& state) {
    Game game;
    DataManager::SetChatLogSource([&game] { return &game.log; });
    Paired(state, game, [&game](int i) {
        DataManager::Id(20000100 + i);
        game.log.back().height = static_cast<float>(i);
        DataManager::TryToSaveUserGameData();
    });
}
BENCHMARK(BM_FocusLossSaveVersusFloor)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);

// One story event recorded in the same large file.
void BM_SetEventContainsVersusFloor(benchmark::State& state) {
    Game game;
    Paired(state, game, [](int i) { DataManager::SetEventContains(100000 + i); });
}
BENCHMARK(BM_SetEventContainsVersusFloor)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);

// What a read of an event costs once the file is parsed: a stat per call.
void BM_GetEventContains(benchmark::State& state) {
    Game game;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(DataManager::GetEventContains(1000 + (i++ % 80)));
}
BENCHMARK(BM_GetEventContains);

}  // namespace
