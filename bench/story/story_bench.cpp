// The story player walking a chapter of 8,000 dialogue nodes headless with
// the real chat tab, cells and fonts:
//
//  - ChatFrame: frames while lines arrive at the maximum chat speed, with a
//    log of about 100 rows and of about 10,000 rows (restored as the game
//    screen restores a saved log, then played on). A frame in which a line
//    arrives (a row is added) is what the player feels and is reported on
//    its own (p50, p99, worst), apart from the frames between lines. The
//    goal: a frame with a new line at 10,000 rows takes at most 1.1 times
//    one at 100 ("arrival_ratio", from the medians).
//  - ChatTabDrawn: the same chat tab drawn each frame on the software
//    renderer at 540 x 960 (step, render, present), with a log of about
//    100 and of about 10,000 rows: p50, p99 and the worst frame of each.
//  - ChatWalkNodesPerSecond: the whole chapter walked with every wait
//    skipped (delays of 0), as nodes per second of wall clock.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/sdl_renderer.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/text/text_engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_components.h"
#include "game/content/table_dictionary.h"
#include "game/content/table_kind.h"
#include "game/content/table_parser.h"
#include "game/core/define.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_storage.h"
#include "game/story/chat_ui_component.h"
#include "game/story/story_components.h"
#include "game/story/story_host.h"
#include "game/ui/ui_kit_components.h"
#include "tools/vela-content/table_compiler.h"

namespace {

using namespace vela;

constexpr int kNodes = 8000;
constexpr int kFirst = 50000100;  // chapter 5, node numbers from 100 up
constexpr double kFrame = 1.0 / 60.0;

int NodeId(int i) { return kFirst + i * 10; }

// Two speakers taking turns every few lines, lines of a few lengths.
std::string ChapterCsv(float delay) {
    std::string csv =
        "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,param2,"
        "value2,command3,param3,value3,command4,param4,value4,delay\n";
    const std::string d = delay == 0.0f ? "0" : "1";
    for (int i = 0; i < kNodes; ++i) {
        const bool left = (i / 3) % 2 == 0;
        const std::string next = i + 1 < kNodes ? std::to_string(NodeId(i + 1)) : "";
        csv += std::to_string(NodeId(i)) + (left ? ",1,1,12,403,0," : ",2,1,10,400,0,") + next +
               ",0,0,,0,0,,0,0,,0,0,," + d + "\n";
    }
    return csv;
}

std::string LinesCsv() {
    static const char* const kLines[] = {"Yes.", "The ferry is late again tonight.",
                                         "I waited at the pier until the lamps went out one by one and then I "
                                         "walked home along the sea wall."};
    std::string csv = "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n";
    for (int i = 0; i < kNodes; ++i) {
        const std::string line = kLines[i % 3];
        csv += std::to_string(NodeId(i)) + ",,";
        for (int c = 0; c < 14; ++c) csv += line + (c < 13 ? "," : "\n");
    }
    return csv;
}

void Load(TableKind kind, const std::string& csv) {
    tool::CompileResult compiled = tool::CompileTable(kind, csv, "bench.csv");
    if (!compiled.ok()) throw std::runtime_error("bench content: " + compiled.errors.front().ToString());
    ParseTable(kind, TableBuffer::Own(std::move(compiled.bytes)), "bench.bytes");
}

// One world with the chat tab on the design canvas and a chapter loaded.
class ChatBench {
public:
    explicit ChatBench(float delay) {
        world.SetErrorSink([](std::string_view) {});
        const std::string resources = std::string(VELA_SOURCE_DIR) + "/assets/resources";
        orin::Resources::Get().SetRoot(resources);
        orin::text::TextEngine::Current().fonts().LoadManifest(resources + "/Fonts/fonts.json");
        orin::ComponentRegistry& registry = orin::ComponentRegistry::Of(world);
        orin::ui::RegisterComponents(registry);
        RegisterUIKitComponents(registry);
        RegisterStoryComponents(registry);

        m_folder = std::filesystem::temp_directory_path() / ("vela_story_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        ProgressStorageSettings settings;
        settings.folder = m_folder.string();
        settings.prefsSalt = "story-bench";
        DataManager::InitDefaultSaveFileSetting(settings);
        // The two speakers' faces and names.
        Load(TableKind::SourceList, "Num,Image\n10,Thumbnail/face_juno\n12,Thumbnail/face_nell\n");
        Load(TableKind::Language,
             "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n"
             "400,,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno,Juno\n"
             "403,,Nell,Nell,Nell,Nell,Nell,Nell,Nell,Nell,Nell,Nell,Nell,Nell,Nell,Nell\n");
        Load(TableKind::ChatData, ChapterCsv(delay));
        Load(TableKind::ChatLanguage, LinesCsv());
        DataManager::LoadGameDataFromAutoSavedGameData();
        DataManager::ChatAppearingSpeed(Define::MAX_GAME_SPEED());

        orin::GameObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<orin::ui::RectTransform>();
        canvas->AddComponent<orin::ui::Canvas>();
        auto tab = orin::Resources::Get().Load<orin::Template>("Prefabs/GameUI/ChatTab");
        if (!tab) throw std::runtime_error("no chat tab template");
        StoryHost::Get().getSprite = [](std::string_view raw) -> orin::SpriteRef {
            const std::size_t slash = raw.rfind('/');
            const std::string_view name = slash == std::string_view::npos ? raw : raw.substr(slash + 1);
            std::string error;
            auto atlas = orin::Resources::Get().LoadAtlas("Atlas/Thumbnail", error);
            return atlas ? atlas->GetSprite(name) : nullptr;
        };
        chat = tab->Instantiate(canvas)->GetComponent<ChatUIComponent>();
        chat->Initialize();
    }
    ~ChatBench() { std::filesystem::remove_all(m_folder); }

    // A log of `rows` rows (the first nodes with their name rows) as the
    // game screen restores a saved one, with the heights its cells measured,
    // laid out at the bottom; the walk then starts at the node after.
    void RestoreAndStart(int rows) {
        world.MakeCurrent();
        chat->StopAllCoroutines();
        if (m_saved.empty()) {
            chat->m_SaveChatDataList.clear();
            int node = 0;
            while (static_cast<int>(chat->m_SaveChatDataList.size()) < rows) {
                if (chat->CheckNameCellIsRequired(NodeId(node))) {
                    chat->AddSaveChatDataList(SavedChatData(NodeId(node), true));
                }
                chat->AddSaveChatDataList(SavedChatData(NodeId(node), false));
                ++node;
            }
            chat->ResizeScrollRect(false);  // every row built once and measured
            m_saved = chat->m_SaveChatDataList;
            m_next = NodeId(node);
        }
        chat->m_SaveChatDataList = m_saved;
        chat->ResizeScrollRect(true);
        DataManager::Id(m_next);
        chat->StartCoroutine(chat->ProcessChatData(false));
    }

    void Step() { world.Step(kFrame); }

    orin::World world;
    ChatUIComponent* chat = nullptr;

private:
    std::filesystem::path m_folder;
    std::vector<SavedChatData> m_saved;
    int m_next = 0;
};

// Frames are timed one by one, in windows that alternate between a log of
// about 100 rows and one of about 10,000, so that the load of the machine
// weighs on both alike. Each window starts from the restored log, so the row
// count stays within about 80 of its size.
constexpr int kWindow = 600;
constexpr int kWindows = 10;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(k, v.size() - 1)];
}

void ChatFrame(benchmark::State& state) {
    ChatBench small(1.0f);
    ChatBench large(1.0f);
    // [log size][0: frames between lines, 1: frames in which a line arrived]
    std::vector<double> frames[2][2];
    std::size_t added = 0;
    for (auto _ : state) {
        for (int w = 0; w < 2 * kWindows; ++w) {
            ChatBench& bench = w % 2 == 0 ? small : large;
            const int rows = w % 2 == 0 ? 100 : 10000;
            bench.RestoreAndStart(rows);
            for (int i = 0; i < 30; ++i) bench.Step();  // past the first node's layout
            for (int i = 0; i < kWindow; ++i) {
                const std::size_t before = bench.chat->m_SaveChatDataList.size();
                const auto t0 = std::chrono::steady_clock::now();
                bench.Step();
                const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                const bool arrived = bench.chat->m_SaveChatDataList.size() != before;
                frames[w % 2][arrived ? 1 : 0].push_back(t);
            }
            added += bench.chat->m_SaveChatDataList.size();
        }
    }
    const char* sizes[2] = {"100", "10000"};
    for (int s = 0; s < 2; ++s) {
        const std::vector<double>& arrival = frames[s][1];
        state.counters[std::string("arrival_p50_us_") + sizes[s]] = Percentile(arrival, 0.5) * 1e6;
        state.counters[std::string("arrival_p99_us_") + sizes[s]] = Percentile(arrival, 0.99) * 1e6;
        state.counters[std::string("arrival_worst_us_") + sizes[s]] = Percentile(arrival, 1.0) * 1e6;
        state.counters[std::string("between_p50_us_") + sizes[s]] = Percentile(frames[s][0], 0.5) * 1e6;
        state.counters[std::string("arrivals_") + sizes[s]] = static_cast<double>(arrival.size());
    }
    state.counters["arrival_ratio"] = Percentile(frames[1][1], 0.5) / Percentile(frames[0][1], 0.5);
    state.counters["rows_end_of_windows"] = static_cast<double>(added) / (2.0 * kWindows);
}
BENCHMARK(ChatFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void ChatTabDrawn(benchmark::State& state) {
    ChatBench small(1.0f);
    ChatBench large(1.0f);
    std::string error;
    auto renderer = orin::render::SdlRenderer::CreateOffscreen({540, 960}, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> frames[2];
    for (auto _ : state) {
        for (int w = 0; w < 2 * kWindows; ++w) {
            ChatBench& bench = w % 2 == 0 ? small : large;
            bench.RestoreAndStart(w % 2 == 0 ? 100 : 10000);
            for (int i = 0; i < 30; ++i) bench.Step();
            for (int i = 0; i < kWindow / 2; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                bench.Step();
                renderer->RenderWorld(bench.world);
                renderer->Present();
                frames[w % 2].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            }
        }
    }
    const char* sizes[2] = {"100", "10000"};
    for (int s = 0; s < 2; ++s) {
        state.counters[std::string("p50_ms_") + sizes[s]] = Percentile(frames[s], 0.5) * 1e3;
        state.counters[std::string("p99_ms_") + sizes[s]] = Percentile(frames[s], 0.99) * 1e3;
        state.counters[std::string("worst_ms_") + sizes[s]] = Percentile(frames[s], 1.0) * 1e3;
    }
    state.counters["p50_ratio"] = Percentile(frames[1], 0.5) / Percentile(frames[0], 0.5);
    state.counters["quads"] = static_cast<double>(renderer->lastFrame().quads);
}
BENCHMARK(ChatTabDrawn)->Iterations(1)->Unit(benchmark::kMillisecond);

void ChatWalkNodesPerSecond(benchmark::State& state) {
    std::int64_t nodes = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<ChatBench>(0.0f);
        bench->RestoreAndStart(0);
        state.ResumeTiming();
        const std::vector<SavedChatData>& log = bench->chat->m_SaveChatDataList;
        // Until the last node's row is in the log (with a bound, should the walk stop early).
        for (int cap = 0; (log.empty() || log.back().id != NodeId(kNodes - 1)) && cap < 20 * kNodes; ++cap) {
            bench->Step();
            ++frames;
        }
        nodes += kNodes;
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["frames_per_node"] = static_cast<double>(frames) / static_cast<double>(nodes);
}
BENCHMARK(ChatWalkNodesPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
