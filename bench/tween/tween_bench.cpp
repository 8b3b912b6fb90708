// Frame cost of running tweens: N float tweens playing at once (endless yoyo
// loops, the button pulses and blinking counters of the game), N colour
// tweens on component targets, and N small sequences. Each iteration is one
// whole world frame, so the figure includes the frame loop itself.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace {

using orin::tween::Ease;
using orin::tween::LoopType;

constexpr double kFrame = 1.0 / 60.0;

class Tinted : public orin::Component {
public:
    orin::Color color;
};

void BM_FrameWithFloatTweens(benchmark::State& state) {
    orin::World world;
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> values(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &values[i];
        orin::tween::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f + 0.001f * static_cast<float>(i))
            ->SetEase(Ease::InOutCubic)
            ->SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        world.Step(kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["tweens"] = static_cast<double>(orin::tween::TweenManager::Get().ActiveCount());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FrameWithFloatTweens)->Arg(1000)->Arg(10000);

void BM_FrameWithTargetedColourTweens(benchmark::State& state) {
    orin::World world;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* t = world.CreateObject("tinted")->AddComponent<Tinted>();
        orin::Ref<Tinted> ref(t);
        orin::tween::To([ref] { return ref->color; }, [ref](orin::Color c) { ref->color = c; },
                        orin::Color{1.0f, 0.0f, 0.0f, 0.5f}, 1.0f, ref)
            ->SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) world.Step(kFrame);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FrameWithTargetedColourTweens)->Arg(1000);

// N sequences of two joined tweens and a callback, restarting without end
// (the monologue pulse shape): 2N tweens and N callbacks in all.
void BM_FrameWithSequences(benchmark::State& state) {
    orin::World world;
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> values(2 * n, 0.0f);
    int calls = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float* a = &values[2 * i];
        float* b = &values[2 * i + 1];
        orin::tween::NewSequence()
            ->Append(orin::tween::To([a] { return *a; }, [a](float x) { *a = x; }, 1.2f, 0.5f))
            ->Join(orin::tween::To([b] { return *b; }, [b](float x) { *b = x; }, 1.2f, 0.5f)->SetDelay(0.25f))
            ->AppendCallback([&calls] { ++calls; })
            ->SetLoops(-1, LoopType::Restart);
    }
    for (auto _ : state) world.Step(kFrame);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FrameWithSequences)->Arg(500);

// An empty frame, to read the others against.
void BM_EmptyFrame(benchmark::State& state) {
    orin::World world;
    orin::tween::TweenManager::Get();
    for (auto _ : state) world.Step(kFrame);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
