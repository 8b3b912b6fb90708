// Loading one chapter's tables (3,000 story nodes and their lines in all
// fourteen language columns) from files in the page cache, against a
// memcpy of the same bytes in the same run. The goal: at least half the
// memcpy rate, read from the load's `vs_memcpy` counter (a memcpy timed in
// each iteration, under the same cache state as the load; `vs_memcpy_best`
// compares the fastest of each, the least disturbed by other work). The separate
// memcpy benchmark copies between buffers that stay in cache: a lower bound.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/net/data_folder_reader.h"
#include "game/content/binary_writer.h"
#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/content/table_parser.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 3000;

// A line of a given length in bytes, Hangul for the Korean column, Latin otherwise.
std::string Line(int node, int column) {
    std::string s = std::to_string(node) + ":";
    const std::size_t length = 30 + static_cast<std::size_t>((node * 7 + column * 13) % 60);
    while (s.size() < length) s += column == 0 ? "말" : "word ";
    return s;
}

std::vector<std::uint8_t> MakeNodes() {
    vela::BinaryWriter w;
    for (int i = 0; i < kNodes; ++i) {
        const int id = 10000100 + i * 10;
        w.WriteInt32(id);
        w.WriteInt32(i % 3);
        w.WriteInt32(i % 15);
        w.WriteInt32(12);
        w.WriteInt32(403);
        w.WriteBoolean(false);
        const std::uint32_t next[] = {static_cast<std::uint32_t>(id + 10), static_cast<std::uint32_t>(id + 20)};
        w.WriteList(std::span<const std::uint32_t>(next, i % 5 == 0 ? 2 : 1));
        for (int slot = 0; slot < 4; ++slot) {
            const bool used = slot < 2 && i % 4 == slot;
            w.WriteInt32(used ? 4 : 0);
            w.WriteInt32(used ? 18 : 0);
            w.WriteString(used ? "bg_room_night" : "");
        }
        w.WriteSingle(0.8f);
    }
    return w.Take();
}

std::vector<std::uint8_t> MakeLines() {
    vela::BinaryWriter w;
    for (int i = 0; i < kNodes; ++i) {
        w.WriteInt32(10000100 + i * 10);
        w.WriteString("");
        for (int column = 0; column < 14; ++column) w.WriteString(Line(i, column));
    }
    return w.Take();
}

struct ChapterFiles {
    fs::path nodes, lines;
    std::size_t bytes = 0;

    ChapterFiles() {
        const fs::path dir = fs::temp_directory_path() / "vela-bench-content";
        fs::create_directories(dir);
        nodes = dir / "ChatData1.bytes";
        lines = dir / "Chat1KOR.bytes";
        const auto n = MakeNodes(), l = MakeLines();
        Write(nodes, n);
        Write(lines, l);
        bytes = n.size() + l.size();
        // Read once so both files sit in the page cache.
        ReadFile(nodes);
        ReadFile(lines);
    }

    static void Write(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The whole file through the game's own data-folder reader (the one a
    // file:// request uses), into a buffer the registry will keep.
    static vela::TableBuffer ReadFile(const fs::path& p) {
        orin::net::DataFolderReader::Result read =
            orin::net::DataFolderReader::Read(p.string(), p.parent_path().string(), std::size_t{64} << 20);
        if (read.outcome != orin::net::DataFolderReader::Outcome::Read) throw std::runtime_error(read.error);
        return vela::TableBuffer{std::move(read.owner), read.data};
    }
};

const ChapterFiles& Files() {
    static const ChapterFiles files;
    return files;
}

void BM_MemcpyChapterBytes(benchmark::State& state) {
    const std::size_t size = Files().bytes;
    std::vector<std::uint8_t> from(size, 0x5A), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_MemcpyChapterBytes)->Unit(benchmark::kMicrosecond);

// Read both files and parse them into a fresh registry: the work of one
// chapter load. Each iteration also times a memcpy of the same bytes (warm
// buffers, outside the measured time), so `vs_memcpy` (load rate / memcpy
// rate) compares the two under the same machine load.
void BM_LoadChapterFromPageCache(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const ChapterFiles& files = Files();
    std::vector<std::uint8_t> from(files.bytes, 0x5A), to(files.bytes);
    double memcpySeconds = 0, loadSeconds = 0;
    double memcpyBest = 1e9, loadBest = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        const auto m0 = Clock::now();
        std::memcpy(to.data(), from.data(), files.bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const double m = std::chrono::duration<double>(Clock::now() - m0).count();
        memcpySeconds += m;
        memcpyBest = std::min(memcpyBest, m);
        auto world = std::make_unique<orin::World>();
        vela::DataBaseManager::Ins();
        state.ResumeTiming();

        const auto l0 = Clock::now();
        vela::ParseTable(vela::TableKind::ChatData, ChapterFiles::ReadFile(files.nodes), "ChatData1.bytes");
        vela::ParseTable(vela::TableKind::ChatLanguage, ChapterFiles::ReadFile(files.lines), "Chat1KOR.bytes");
        benchmark::DoNotOptimize(vela::Table::Get().ChatLanguage.Count());
        const double l = std::chrono::duration<double>(Clock::now() - l0).count();
        loadSeconds += l;
        loadBest = std::min(loadBest, l);

        state.PauseTiming();
        if (vela::Table::Get().ChatData.Count() != kNodes || vela::Table::Get().ChatLanguage.Count() != kNodes) {
            state.SkipWithError("the chapter did not load whole");
        }
        world.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(files.bytes));
    state.counters["file_bytes"] = static_cast<double>(files.bytes);
    state.counters["vs_memcpy"] = loadSeconds > 0 ? memcpySeconds / loadSeconds : 0;
    // The fastest of each: the least disturbed by other work on the machine.
    state.counters["vs_memcpy_best"] = loadBest < 1e9 ? memcpyBest / loadBest : 0;
    state.counters["load_best_us"] = loadBest * 1e6;
    state.counters["memcpy_best_us"] = memcpyBest * 1e6;
}
BENCHMARK(BM_LoadChapterFromPageCache)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// The parse alone, from buffers already in memory: where the load's time goes.
void BM_ParseOnly(benchmark::State& state) {
    const ChapterFiles& files = Files();
    const vela::TableBuffer nodes = ChapterFiles::ReadFile(files.nodes), lines = ChapterFiles::ReadFile(files.lines);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<orin::World>();
        vela::DataBaseManager::Ins();
        state.ResumeTiming();
        vela::ParseTable(vela::TableKind::ChatData, nodes, "ChatData1.bytes");
        vela::ParseTable(vela::TableKind::ChatLanguage, lines, "Chat1KOR.bytes");
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(files.bytes));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMicrosecond);
}  // namespace
namespace {
// Reading the two files alone (mapping them out of the page cache).
void BM_ReadFilesOnly(benchmark::State& state) {
    const ChapterFiles& files = Files();
    for (auto _ : state) {
        auto a = ChapterFiles::ReadFile(files.nodes);
        auto b = ChapterFiles::ReadFile(files.lines);
        benchmark::DoNotOptimize(a.bytes.data());
        benchmark::DoNotOptimize(b.bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(files.bytes));
}
BENCHMARK(BM_ReadFilesOnly)->Unit(benchmark::kMicrosecond);
}  // namespace
