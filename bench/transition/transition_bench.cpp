// The cost of sampling the transition cover the way a renderer would: one
// coverage value per block of the 1080 x 1920 canvas, every frame, through
// the three layers a preset may stack.

#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/transition/transition_kit.h"

namespace {

using orin::transition::TransitionKit;

void SampleScreen(benchmark::State& state, const char* layer0, const char* layer1, const char* layer2) {
    orin::World world;
    TransitionKit& kit = TransitionKit::Of(world);
    kit.SetLayerShader(0, layer0);
    if (layer1) kit.SetLayerShader(1, layer1);
    if (layer2) kit.SetLayerShader(2, layer2);
    for (int layer = 0; layer < TransitionKit::kLayers; ++layer) {
        auto& p = kit.LayerParameters(layer);
        p.gridSize = 48;
        p.spread = 0.2f;
        p.numberOfBlinds = 12;
        p.squares = 9;
        p.numberOfStripes = 10;
    }
    kit.SetDuration(1.0f);
    kit.FadeOut({});
    world.Step(0.5);  // half covered

    const int block = static_cast<int>(state.range(0));
    const int columns = 1080 / block;
    const int rows = 1920 / block;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int y = 0; y < rows; ++y) {
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(rows);
            for (int x = 0; x < columns; ++x) {
                sum += kit.CoverageAt((static_cast<float>(x) + 0.5f) / static_cast<float>(columns), v);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * columns * rows);
}

void BM_CoverFade(benchmark::State& s) { SampleScreen(s, "Fade", nullptr, nullptr); }
void BM_CoverDissolve(benchmark::State& s) { SampleScreen(s, "Dissolve", nullptr, nullptr); }
void BM_CoverBlinds(benchmark::State& s) { SampleScreen(s, "Blinds", nullptr, nullptr); }
void BM_CoverThreeLayers(benchmark::State& s) { SampleScreen(s, "Squares", "Dissolve", "Stripes"); }

// Block edge in canvas units: 8 (135 x 240 blocks) and 2 (540 x 960).
BENCHMARK(BM_CoverFade)->Arg(8)->Arg(2);
BENCHMARK(BM_CoverDissolve)->Arg(8)->Arg(2);
BENCHMARK(BM_CoverBlinds)->Arg(8)->Arg(2);
BENCHMARK(BM_CoverThreeLayers)->Arg(8)->Arg(2);

}  // namespace
