// What a replay record's flush costs the frame it happens in: a window
// session flushes about every five seconds, and the piece it writes goes
// through the crash-safe file layer (written, synced, renamed, the folder
// synced). Each iteration records five seconds of a session at 60 frames a
// second (a frame length each frame, as the real clock gives, a tap now and
// then, a clock reading, a few completions) and times the flush alone, on a
// folder of the real disk. Compare the median with a frame (16.7 ms).
// Run from the release preset:
//   bench_replay --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/replay/replay_recorder.h"

namespace {

namespace fs = std::filesystem;

// The folder: under the build tree (a real disk; the temporary folder may
// be kept in memory, where a sync costs nothing).
fs::path Folder(const char* name) {
    return fs::current_path() / ("bench_replay_" + std::to_string(::getpid()) + "_" + name);
}

void RecordFiveSeconds(orin::World& world, vela::replay::ReplayRecorder& recorder, int& frame) {
    for (int i = 0; i < 300; ++i, ++frame) {
        if (frame % 45 == 0) {
            world.input().PushPointerDown({540.0f, 960.0f + static_cast<float>(frame % 7)});
            world.input().PushPointerUp({540.0f, 960.0f + static_cast<float>(frame % 7)});
        }
        // The real clock: no two frames quite alike.
        const double dt = 1.0 / 60.0 + static_cast<double>(frame % 11) * 1e-5;
        recorder.BeforeFrame(dt);
        world.Step(dt);
        if (frame % 97 == 0) recorder.Passed("audio");
        if (frame % 131 == 0) recorder.Passed("sound-end:3");
    }
}

void BM_RecorderFlushOfFiveSeconds(benchmark::State& state) {
    const fs::path dir = Folder("flush");
    fs::remove_all(dir);
    {
        orin::World world;
        vela::replay::RecorderSettings settings{dir};
        settings.flushSeconds = 1e9;  // only the flushes the bench asks for
        vela::replay::ReplayRecorder recorder(settings);
        vela::replay::ReplayHeader header;
        header.gameVersion = "bench";
        header.contentHash = std::string(64, 'b');
        std::string error;
        if (!recorder.Begin(world, header, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        recorder.Flush();  // the header's piece
        int frame = 1;
        std::vector<double> times;
        for (auto _ : state) {
            RecordFiveSeconds(world, recorder, frame);
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(recorder.Flush());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(seconds);
            times.push_back(seconds);
        }
        // A hitch is the slow flush, not the usual one.
        std::sort(times.begin(), times.end());
        if (!times.empty()) {
            state.counters["p90_ms"] = times[times.size() * 9 / 10] * 1e3;
            state.counters["max_ms"] = times.back() * 1e3;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_RecorderFlushOfFiveSeconds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
