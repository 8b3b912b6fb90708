// The layout check of the whole sample game, all fourteen languages, each
// run from nothing: its own font library and layouter, so the layout cache
// is cold and the fonts are opened again. `texts_per_s` counts the texts
// laid out (a text per box and language). The goal: a run without sheets
// well under 10 s. BM_LayoutCheckSheets/LANG times the same check of one
// language with its contact sheets written (`sheets` a run), apart: most
// of it is drawing and encoding the pages.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "tools/vela-content/layout_check.h"

namespace {

namespace fs = std::filesystem;

void BM_LayoutCheckSampleGame(benchmark::State& state) {
    vela::tool::LayoutCheckOptions options;
    options.contentDir = fs::path(VELA_SOURCE_DIR) / "assets" / "content";
    options.resourcesDir = fs::path(VELA_SOURCE_DIR) / "assets" / "resources";
    std::size_t texts = 0;
    for (auto _ : state) {
        const vela::tool::LayoutCheckReport report = vela::tool::RunLayoutCheck(options);
        if (!report.ok()) state.SkipWithError("the sample game does not pass the layout check");
        texts += report.layouts;
    }
    state.counters["texts_per_s"] = benchmark::Counter(static_cast<double>(texts), benchmark::Counter::kIsRate);
    state.counters["texts"] = static_cast<double>(texts) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LayoutCheckSampleGame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LayoutCheckSheets(benchmark::State& state) {
    vela::tool::LayoutCheckOptions options;
    options.contentDir = fs::path(VELA_SOURCE_DIR) / "assets" / "content";
    options.resourcesDir = fs::path(VELA_SOURCE_DIR) / "assets" / "resources";
    options.languages = {"JPN"};
    options.sheetDir = fs::temp_directory_path() / "vela-layout-sheets-bench";
    std::size_t sheets = 0;
    for (auto _ : state) {
        fs::remove_all(options.sheetDir);
        const vela::tool::LayoutCheckReport report = vela::tool::RunLayoutCheck(options);
        if (!report.ok()) state.SkipWithError("the sample game does not pass the layout check");
        sheets += report.sheets;
    }
    fs::remove_all(options.sheetDir);
    state.counters["sheets"] = static_cast<double>(sheets) / static_cast<double>(state.iterations());
    state.counters["sheets_per_s"] = benchmark::Counter(static_cast<double>(sheets), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayoutCheckSheets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
