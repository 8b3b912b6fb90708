// The story map's graph: load, levels, node places and every link of a
// generated map, at 200 and 2,000 nodes (the work is linear, so the larger
// one should take about ten times as long), and a redraw of placed nodes.

#include <benchmark/benchmark.h>

#include <string>

#include "game/timeline/timeline_layout.h"

namespace {

using vela::Timeline3::Align;
using vela::Timeline3::Configuration;
using vela::Timeline3::TimelineLayout;

// A branching story: node i leads to 3i+1 .. 3i+3 while they exist (routes),
// and every fourth node also joins the next node's first route (a merge).
std::string MakeMap(int nodes) {
    std::string text = "number|children|size|offset|align\n";
    for (int i = 0; i < nodes; ++i) {
        text += std::to_string(i) + "|";
        bool first = true;
        auto add = [&](int child) {
            if (child >= nodes) return;
            if (!first) text += ",";
            text += std::to_string(child);
            first = false;
        };
        for (int k = 1; k <= 3; ++k) add(3 * i + k);
        if (i % 4 == 0) add(3 * (i + 1) + 1);
        text += "|||\n";
    }
    return text;
}

void BM_LayoutAndLinks(benchmark::State& state) {
    const std::string map = MakeMap(static_cast<int>(state.range(0)));
    const Configuration config(300, 300, 200, 200, Align::Top, true, true, true,
                               vela::Timeline3::LinkLineType::Bent, 0, vela::Timeline3::EndPointPosType::Out, 100,
                               100, false);
    for (auto _ : state) {
        TimelineLayout layout;
        layout.SetLinkStyle({true, 8.0f});
        layout.Load(map, "map.txt", config, {300, 300});
        layout.DrawNode(Align::Top);
        benchmark::DoNotOptimize(layout.links().data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayoutAndLinks)->Arg(200)->Arg(2000)->Complexity(benchmark::oN);

void BM_Redraw(benchmark::State& state) {
    const std::string map = MakeMap(static_cast<int>(state.range(0)));
    TimelineLayout layout;
    layout.Load(map, "map.txt", Configuration{}, {300, 300});
    layout.DrawNode(Align::Top);
    bool horizon = true;
    for (auto _ : state) {
        horizon = !horizon;
        layout.SetHorizon(horizon);
        benchmark::DoNotOptimize(layout.links().data());
    }
}
BENCHMARK(BM_Redraw)->Arg(200)->Arg(2000);

}  // namespace
