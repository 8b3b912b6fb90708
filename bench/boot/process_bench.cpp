// The whole program to a tappable title, as a player starts it: a fresh
// process each time (`vela --script` with an empty save folder, the waits
// the boot prescribes stepped through as fast as the frames go), until the
// title's "Tap to continue" is on screen, then quit. Beside it, the same
// program asked only for its help text: the cost of starting a process
// linked to these libraries at all (the dynamic loader, static set-up),
// which the game's own start-up sits on; and under that an empty C++
// program, the floor of any process here. Reported as the median and the
// 90th percentile of the runs; the goal is a median of at most 25 ms.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs `args` with its output thrown away; its exit status, -1 when it could not run.
int Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Report(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
}

void TimeRuns(benchmark::State& state, const std::vector<std::string>& args, const fs::path& saveDir) {
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        if (!saveDir.empty()) {
            fs::remove_all(saveDir);
            fs::create_directories(saveDir);
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int status = Run(args);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (status != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    Report(state, std::move(ms));
}

void BM_ProcessToTitle(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("vela_process_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "title.script";
    std::ofstream(script) << "until-text \"Tap to continue\" 30\nquit\n";
    const fs::path saveDir = dir / "save";
    TimeRuns(state, {VELA_EXE, "--script", script.string(), "--save-dir", saveDir.string()}, saveDir);
    fs::remove_all(dir);
}

void BM_ProcessHelpOnly(benchmark::State& state) { TimeRuns(state, {VELA_EXE, "--help"}, {}); }

void BM_ProcessEmptyProgram(benchmark::State& state) { TimeRuns(state, {EMPTY_EXE}, {}); }

BENCHMARK(BM_ProcessToTitle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_ProcessHelpOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_ProcessEmptyProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace
