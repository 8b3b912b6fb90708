// vela: the game in a window (default), in a terminal (--tui) or driven by a
// script headless (--script FILE); a replay record played back (--replay
// FILE); the last record exported (--export-replay OUT).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/vela/game_session.h"
#include "app/vela/replay_runner.h"
#include "app/vela/script_runner.h"
#include "app/vela/tui_front_end.h"
#include "app/vela/window_front_end.h"
#include "engine/audio/mixer_library.h"
#include "engine/core/world.h"
#include "engine/crypto/openssl_library.h"
#include "engine/platform/data_folders.h"
#include "engine/render/sdl_renderer.h"
#include "engine/text/font_library.h"
#include "game/core/game_config.h"
#include "game/replay/bug_report.h"
#include "game/replay/replay_recorder.h"
#include "game/replay/starting_state.h"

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

// The optimised program leaves without freeing the world once a front end
// is done: the game's saves are written by then (the storage layer writes
// straight to its files, nothing waits in a buffer), the record is ended and
// its files closed here, and the system takes the memory back at once where
// freeing the world's objects one by one takes longer than most of the quit.
// The debug build tears everything down, so the sanitizers still check it
// for leaks.
int Leave(vela::app::GameSession& session, int status) {
#if defined(VELA_LEAVE_WITHOUT_TEARDOWN)
    session.CloseRecord();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
#else
    (void)session;
    return status;
#endif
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
    vela::app::ReplayRunOptions replay;
    std::vector<std::string> shotAt;
    std::string exportReplay;
    cli.add_option("--replay", replay.file, "play a replay record back headless")->check(CLI::ExistingFile);
    cli.add_flag("--window", replay.window, "with --replay: watch it in a window");
    cli.add_option("--shot-at", shotAt, "with --replay: FRAME FILE.png, a screenshot after that frame")->expected(2);
    cli.add_option("--until-text", replay.untilText, "with --replay: stop at the first frame that shows the text");
    cli.add_option("--log-out", replay.logOut, "with --replay: write the chat log's lines to a file");
    cli.add_option("--export-replay", exportReplay, "write the newest replay record of the save folder to a file");
    std::string bugReport;
    cli.add_option("--bug-report", bugReport,
                   "write a problem report (the newest replay record, the save files, the recent error reports and the "
                   "version) to an archive file");
    CLI11_PARSE(cli, argc, argv);
    // Every front end seals its preferences while it boots: the crypto
    // library loads beside the start instead of before it.
    orin::crypto::PreloadOpenSsl();
    if (options.dataDir.empty()) options.dataDir = DefaultFolder("data", VELA_DEFAULT_DATA);
    if (options.resourcesDir.empty()) options.resourcesDir = DefaultFolder("resources", VELA_DEFAULT_RESOURCES);
    if (!bugReport.empty()) {
        const std::string saveDir = options.saveDir.empty() ? orin::platform::DataFolders::Resolve({}).saveDir()
                                                            : options.saveDir;
        const auto record = vela::replay::ReplayRecorder::ReadLatest(saveDir);
        const std::vector<std::string> reports =
            record ? vela::replay::BugReport::ReportsOfRecord(*record) : std::vector<std::string>{};
        // The game's settings name the support address.
        orin::World world;
        vela::GameConfig::Load(options.configFile.empty()
                                   ? std::filesystem::path(options.dataDir) / vela::GameConfig::FILE_NAME
                                   : std::filesystem::path(options.configFile));
        std::string error;
        const std::string version = vela::replay::BugReport::VersionLine(
            vela::replay::StartingState::ContentFingerprint(options.dataDir));
        if (!vela::replay::BugReport::Write(bugReport, saveDir, version, reports, error)) {
            std::cerr << "vela: " << error << '\n';
            return 1;
        }
        std::cout << "vela: the problem report is in " << bugReport << "; mail it to "
                  << vela::replay::BugReport::SupportAddress() << '\n';
        return 0;
    }
    if (!exportReplay.empty()) {
        const std::string saveDir = options.saveDir.empty()
                                        ? orin::platform::DataFolders::Resolve({}).saveDir()
                                        : options.saveDir;
        std::string name;
        const auto record = vela::replay::ReplayRecorder::ReadLatest(saveDir, &name);
        if (!record) {
            std::cerr << "vela: no replay record in " << saveDir << '\n';
            return 1;
        }
        std::ofstream out(exportReplay, std::ios::binary | std::ios::trunc);
        out.write(record->data(), static_cast<std::streamsize>(record->size()));
        if (!out) {
            std::cerr << "vela: cannot write " << exportReplay << '\n';
            return 1;
        }
        std::cout << "vela: " << name << " written to " << exportReplay << '\n';
        return 0;
    }
    if (!replay.file.empty()) {
        if (tui || !script.empty()) {
            std::cerr << "vela: --replay plays alone (no --tui, no --script)\n";
            return 2;
        }
        if (!shotAt.empty()) {
            char* end = nullptr;
            const unsigned long long frame = std::strtoull(shotAt[0].c_str(), &end, 10);
            if (shotAt[0].empty() || *end != '\0' || frame == 0) {
                std::cerr << "vela: --shot-at needs a frame number (from 1) and a file\n";
                return 2;
            }
            replay.shotAt = frame;
            replay.shotFile = shotAt[1];
        }
        return vela::app::ReplayRunner::Run(options, replay, std::cout, std::cerr);
    }
    if (replay.window || !shotAt.empty() || !replay.untilText.empty() || !replay.logOut.empty()) {
        std::cerr << "vela: --window, --shot-at, --until-text and --log-out go with --replay\n";
        return 2;
    }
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
        // Screenshots come from an off-screen target of the window's default
        // size, made at the first one: a script that takes none never opens SDL.
        std::unique_ptr<orin::render::SdlRenderer> renderer;
        session.SetDisplay(std::string("offscreen-") + orin::render::SdlRenderer::kOffscreenDriver, width, height);
        vela::app::ScriptRunner runner(
            session,
            [&renderer, width, height](std::string& why) -> orin::render::Renderer* {
                renderer = orin::render::SdlRenderer::CreateOffscreen({width, height}, why);
                if (!renderer) why = "no off-screen target (" + why + ")";
                return renderer.get();
            },
            std::cout);
        const auto result = runner.Run(in, script);
        return Leave(session, static_cast<int>(result));
    }
    if (tui) {
        session.SetDisplay("terminal", width, height);
        vela::app::TuiFrontEnd front(session, STDIN_FILENO, std::cout);
        return Leave(session, front.Run());
    }
    vela::app::WindowFrontEnd front(session);
    orin::render::WindowOptions w;
    w.width = width;
    w.height = height;
    if (!front.Open(w, error)) {
        std::cerr << "vela: cannot open a window (" << error << "); try --tui\n";
        return 1;
    }
    session.SetDisplay("window-" + front.renderer()->driverName(), w.width, w.height);
    return front.Run();
}
