// The collection tabs scrolled headless with their real templates, cells
// and fonts, every frame a step of a steady scroll back and forth over a
// stretch in the middle of the list:
//
//  - AchievementsScrollFrame and HistoryScrollFrame: the cost of one frame
//    with 100 entries and with 10,000 (the goal: at most 1.2 times between
//    them, "ratio"), and the heap allocations per frame once every row of
//    the stretch was seen ("allocs_per_frame", the goal 0).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/text/text_engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_components.h"
#include "game/collections/achievement_ui_component.h"
#include "game/collections/collection_components.h"
#include "game/collections/history_ui_component.h"
#include "game/content/table_dictionary.h"
#include "game/content/table_kind.h"
#include "game/content/table_parser.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_storage.h"
#include "game/story/story_components.h"
#include "game/story/story_host.h"
#include "game/ui/ui_kit_components.h"
#include "tools/vela-content/table_compiler.h"

namespace {

std::atomic<std::int64_t> g_allocations{0};

}  // namespace

// Counts every allocation of the process; the bench reads the count around
// the frames it measures. (GCC sees malloc and free behind new and delete.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace vela;

constexpr double kFrame = 1.0 / 60.0;

void Load(TableKind kind, const std::string& csv) {
    tool::CompileResult compiled = tool::CompileTable(kind, csv, "bench.csv");
    if (!compiled.ok()) throw std::runtime_error("bench content: " + compiled.errors.front().ToString());
    ParseTable(kind, TableBuffer::Own(std::move(compiled.bytes)), "bench.bytes");
}

std::string LanguageRow(int code, const std::string& text) {
    std::string row = std::to_string(code) + ",,";
    for (int c = 0; c < 14; ++c) row += text + (c < 13 ? "," : "\n");
    return row;
}

// `count` achievements and as many history entries, their names and hints
// in the language table; around the middle every other one found and every
// third hinted.
class CollectionsBench {
public:
    explicit CollectionsBench(int count) {
        world.SetErrorSink([](std::string_view) {});
        const std::string resources = std::string(VELA_SOURCE_DIR) + "/assets/resources";
        orin::Resources::Get().SetRoot(resources);
        orin::text::TextEngine::Current().fonts().LoadManifest(resources + "/Fonts/fonts.json");
        orin::ComponentRegistry& registry = orin::ComponentRegistry::Of(world);
        orin::ui::RegisterComponents(registry);
        RegisterUIKitComponents(registry);
        RegisterStoryComponents(registry);
        RegisterCollectionComponents(registry);

        m_folder = std::filesystem::temp_directory_path() /
                   ("vela_collections_bench_" + std::to_string(::getpid()) + "_" + std::to_string(count));
        std::filesystem::create_directories(m_folder);
        ProgressStorageSettings settings;
        settings.folder = m_folder.string();
        settings.prefsSalt = "collections-bench";
        DataManager::InitDefaultSaveFileSetting(settings);

        static const char* const kNames[] = {"First Ferry", "The Keeper's Log", "Static on the line at night",
                                             "Into the Dark"};
        std::string achievements = "num,imageCode,informationCode,exclusiveThumbnail,discriptionCode,HintCode\n";
        std::string history = "num,imageCode,informationCode,titleCode,hintCode\n";
        std::string language = "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n";
        for (int i = 0; i < count; ++i) {
            const int name = 100000 + i;
            const int hint = 200000 + i;
            achievements += std::to_string(2000 + i) + ",601," + std::to_string(name) + ",60" + std::to_string(1 + i % 4) +
                            "," + std::to_string(name) + "," + std::to_string(hint) + "\n";
            history += std::to_string(23000 + i) + ",70" + std::to_string(1 + i % 4) + "," + std::to_string(name) + "," +
                       std::to_string(name) + "," + std::to_string(hint) + "\n";
            language += LanguageRow(name, std::string(kNames[i % 4]) + " " + std::to_string(i));
            language += LanguageRow(hint, "A hint about entry " + std::to_string(i));
        }
        Load(TableKind::Achievement, achievements);
        Load(TableKind::History, history);
        Load(TableKind::Language, language);
        Load(TableKind::SourceList,
             "Num,Image\n601,Achievement/ach_first_ferry\n602,Achievement/ach_static\n603,Achievement/ach_end_dark\n"
             "604,Achievement/ach_old_friends\n701,ImagesNotAlpha/hist_island\n702,ImagesNotAlpha/hist_cafe\n"
             "703,ImagesNotAlpha/hist_radio\n704,ImagesNotAlpha/hist_truth\n");
        DataManager::LoadGameDataFromAutoSavedGameData();
        // Only around the middle, where the bench scrolls: each flag is a
        // write of the collectibles file.
        for (int i = std::max(0, count / 2 - 40); i < std::min(count, count / 2 + 80); ++i) {
            if (i % 2 == 0) DataManager::SetAchievementState(2000 + i, true);
            if (i % 3 == 0) DataManager::SetAchievementHintState(2000 + i, true);
            if (i % 2 == 0) DataManager::SetHistoryState(23000 + i, true);
            if (i % 3 == 0) DataManager::SetHistoryHintState(23000 + i, true);
        }
        StoryHost::Get().getSprite = [](std::string_view raw) -> orin::SpriteRef {
            const std::size_t slash = raw.rfind('/');
            const std::string_view name = slash == std::string_view::npos ? raw : raw.substr(slash + 1);
            for (const char* atlas : {"Atlas/Achievement", "Atlas/ImagesNotAlpha"}) {
                std::string error;
                auto loaded = orin::Resources::Get().LoadAtlas(atlas, error);
                if (orin::SpriteRef sprite = loaded ? loaded->GetSprite(name) : nullptr) return sprite;
            }
            return nullptr;
        };

        orin::GameObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<orin::ui::RectTransform>();
        canvas->AddComponent<orin::ui::Canvas>();
        achievementsTab = Build<AchievementUIComponent>(canvas, "Prefabs/GameUI/AchievementTab");
        historyTab = Build<HistoryUIComponent>(canvas, "Prefabs/GameUI/HistoryTab");
    }
    ~CollectionsBench() { std::filesystem::remove_all(m_folder); }

    // Brings the tab to the front (the other one away) at the middle of its
    // list.
    void Front(CollectionTabComponent* tab) {
        world.MakeCurrent();
        CollectionTabComponent* other = tab == achievementsTab ? static_cast<CollectionTabComponent*>(historyTab)
                                                                : achievementsTab;
        other->OnComponentDisappears();
        tab->OnComponentAppears();
        m_tab = tab;
        m_from = tab->list()->ScrollSize() / 2.0f;
        m_at = 0.0f;
        m_direction = 1.0f;
        tab->list()->SetScrollPosition(m_from);
        world.Step(kFrame);
    }

    // One frame of the steady scroll: 40 units a frame over 2,400 units and back.
    void Frame() {
        m_at += 40.0f * m_direction;
        if (m_at >= 2400.0f || m_at <= 0.0f) m_direction = -m_direction;
        m_tab->list()->SetScrollPosition(m_from + m_at);
        world.Step(kFrame);
    }

    orin::World world;
    AchievementUIComponent* achievementsTab = nullptr;
    HistoryUIComponent* historyTab = nullptr;

private:
    template <class T>
    T* Build(orin::GameObject* canvas, const char* path) {
        auto tpl = orin::Resources::Get().Load<orin::Template>(path);
        if (!tpl) throw std::runtime_error(std::string("no template ") + path);
        T* tab = tpl->Instantiate(canvas)->GetComponent<T>();
        if (!tab) throw std::runtime_error(std::string("no tab in ") + path);
        tab->Initialize();
        return tab;
    }

    std::filesystem::path m_folder;
    CollectionTabComponent* m_tab = nullptr;
    float m_from = 0.0f;
    float m_at = 0.0f;
    float m_direction = 1.0f;
};

// Frames are timed one by one in windows that alternate between the small
// and the large list, so the load of the machine weighs on both alike. Each
// window first scrolls one full swing (every row of the stretch seen once),
// then counts.
constexpr int kSwing = 120;
constexpr int kWindow = 600;
constexpr int kWindows = 6;

void ScrollFrame(benchmark::State& state, bool achievements) {
    CollectionsBench small(100);
    CollectionsBench large(10000);
    double seconds[2] = {0.0, 0.0};
    std::int64_t frames[2] = {0, 0};
    std::int64_t allocations[2] = {0, 0};
    for (auto _ : state) {
        for (int w = 0; w < 2 * kWindows; ++w) {
            CollectionsBench& bench = w % 2 == 0 ? small : large;
            bench.Front(achievements ? static_cast<CollectionTabComponent*>(bench.achievementsTab) : bench.historyTab);
            for (int i = 0; i < kSwing; ++i) bench.Frame();
            const std::int64_t before = g_allocations.load();
            for (int i = 0; i < kWindow; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                bench.Frame();
                seconds[w % 2] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                ++frames[w % 2];
            }
            // The clock's reads allocate nothing; what the frames allocated.
            allocations[w % 2] += g_allocations.load() - before;
        }
    }
    const double at100 = seconds[0] / static_cast<double>(frames[0]);
    const double at10000 = seconds[1] / static_cast<double>(frames[1]);
    state.counters["us_per_frame_100"] = at100 * 1e6;
    state.counters["us_per_frame_10000"] = at10000 * 1e6;
    state.counters["ratio"] = at10000 / at100;
    state.counters["allocs_per_frame_100"] = static_cast<double>(allocations[0]) / static_cast<double>(frames[0]);
    state.counters["allocs_per_frame_10000"] = static_cast<double>(allocations[1]) / static_cast<double>(frames[1]);
}

void AchievementsScrollFrame(benchmark::State& state) { ScrollFrame(state, true); }
void HistoryScrollFrame(benchmark::State& state) { ScrollFrame(state, false); }

BENCHMARK(AchievementsScrollFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HistoryScrollFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace


