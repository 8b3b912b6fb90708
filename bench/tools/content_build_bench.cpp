// The content compiler on tables far larger than any the game ships: the
// time must grow with the text, whatever its shape, and the memory must stay
// within twice what is written.
//
// - BM_CompileOneLongLine/N against BM_CompileManyLines/N: one line of N
//   cells against N lines of one cell. Both are refused (the table has more
//   fields than one and fewer than N), which is what a broken export looks
//   like; the reading and checking of every cell is the same work. The goal:
//   the long line takes at most twice the many lines.
// - BM_BuildPeakMemory: a language table of a million rows built the way
//   `vela-content build` builds it (the file read whole, compiled, written),
//   in a child process; `peak_vs_output` is the child's peak resident memory
//   above its start over the size of the output file. The goal: at most 2.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/content/table_kind.h"
#include "tools/vela-content/content_builder.h"
#include "tools/vela-content/table_compiler.h"

namespace {

namespace fs = std::filesystem;

// `count` numbers, each followed by `separator`: one long line (',') or many lines ('\n').
void CompileNumbers(benchmark::State& state, char separator) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::string text;
    text.reserve(count * 7);
    for (std::size_t i = 0; i < count; ++i) {
        text += std::to_string(100000 + i % 900000);
        text += separator;
    }
    text.back() = '\n';
    for (auto _ : state) {
        vela::tool::CompileResult r = vela::tool::CompileTable(vela::TableKind::Route, text, "Route.csv");
        benchmark::DoNotOptimize(r.errors.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CompileOneLongLine(benchmark::State& state) { CompileNumbers(state, ','); }
void BM_CompileManyLines(benchmark::State& state) { CompileNumbers(state, '\n'); }
BENCHMARK(BM_CompileOneLongLine)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileManyLines)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A language table of `rows` rows: an id, a key and fourteen texts a row.
void WriteLanguageTable(const fs::path& file, int rows) {
    std::ofstream out(file, std::ios::binary);
    out << vela::tool::HeaderRow(vela::TableKind::Language) << '\n';
    const std::string korean = "화면을 터치하세요";
    for (int i = 0; i < rows; ++i) {
        out << i << ",KEY_" << i << ',' << korean << i;
        for (int c = 1; c < 14; ++c) out << ",\"Tap, to continue " << i << '"';
        out << '\n';
    }
}

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_BuildPeakMemory(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("vela-build-bench-" + std::to_string(getpid()));
    const fs::path src = dir / "src", out = dir / "out";
    fs::create_directories(src);
    WriteLanguageTable(src / "LanguageKOR.csv", static_cast<int>(state.range(0)));
    double peakKiB = 0, startKiB = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            const long start = ResidentKiB();
            const vela::tool::BuildReport report = vela::tool::BuildContentDirectory(src, out);
            const long ok = report.errors.empty() ? 1 : 0;
            const long message[2] = {start, ok};
            (void)!write(pipeFds[1], message, sizeof message);
            _exit(0);
        }
        close(pipeFds[1]);
        long message[2] = {0, 0};
        (void)!read(pipeFds[0], message, sizeof message);
        close(pipeFds[0]);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (message[1] != 1) {
            state.SkipWithError("the build failed");
            break;
        }
        startKiB = static_cast<double>(message[0]);
        peakKiB = static_cast<double>(usage.ru_maxrss);
    }
    const double outputKiB = static_cast<double>(fs::file_size(out / "LanguageKOR.bytes")) / 1024.0;
    state.counters["input_MB"] = static_cast<double>(fs::file_size(src / "LanguageKOR.csv")) / 1e6;
    state.counters["output_MB"] = outputKiB * 1024.0 / 1e6;
    state.counters["peak_above_start_MB"] = (peakKiB - startKiB) * 1024.0 / 1e6;
    state.counters["peak_vs_output"] = (peakKiB - startKiB) / outputKiB;
    fs::remove_all(dir);
}
BENCHMARK(BM_BuildPeakMemory)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
