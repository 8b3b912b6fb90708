// The game's resident memory in a real window: the window front end on SDL's
// dummy video driver (a software renderer drawing into the window's own
// surface, as on a machine without a GPU) with the sound on, started on the
// sample game with an empty save folder, played from the title into the
// first chapter by key presses as a player would (space starts the game and
// taps the chat), a frame at a time at 60 Hz. Its own executable, so nothing
// else has touched the process's memory. Reported in MB (10^6 bytes):
//   title_MB    resident when the title can be tapped;
//   playing_MB  resident after a minute of play in the chat;
//   peak_MB     the most the process ever held resident (VmHWM).
// The goal while playing is at most 120 MB.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/vela/game_session.h"
#include "app/vela/ui_snapshot.h"
#include "app/vela/window_front_end.h"
#include "engine/audio/mixer_library.h"

namespace {

namespace fs = std::filesystem;

// A line of /proc/self/status in MB (it gives kB).
double StatusMB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) * 1024.0 / 1e6;
    }
    return 0.0;
}

void Press(std::uint32_t windowId, SDL_Keycode key) {
    for (const Uint32 type : {static_cast<Uint32>(SDL_KEYDOWN), static_cast<Uint32>(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.windowID = windowId;
        SDL_PushEvent(&e);
    }
}

void BM_WindowMemoryWhilePlaying(benchmark::State& state) {
    // The dummy drivers unless the caller chose others.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path saveDir = fs::temp_directory_path() / ("vela_window_bench_" + std::to_string(::getpid()));
    // As the program does for its window: the mixer opens while the game boots.
    orin::audio::PreloadMixerLibrary();
    for (auto _ : state) {
        fs::remove_all(saveDir);
        fs::create_directories(saveDir);
        vela::app::AppOptions options;
        options.dataDir = std::string(VELA_BINARY_DIR) + "/data";
        options.resourcesDir = std::string(VELA_SOURCE_DIR) + "/assets/resources";
        options.saveDir = saveDir.string();
        options.lang = "en_US.UTF-8";
        options.sound = true;
        vela::app::GameSession session(options, [](std::string_view) {});
        std::string error;
        if (!session.Boot(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        vela::app::WindowFrontEnd front(session);
        orin::render::WindowOptions window;
        window.hidden = true;
        window.vsync = false;
        if (!front.Open(window, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        const std::uint32_t id = front.renderer()->windowId();
        auto shows = [&](std::string_view text) { return vela::app::UiSnapshot(session.world()).HasText(text); };
        int frames = 0;
        while (!shows("Tap to continue") && frames < 60 * 30) {
            front.Frame(vela::app::GameSession::kFrame);
            ++frames;
        }
        if (!shows("Tap to continue")) {
            state.SkipWithError("the title never showed");
            break;
        }
        state.counters["title_MB"] = StatusMB("VmRSS:");
        // A minute of play: space starts the game, then taps the chat twice
        // a second.
        for (int n = 0; n < 60 * 60; ++n) {
            if (n % 30 == 0) Press(id, SDLK_SPACE);
            front.Frame(vela::app::GameSession::kFrame);
        }
        state.counters["playing_MB"] = StatusMB("VmRSS:");
        state.counters["chat_lines"] = static_cast<double>(session.ChatLines().size());
    }
    state.counters["peak_MB"] = StatusMB("VmHWM:");
    fs::remove_all(saveDir);
}
BENCHMARK(BM_WindowMemoryWhilePlaying)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
