// The recycling list view scrolling every frame: a list of 100,000 rows of
// mixed heights against one of 100, so the cost of a frame can be seen not
// to grow with the row count (the goal is at most 1.2 times), and the heap
// allocations of steady scrolling counted (the goal is none).
//
// Allocations are counted by replacing the global operator new of this
// benchmark binary; the counter is instrumentation of the benchmark only.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/list_view.h"
#include "engine/ui/ui_components.h"

namespace {

std::atomic<std::uint64_t> g_allocations{0};

}  // namespace

// The replacements pair malloc with free themselves; GCC cannot see that
// through inlining and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace orin;
using namespace orin::ui;

class BenchCell : public ListCellView {
public:
    int row = -1;
};

// A chat-like log: name rows, short and long lines, pictures.
class ChatRows : public IListViewDelegate {
public:
    explicit ChatRows(int n) {
        sizes.reserve(static_cast<std::size_t>(n));
        std::uint32_t seed = 12345;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            sizes.push_back(i % 4 == 0 ? 100.0f : 80.0f + static_cast<float>(seed >> 24) * 1.3f);
        }
    }
    int GetNumberOfCells(ListView&) override { return static_cast<int>(sizes.size()); }
    float GetCellViewSize(ListView&, int row) override { return sizes[static_cast<std::size_t>(row)]; }
    ListCellView* GetCellView(ListView& view, int row, int) override {
        auto* cell = static_cast<BenchCell*>(view.GetCellView(row % 4 == 0 ? nameRow : lineRow));
        cell->row = row;
        return cell;
    }
    std::vector<float> sizes;
    TemplateRef nameRow;
    TemplateRef lineRow;
};

struct Scene {
    explicit Scene(int rows) : data(rows) {
        RegisterComponents(ComponentRegistry::Of(world));
        ComponentRegistry::Of(world).Register<BenchCell>("BenchCell");
        std::string error;
        data.nameRow = Template::Parse(R"({"name": "Name", "components": [{"type": "BenchCell"}],
            "children": [{"name": "Face", "rect": {"sizeDelta": [90, 90]}, "components": [{"type": "Image"}]}]})",
                                       "name.json", "Name", Resources::Of(world), error);
        data.lineRow = Template::Parse(R"({"name": "Line", "components": [{"type": "BenchCell"}],
            "children": [{"name": "Bubble", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-200, -20]},
                          "components": [{"type": "Image"}]}]})",
                                       "line.json", "Line", Resources::Of(world), error);
        GameObject* canvasObject = world.CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>();
        RectTransform* panel = RectTransform::Create("Chat", canvasObject);
        panel->SetAnchors({0, 0}, {1, 1});
        panel->SetSizeDelta({0, 0});
        list = panel->gameObject()->AddComponent<ListView>();
        list->SetDelegate(&data);
        list->SetPaddingTop(130);
        list->SetPaddingBottom(100);
        list->SetSpacing(8);
        list->ReloadData(0);
    }

    // Scrolls back and forth over the same span of rows in both lists.
    void Frame() {
        position += speed;
        const float end = std::min(list->ScrollSize(), kSpan);
        if (position > end || position < 0) {
            speed = -speed;
            position += 2 * speed;
        }
        list->SetScrollPosition(position);
        world.Step(1.0 / 60.0);
    }

    static constexpr float kSpan = 20000.0f;
    World world;
    ChatRows data;
    ListView* list = nullptr;
    float position = 0;
    float speed = 37.3f;
};

void BM_ListViewScroll(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    // One pass over the span grows every free list and buffer it will need.
    for (int i = 0; i < 1500; ++i) scene.Frame();
    const std::uint64_t before = g_allocations.load();
    for (auto _ : state) scene.Frame();
    const std::uint64_t allocations = g_allocations.load() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["views"] = static_cast<double>(scene.list->ActiveCount() + scene.list->RecycledCount());
    state.counters["rows"] = static_cast<double>(scene.list->NumberOfCells());
}
BENCHMARK(BM_ListViewScroll)->Arg(100)->Arg(100000);

// Both lists in one run, frames interleaved, so the ratio is measured under
// the same conditions.
void BM_ListViewScrollRatio(benchmark::State& state) {
    Scene small(100);
    Scene big(100000);
    for (int i = 0; i < 1500; ++i) {
        small.Frame();
        big.Frame();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration smallTime{}, bigTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        small.world.MakeCurrent();
        small.Frame();
        const auto t1 = Clock::now();
        big.world.MakeCurrent();
        big.Frame();
        const auto t2 = Clock::now();
        smallTime += t1 - t0;
        bigTime += t2 - t1;
    }
    const double n = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["us_per_frame_100"] = std::chrono::duration<double, std::micro>(smallTime).count() / n;
    state.counters["us_per_frame_100000"] = std::chrono::duration<double, std::micro>(bigTime).count() / n;
    state.counters["ratio"] = static_cast<double>(bigTime.count()) / static_cast<double>(std::max<Clock::rep>(1, smallTime.count()));
}
BENCHMARK(BM_ListViewScrollRatio)->MinTime(2.0);

}  // namespace
