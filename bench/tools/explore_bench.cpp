// The story explorer: state steps per second on a generated chapter of
// 30,000 nodes (lines, two-option choices that raise a stat or set an event,
// and conditions on both), the whole sample game, and the map apart (the
// graph text, and Graphviz's dot on the sample game and on 3,000 nodes).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/vela-content/content_set.h"
#include "tools/vela-content/explore.h"
#include "tools/vela-content/explore_map.h"

namespace {

namespace fs = std::filesystem;
using vela::tool::ContentSet;
using vela::tool::ExploreReport;
using vela::tool::StoryExplorer;

// GenerateChapter writes the offsets 0 to 9 by hand, so changing this number means rewriting its
// rows too.
constexpr int kSegment = 10;  // nodes per stretch: six lines, a choice, two answers' lines, a condition

// Ids run in steps of ten from a fixed base: index 0 is 10000100 and index 7 is 10000170.
std::string Id(int index) { return std::to_string(10000100 + index * 10); }

// A chapter of `nodes` nodes (a multiple of kSegment) in a fresh folder.
fs::path GenerateChapter(int nodes) {
    // The process id and the node count in the name keep parallel runs and different sizes apart.
    // Anything left under the same name is deleted first.
    const fs::path dir = fs::temp_directory_path() / ("vela_explore_bench_" + std::to_string(::getpid()) + "_" +
                                                      std::to_string(nodes));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream data(dir / "ChatData1.csv");
    std::ofstream lines(dir / "Chat1KOR.csv");
    data << "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,param2,"
            "value2,command3,param3,value3,command4,param4,value4,delay\n";
    lines << "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n";
    // One empty command: its three columns (command, param, value) with the trailing comma. Each
    // row needs four command groups before the delay, whether filled or not.
    const std::string none = "0,0,,";
    // Integer division drops a remainder, so 3,005 nodes would produce 300 stretches, or 3,000
    // nodes.
    for (int s = 0; s < nodes / kSegment; ++s) {
        const int b = s * kSegment;
        const bool last = s == nodes / kSegment - 1;
        // Offsets 0 to 5 form a chain, each leading to the next index; the last of them leads to
        // the choice at offset 6.
        for (int k = 0; k < 6; ++k) {
            data << Id(b + k) << ",0,1,0,0,0," << Id(b + k + 1) << "," << none << none << none << none << "1\n";
        }
        // The choice leads to offsets 7 and 8, each listed twice. The quotes keep the
        // comma-separated lists inside a single CSV column.
        data << Id(b + 6) << ",0,4,0,0,0,\"" << Id(b + 7) << "," << Id(b + 7) << "," << Id(b + 8) << "," << Id(b + 8)
             << "\",0,0,\"0,1\",7,10,\"0,10\",7,1,9001," << none << "1\n";
        // Both answers meet again at offset 9; only the second carries a command of its own.
        data << Id(b + 7) << ",0,1,0,0,0," << Id(b + 9) << "," << none << none << none << none << "1\n";
        data << Id(b + 8) << ",0,1,0,0,0," << Id(b + 9) << ",8,1,9001," << none << none << none << "1\n";
        if (last) {
            // The final node has no successors, and its command names 6001, the row written to
            // End.csv below.
            data << Id(b + 9) << ",0,1,0,0,0,,3,4,6001," << none << none << none << "1\n";
        } else {
            // One branch enters the next stretch at its first line, the other skips to its second:
            // from the first stretch these are 10000200 and 10000210. The paths join again there,
            // since the first line leads to the second. Both targets exist because this is not the
            // last stretch.
            data << Id(b + 9) << ",0,1,0,0,0,\"" << Id(b + 10) << "," << Id(b + 11)
                 << "\",11,10,\"0,50\",1,1,9001," << none << none << "1\n";
        }
        for (int k = 0; k < kSegment; ++k) {
            const std::string text = k == 6 ? "Raise/Mark" : "Line " + Id(b + k);
            lines << Id(b + k) << ",";
            // The content column stays empty, and the same text fills the fourteen language
            // columns, matching the header above.
            for (int c = 0; c < 14; ++c) lines << "," << text;
            lines << "\n";
        }
    }
    // The temporary stream closes at the end of the statement; the two named streams close on
    // return, so every file is complete before the caller loads the folder.
    std::ofstream(dir / "End.csv") << "num,subtitleCode,imageCode,resetID,bgm\n6001,0,0,0,\n";
    std::ofstream(dir / "Character.csv")
        << "num,type,nameCode,notiTextID,profileImageCode,wallpaperImageCode,infoTextID\n0,0,0,0,0,0,0\n";
    return dir;
}

// Loaded once per size; the folder goes when the process ends.
const ContentSet& Chapter(int nodes) {
    // Keyed by node count and kept for the life of the process, so the two benchmarks that ask for
    // 30,000 nodes share one set, and the returned reference stays valid.
    static std::map<int, std::unique_ptr<ContentSet>> loaded;
    auto& slot = loaded[nodes];
    if (!slot) {
        const fs::path dir = GenerateChapter(nodes);
        std::vector<std::string> errors;
        slot = std::make_unique<ContentSet>(ContentSet::Load(dir, errors));
        // The folder is deleted right after loading, so nothing later may expect to read from it.
        fs::remove_all(dir);
        if (!errors.empty()) fprintf(stderr, "%s\n", errors.front().c_str());
    }
    return *slot;
}

const fs::path kSample = fs::path(VELA_SOURCE_DIR) / "assets/content";

// Loading happens before the timed loop. A new explorer each time makes every iteration a full
// exploration; steps and walk seconds add up over iterations, while states keeps the last run's
// figure.
void BM_ExploreGeneratedChapter(benchmark::State& state) {
    const ContentSet& content = Chapter(30000);
    std::size_t steps = 0, states = 0;
    double walk = 0.0;
    for (auto _ : state) {
        StoryExplorer explorer(content, {});
        const ExploreReport report = explorer.Run();
        steps += report.steps;
        walk += report.walkSeconds;
        states = report.states;
        benchmark::DoNotOptimize(report.outcomes.size());
    }
    // Over the whole run (walk, routes and findings), and over the walk alone.
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    // Already a rate, so it is a plain counter: 2,000,000 steps in 4 seconds of walking give
    // 500,000. The counter above is divided by the library's elapsed time instead.
    state.counters["walk steps/s"] = static_cast<double>(steps) / walk;
    state.counters["states"] = static_cast<double>(states);
    state.counters["nodes"] = static_cast<double>(content.nodes.size());
}
BENCHMARK(BM_ExploreGeneratedChapter)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the CSV sources to the report, as `vela-content explore` does.
void BM_ExploreSampleGame(benchmark::State& state) {
    // Loading sits inside the loop here, so reading and parsing the CSV files counts towards the
    // time and lowers steps/s.
    std::size_t steps = 0;
    for (auto _ : state) {
        std::vector<std::string> errors;
        const ContentSet content = ContentSet::Load(kSample, errors);
        StoryExplorer explorer(content, {});
        const ExploreReport report = explorer.Run();
        steps += report.steps;
        state.counters["states"] = static_cast<double>(report.states);
        state.counters["outcomes"] = static_cast<double>(report.outcomes.size());
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExploreSampleGame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The exploration runs once before the loop, leaving only the building of the graph text to be
// timed.
void BM_MapTextGeneratedChapter(benchmark::State& state) {
    const ContentSet& content = Chapter(30000);
    StoryExplorer explorer(content, {});
    const ExploreReport report = explorer.Run();
    for (auto _ : state) {
        const vela::tool::StoryMap map = vela::tool::BuildStoryMap(content, report, std::nullopt, "eng");
        state.counters["boxes"] = static_cast<double>(map.boxes);
        benchmark::DoNotOptimize(map.dot.size());
    }
}
BENCHMARK(BM_MapTextGeneratedChapter)->Unit(benchmark::kMillisecond)->UseRealTime();

// Shared by both SVG benchmarks. The exploration is untimed, but each iteration builds the graph
// text and renders it, so the time covers both.
void RenderMap(benchmark::State& state, const ContentSet& content) {
    StoryExplorer explorer(content, {});
    const ExploreReport report = explorer.Run();
    const fs::path svg = fs::temp_directory_path() / ("vela_explore_bench_" + std::to_string(::getpid()) + ".svg");
    for (auto _ : state) {
        const vela::tool::StoryMap map = vela::tool::BuildStoryMap(content, report, std::nullopt, "eng");
        std::string error;
        if (!vela::tool::RenderSvg(map.dot, svg, error)) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break. The SVG file is still removed afterwards.
            state.SkipWithError(error.c_str());
            break;
        }
        state.counters["boxes"] = static_cast<double>(map.boxes);
    }
    fs::remove(svg);
}

void BM_MapSvgSampleGame(benchmark::State& state) {
    std::vector<std::string> errors;
    const ContentSet content = ContentSet::Load(kSample, errors);
    RenderMap(state, content);
}
BENCHMARK(BM_MapSvgSampleGame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The chapter is generated and loaded while the argument is evaluated, before any timing starts,
// and has its own slot apart from the 30,000-node one.
void BM_MapSvg3000Nodes(benchmark::State& state) { RenderMap(state, Chapter(3000)); }
BENCHMARK(BM_MapSvg3000Nodes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
