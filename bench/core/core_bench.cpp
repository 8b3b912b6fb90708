// Frame cost of the core: routines parked on timers (the chat's delays) and
// the Update pass.

#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

class Sleeper : public orin::Component {};

orin::Routine SleepLong(double seconds) {
    for (;;) co_await orin::WaitForSeconds(seconds);
}

// One frame with N routines waiting on timers that do not come due.
void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    orin::World world;
    auto* owner = world.CreateObject("owner")->AddComponent<Sleeper>();
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) owner->StartCoroutine(SleepLong(1e9));
    for (auto _ : state) world.Step(1.0 / 60.0);
    state.counters["routines"] = static_cast<double>(world.RoutineCount());
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(100)->Arg(10000);

// One frame where N routines wake every frame (the worst case of short waits).
orin::Routine SleepFrame() {
    for (;;) co_await orin::WaitForSeconds(0.0);
}

void BM_FrameWithWakingRoutines(benchmark::State& state) {
    orin::World world;
    auto* owner = world.CreateObject("owner")->AddComponent<Sleeper>();
    for (int i = 0; i < state.range(0); ++i) owner->StartCoroutine(SleepFrame());
    for (auto _ : state) world.Step(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithWakingRoutines)->Arg(100)->Arg(10000);

class Counter : public orin::Component {
public:
    int n = 0;

protected:
    void Update() override { ++n; }
};

void BM_UpdateComponents(benchmark::State& state) {
    orin::World world;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) world.CreateObject("c")->AddComponent<Counter>();
    world.Step(1.0 / 60.0);
    for (auto _ : state) world.Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UpdateComponents)->Arg(100000);

}  // namespace

namespace {

// Components with no per-frame work (most UI pieces) cost the frame nothing
// after their first frame.
class Idle : public orin::Component {};

void BM_IdleComponents(benchmark::State& state) {
    orin::World world;
    for (int i = 0; i < state.range(0); ++i) world.CreateObject("c")->AddComponent<Idle>();
    world.Step(1.0 / 60.0);
    for (auto _ : state) world.Step(1.0 / 60.0);
}
BENCHMARK(BM_IdleComponents)->Arg(100000);

}  // namespace
