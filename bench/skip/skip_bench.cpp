// The story's fast-forward and the read memory behind it:
//
//  - ReadMemoryLookup: whether a node was read, with 285 (the sample game),
//    10,000 and 1,000,000 nodes in the memory, half the lookups missing: the
//    time per lookup stays flat as the memory grows (a hash lookup).
//  - SkipSampleGame: the sample game booted headless, every chapter started
//    from its first node and fast-forwarded with "skip unread lines too" on,
//    each choice answered (pass k takes the k-th option) and the skip
//    pressed again, until an outcome ends the pass; three passes a chapter.
//    Reported: distinct nodes walked, node visits, the frames spent
//    skipping, and frames per plain node, with the frames that fades and
//    animations take at their own times counted apart (fade_frames,
//    animation_frames), and the wall time of the whole run (restarts and
//    answers included).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "app/vela/game_session.h"
#include "app/vela/ui_snapshot.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/progress/data_manager.h"
#include "game/progress/read_memory.h"
#include "game/story/animation_popover_ui_component.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"
#include "game/story/select_cell.h"
#include "game/story/story_skip.h"
#include "game/timeline/checkpoint_restart.h"
#include "game/ui/transition_component.h"

namespace {

using namespace vela;

void BM_ReadMemoryLookup(benchmark::State& state) {
    orin::World world;
    ReadMemory& memory = ReadMemory::Get();
    const int count = static_cast<int>(state.range(0));
    // Node ids as the content numbers them: chapters of 10-step nodes.
    std::vector<int> probes;
    for (int i = 0; i < count; ++i) {
        const int id = (1 + i / 5000) * 10000000 + 100 + (i % 5000) * 10;
        memory.MarkRead(id);
        probes.push_back(id);
        probes.push_back(id + 5);  // never read
    }
    std::shuffle(probes.begin(), probes.end(), std::mt19937(7));
    std::size_t at = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        hits += memory.IsRead(probes[at]) ? 1 : 0;
        if (++at == probes.size()) at = 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadMemoryLookup)->Arg(285)->Arg(10000)->Arg(1000000);

struct SkipRun {
    int nodes = 0;   // distinct nodes walked
    int visits = 0;  // nodes walked, each time

    long frames = 0;
    long fadeFrames = 0;
    long animationFrames = 0;
};

// Steps `session` until `done` or `frames` have passed; false on the limit.
template <class F>
bool StepUntil(app::GameSession& session, F done, int frames, SkipRun* run = nullptr) {
    for (int n = 0; n < frames; ++n) {
        if (done()) return true;
        session.Step();
        if (run) {
            ++run->frames;
            const ChatUIComponent* chat = GameUIComponent::Get()->chatUIComponent.Get();
            const AnimationPopoverUIComponent* animation = chat ? chat->animationPopoverUIComponent.Get() : nullptr;
            if (TransitionComponent::Get().kit().IsRunning()) {
                ++run->fadeFrames;
            } else if (animation && animation->IsShown()) {
                ++run->animationFrames;
            }
        }
    }
    return done();
}

orin::GameObject* OptionButton(int k) {
    GameUIComponent* game = GameUIComponent::Get();
    ChatUIComponent* chat = game->chatUIComponent.Get();
    for (SelectCell* cell : chat->gameObject()->GetComponentsInChildren<SelectCell>()) {
        std::vector<orin::GameObject*> shown;
        for (const auto& b : cell->buttons) {
            if (b.Get() && b->gameObject()->activeInHierarchy()) shown.push_back(b->gameObject());
        }
        if (!shown.empty()) return shown[static_cast<std::size_t>(k) % shown.size()];
    }
    return nullptr;
}

void BM_SkipSampleGame(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vela_bench_skip_" + std::to_string(::getpid()));
    SkipRun total;
    double wallSeconds = 0.0;
    for (auto _ : state) {
        SkipRun run;
        std::set<int> walked;
        double chapterSeconds = 0.0;
        for (int chapter = 1; chapter <= 6; ++chapter) {
            // Each chapter in a new install, so one chapter's outcome screens
            // and chapter change never run into the next chapter's restart.
            std::filesystem::remove_all(dir);
            app::AppOptions options;
            options.dataDir = std::string(VELA_BINARY_DIR) + "/data";
            options.resourcesDir = std::string(VELA_SOURCE_DIR) + "/assets/resources";
            options.saveDir = (dir / "save").string();
            options.lang = "en_US.UTF-8";
            options.speed = 1.0f;
            app::GameSession session(options, [](std::string_view) {});
            std::string error;
            if (!session.Boot(error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            // To the game screen.
            StepUntil(session, [&] { return app::UiSnapshot(session.world()).HasText("Tap to continue"); },
                      60 * 30);
            session.TapAt({540.0f, 960.0f});
            StepUntil(session, [] {
                GameUIComponent* game = GameUIComponent::Get();
                return game && game->interactable() && DataManager::Id() != 0;
            }, 60 * 30);
            DataManager::SkipUnreadLines(true);
            // The day's notice would open over the chat after the first restart.
            DataManager::SetNoticeForceCloseCheckDAY();
            const auto start = std::chrono::steady_clock::now();
            for (int pass = 0; pass < 3; ++pass) {
                const int first = chapter * 10000000 + 100;
                // The outcome screen the last pass ended on goes, as the
                // player's taps would take it away.
                GameUIComponent::Get()->ChatOverViewPanelClose();
                if (!CheckpointRestart::Run(CheckpointRestart::ToNode(first))) continue;
                StepUntil(session, [&] {
                    GameUIComponent* game = GameUIComponent::Get();
                    return game && game->interactable() && DataManager::Id() == first &&
                           !game->chatUIComponent->m_SaveChatDataList.empty();
                }, 60 * 30);
                // A chapter's first visit opens its prologue card over the
                // chat: tapped away as a player would.
                int taps = 0;
                StepUntil(session, [&] {
                    GameUIComponent* game = GameUIComponent::Get();
                    if (game->focused() && game->chatUIComponent->IsRunningOn()) return true;
                    if (++taps % 30 == 0) session.TapAt({540.0f, 960.0f});
                    return false;
                }, 60 * 10);
                for (int presses = 0; presses < 20; ++presses) {
                    GameUIComponent* game = GameUIComponent::Get();
                    orin::GameObject* skip = game->m_PlayPauseBtnRoot->Find("SkipBtn");
                    if (!skip || !session.TapObject(*skip)) break;
                    session.Step();  // the tap is taken in the next frame
                    int last = 0;
                    StepUntil(session, [&] {
                        if (DataManager::Id() != last) {
                            walked.insert(last = DataManager::Id());
                            ++run.visits;
                        }
                        return !StorySkip::Get().Skipping();
                    }, 60 * 120, &run);
                    ChatUIComponent* chat = GameUIComponent::Get()->chatUIComponent.Get();
                    if (!chat->WaitsForChoice()) break;  // an outcome ends the pass
                    orin::GameObject* option = OptionButton(pass);
                    if (!option || !session.TapObject(*option)) break;
                    StepUntil(session, [&] { return !chat->WaitsForChoice(); }, 60);
                }
            }
            chapterSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        wallSeconds += chapterSeconds;
        run.nodes = static_cast<int>(walked.size());

        total = run;
    }
    std::filesystem::remove_all(dir);
    state.counters["nodes"] = total.nodes;
    state.counters["node_visits"] = total.visits;
    state.counters["frames"] = static_cast<double>(total.frames);
    state.counters["fade_frames"] = static_cast<double>(total.fadeFrames);
    state.counters["animation_frames"] = static_cast<double>(total.animationFrames);
    state.counters["frames_per_plain_node"] =
        total.visits ? static_cast<double>(total.frames - total.fadeFrames - total.animationFrames) / total.visits : 0.0;
    state.counters["wall_ms"] = wallSeconds * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SkipSampleGame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
