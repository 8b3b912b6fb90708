// Cold start to a tappable title, headless, on the sample game's data: a
// fresh world and an empty save folder each iteration, the real resources
// and tables, a silent sound library. The goal is at most 50 ms without the
// waits the boot prescribes (the table loader's grace second, the frame the
// audio step waits): BM_ColdStartToTitle steps frames long enough that each
// wait ends within one frame, so its time is the boot's work plus a handful
// of frames. BM_ColdStartToTitle60Hz steps 60 Hz frames through the waits as
// a device would, for the cost of the idle frames on top.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/world.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/platform.h"
#include "engine/resources/resources.h"
#include "game/boot/app_main.h"
#include "game/boot/game_startup.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/root_ui_component.h"

namespace {

namespace fs = std::filesystem;

const std::string kResources = std::string(VELA_SOURCE_DIR) + "/assets/resources";
const std::string kData = std::string(VELA_BINARY_DIR) + "/data";

bool TitleTappable() {
    vela::AppMain* app = vela::AppMain::Ins();
    vela::RootUIComponent* root = app ? app->rootUIComponent() : nullptr;
    vela::LoadingUIComponent* title = root ? root->GetLoadingUIComponent() : nullptr;
    return title && title->interactable();
}

// A fresh world made current on the sample game's folders, as the game's
// start configures it, with its error reports dropped.
void Configure(orin::World& world, const fs::path& saveDir) {
    world.SetErrorSink([](std::string_view) {});
    world.MakeCurrent();
    orin::platform::FolderOptions folders;
    folders.saveDir = saveDir.string();
    folders.dataDir = kData;
    folders.resourcesDir = kResources;
    vela::GameStartup::Configure(world, orin::platform::DataFolders::Resolve(folders));
}

// One boot; answers the frames it took, or -1 when the title never became tappable.
int Boot(const fs::path& saveDir, double frame) {
    orin::World world;
    Configure(world, saveDir);
    orin::platform::Platform::Current().SetEnvironment([](const char* name) -> const char* {
        return std::string_view(name) == "LANG" ? "en_US.UTF-8" : nullptr;
    });
    orin::audio::SoundLibrary::Install(world, std::make_unique<orin::audio::NullAudioBackend>(), kResources);
    vela::GameStartup::LoadMainScene();
    const int maxFrames = static_cast<int>(30.0 / frame);
    for (int n = 0; n < maxFrames; ++n) {
        if (TitleTappable()) return n;
        world.Step(frame);
    }
    return -1;
}

void RunBoot(benchmark::State& state, double frame) {
    const fs::path saveDir = fs::temp_directory_path() / ("vela_boot_bench_" + std::to_string(::getpid()));
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(saveDir);
        fs::create_directories(saveDir);
        state.ResumeTiming();
        frames = Boot(saveDir, frame);
        if (frames < 0) {
            state.SkipWithError("the title never became tappable");
            break;
        }
    }
    fs::remove_all(saveDir);
    state.counters["frames"] = frames;
}

void BM_ColdStartToTitle(benchmark::State& state) { RunBoot(state, 1.0); }
void BM_ColdStartToTitle60Hz(benchmark::State& state) { RunBoot(state, 1.0 / 60.0); }

// Every template of the sample game read and checked in a fresh world (the
// JSON read, the check of each field on prototypes, the nested templates and
// atlases they name), without building a scene: the share of the start-up
// that grows with the content.
void BM_LoadSamplePrefabs(benchmark::State& state) {
    const fs::path saveDir = fs::temp_directory_path() / ("vela_prefab_bench_" + std::to_string(::getpid()));
    fs::create_directories(saveDir);
    std::size_t count = 0;
    for (auto _ : state) {
        orin::World world;
        Configure(world, saveDir);
        count = orin::Resources::Of(world).LoadAll<orin::Template>("Prefabs").size();
        if (count == 0) {
            state.SkipWithError("no template loaded");
            break;
        }
    }
    fs::remove_all(saveDir);
    state.counters["templates"] = static_cast<double>(count);
}

BENCHMARK(BM_ColdStartToTitle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadSamplePrefabs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ColdStartToTitle60Hz)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
