// The story player walking a chapter of 5,000 dialogue nodes headless with
// the real chat tab, cells and fonts:
//
//  - ChatFrame/100 and ChatFrame/5000: the cost of one frame while lines
//    arrive at the maximum chat speed, with a log of about 100 rows and of
//    about 5,000 rows before it (restored as the game screen restores a
//    saved log). The goal is at most 1.2 times between them; the ratio is
//    printed as a counter of the second.
//  - ChatWalkNodesPerSecond: the whole chapter walked with every wait
//    skipped (delays of 0), as nodes per second of wall clock.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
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

constexpr int kNodes = 5000;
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
                                         "I waited at the pier until the lamps went out one by one, and then I "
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

    // The log of the first `rows` nodes as the game screen restores a saved
    // one, laid out at the bottom; the walk then starts at the node after.
    void RestoreAndStart(int rows) {
        for (int i = 0; i < rows; ++i) chat->AddSaveChatDataList(SavedChatData(NodeId(i), false));
        chat->ResizeScrollRect(true);
        for (int i = 0; i < 3; ++i) chat->ResizeScrollRect(true);  // heights measured while laid out
        DataManager::Id(NodeId(rows));
        chat->StartCoroutine(chat->ProcessChatData(false));
    }

    void Step() { world.Step(kFrame); }

    orin::World world;
    ChatUIComponent* chat = nullptr;

private:
    std::filesystem::path m_folder;
};

double g_frameAt100 = 0.0;

void ChatFrame(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    ChatBench bench(1.0f);
    bench.RestoreAndStart(rows);
    for (int i = 0; i < 120; ++i) bench.Step();  // past the first layout
    const std::size_t before = bench.chat->m_SaveChatDataList.size();
    double seconds = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        bench.Step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    const double perFrame = seconds / static_cast<double>(frames);
    state.counters["rows"] = static_cast<double>(bench.chat->m_SaveChatDataList.size());
    state.counters["rows_added"] = static_cast<double>(bench.chat->m_SaveChatDataList.size() - before);
    state.counters["us_per_frame"] = perFrame * 1e6;
    if (rows == 100) {
        g_frameAt100 = perFrame;
    } else if (g_frameAt100 > 0.0) {
        state.counters["ratio_to_100"] = perFrame / g_frameAt100;
    }
}
// A fixed number of frames, so both runs add the same rows (about one node
// every ten frames at the maximum speed).
BENCHMARK(ChatFrame)->Arg(100)->Arg(5000)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void ChatWalkNodesPerSecond(benchmark::State& state) {
    std::int64_t nodes = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<ChatBench>(0.0f);
        bench->RestoreAndStart(0);
        state.ResumeTiming();
        while (DataManager::Id() != NodeId(kNodes - 1) || bench->chat->m_SaveChatDataList.size() < kNodes) {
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
