// vela: the game in a window (default), in a terminal (--tui) or driven by a
// script headless (--script FILE).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/vela/game_session.h"
#include "app/vela/script_runner.h"
#include "app/vela/tui_front_end.h"
#include "app/vela/window_front_end.h"
#include "engine/audio/mixer_library.h"
#include "engine/platform/data_folders.h"
#include "engine/render/sdl_renderer.h"
#include "engine/text/font_library.h"

namespace {

// Beside the program first (an installed game), else the tree it was built from.
std::string DefaultFolder(const char* besideName, const char* builtIn) {
    const std::string exe = orin::platform::DataFolders::ExecutableDir();
    std::error_code ec;
    if (!exe.empty() && std::filesystem::is_directory(std::filesystem::path(exe) / besideName, ec)) {
        return (std::filesystem::path(exe) / besideName).string();
    }
    return builtIn;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Vela, a chat-style interactive story game"};
    vela::app::AppOptions options;
    bool tui = false;
    std::string script;
    float speed = 0.0f;
    int width = 540;
    int height = 960;
    cli.add_flag("--tui", tui, "play in the terminal");
    cli.add_flag("--test-bench", options.testBench, "open the developers' test bench of popups, notices and fades");
    cli.add_option("--script", script, "run a script of commands headless")->check(CLI::ExistingFile);
    cli.add_option("--data", options.dataDir, "folder of the content tables");
    cli.add_option("--resources", options.resourcesDir, "folder of the templates, images and sounds");
    cli.add_option("--save-dir", options.saveDir, "folder for saves and preferences");
    cli.add_option("--config", options.configFile, "the game's settings file (default: vela.json in the data folder)");
    cli.add_option("--lang", options.lang, "language code of the device (en, ko_KR, ...)");
    auto* speedOption = cli.add_option("--speed", speed, "chat speed")->check(CLI::Range(0.05f, 100.0f));
    cli.add_option("--width", width, "window width")->check(CLI::Range(160, 8192));
    cli.add_option("--height", height, "window height")->check(CLI::Range(160, 8192));
    CLI11_PARSE(cli, argc, argv);
    if (tui && !script.empty()) {
        std::cerr << "vela: --tui and --script exclude each other\n";
        return 2;
    }
    if (!tui && script.empty()) {
        // A window nobody can see would play unseen: say so and play here.
        std::string why;
        if (!orin::render::SdlRenderer::DisplayAvailable(why)) {
            std::cout << "vela: no display found (" << why << "); playing in the terminal\n";
            tui = true;
        }
    }
    if (speedOption->count() > 0) options.speed = speed;
    if (options.dataDir.empty()) options.dataDir = DefaultFolder("data", VELA_DEFAULT_DATA);
    if (options.resourcesDir.empty()) options.resourcesDir = DefaultFolder("resources", VELA_DEFAULT_RESOURCES);
    const bool window = !tui && script.empty();
    options.sound = window;
    // The mixer's libraries and the system's font configuration load while
    // the game reads its templates and tables. Without a window, the fonts'
    // configuration loads when a text is first laid out (a screenshot).
    if (window) {
        orin::audio::PreloadMixerLibrary();
        orin::text::FontLibrary::PreloadConfiguration();
    }

    vela::app::GameSession session(options);
    std::string error;
    if (!session.Boot(error)) {
        std::cerr << "vela: " << error << '\n';
        return 1;
    }

    if (!script.empty()) {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "vela: cannot read " << script << '\n';
            return 2;
        }
        // Screenshots come from an off-screen target of the window's default size.
        auto renderer = orin::render::SdlRenderer::CreateOffscreen({width, height}, error);
        if (!renderer) std::cerr << "vela: no off-screen target (" << error << "); shot will fail\n";
        vela::app::ScriptRunner runner(session, renderer.get(), std::cout);
        const auto result = runner.Run(in, script);
        return static_cast<int>(result);
    }
    if (tui) {
        vela::app::TuiFrontEnd front(session, STDIN_FILENO, std::cout);
        return front.Run();
    }
    vela::app::WindowFrontEnd front(session);
    orin::render::WindowOptions w;
    w.width = width;
    w.height = height;
    if (!front.Open(w, error)) {
        std::cerr << "vela: cannot open a window (" << error << "); try --tui\n";
        return 1;
    }
    return front.Run();
}
