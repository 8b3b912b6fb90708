/*
 * Plays a replay record back through a GameSession and tells by its exit status how that went. The
 * record is parsed and checked against the data folder's content before a save folder is chosen
 * and the session boots. For each frame the player supplies the time step and hands recorded
 * scrolls, skip keys and screen sizes to the session, which then advances headless or in a watched
 * window. A screenshot or a searched text can end the run early; a run that reaches the record's
 * end is compared with the state stored there.
 */
#include "app/vela/replay_runner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "app/vela/game_session.h"
#include "app/vela/ui_snapshot.h"
#include "app/vela/window_front_end.h"
#include "engine/render/sdl_renderer.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_player.h"
#include "game/replay/starting_state.h"

namespace vela::app {
namespace {

namespace fs = std::filesystem;

// The log is searched as well as the screen, so a chat row that has already scrolled away still
// counts. In the log the text may be any part of a row, with case respected.
bool ShowsText(GameSession& session, const std::string& text) {
    if (UiSnapshot(session.world()).HasText(text)) return true;
    for (const std::string& l : session.ChatLines()) {
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

// A save folder of the replay's own, so it never writes over a player's saves.
bool PrepareSaveDir(AppOptions& options, std::ostream& err) {
    std::error_code ec;
    if (options.saveDir.empty()) {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and
        // pattern then holds the real path. Nothing here removes the folder after the run.
        std::string pattern = (fs::temp_directory_path(ec) / "vela-replay-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            err << "vela: cannot make a save folder for the replay\n";
            return false;
        }
        options.saveDir = pattern;
        return true;
    }
    // A folder that does not exist yet is accepted; Boot makes it.
    if (fs::exists(options.saveDir, ec) && !fs::is_empty(options.saveDir, ec)) {
        err << "vela: the replay's save folder " << options.saveDir
            << " is not empty (a replay starts from the record's own save files)\n";
        return false;
    }
    return true;
}

}  // namespace

// Returns 0 for a replay that matched or was stopped on request, 1 when it differed, could not go
// on or never showed the text, 2 when something needed could not be read, made or opened, and 3
// when the record does not fit this game's content.
int ReplayRunner::Run(AppOptions options, const ReplayRunOptions& run, std::ostream& out, std::ostream& err) {
    std::ifstream in(run.file, std::ios::binary);
    if (!in) {
        err << "vela: cannot read " << run.file << '\n';
        return 2;
    }
    // The extra parentheses keep this from being parsed as a function declaration. The file is
    // opened in binary, so the byte offset of a parse error matches the file.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    replay::ParseResult parsed = replay::ReplayFormat::Parse(bytes);
    if (!parsed.record) {
        err << "vela: " << run.file << ": at byte " << parsed.offset << ": " << parsed.error << '\n';
        return 2;
    }
    // Checked before the save folder is prepared, so a refused record leaves no temporary folder
    // behind.
    const std::string mismatch =
        replay::ReplayPlayer::Mismatch(parsed.record->header, replay::StartingState::ContentFingerprint(options.dataDir));
    if (!mismatch.empty()) {
        err << "vela: " << run.file << ": " << mismatch << "; it is not replayed\n";
        return 3;
    }
    if (!PrepareSaveDir(options, err)) return 2;

    const replay::ReplayHeader& header = parsed.record->header;
    // The record's language and speed replace whatever the command line gave, since either could
    // change how the game runs.
    options.lang = header.deviceLang;
    options.speed = header.speed;
    // Without a recorder, the Note calls in the session's scroll, key and size methods are skipped
    // during playback.
    options.record = false;
    options.sound = run.window;
    // Declared before the session, which keeps only a raw pointer to it: locals are destroyed in
    // reverse order, so the player outlives the session.
    replay::ReplayPlayer player(std::move(*parsed.record));
    GameSession session(options);
    // Must precede Boot, which looks at the player to choose between restoring the recorded start
    // and beginning a new record.
    session.SetReplay(&player);
    std::string error;
    if (!session.Boot(error)) {
        err << "vela: " << error << '\n';
        return 2;
    }
    out << "replaying " << run.file << " (" << player.lastFrame() << " frames, recorded on " << header.renderer << ' '
        << header.width << 'x' << header.height << ") in " << options.saveDir << '\n';

    // A size that is not positive falls back to the default window size of the command line.
    const int width = header.width > 0 ? header.width : 540;
    const int height = header.height > 0 ? header.height : 960;
    std::unique_ptr<WindowFrontEnd> window;
    std::unique_ptr<orin::render::SdlRenderer> offscreen;
    orin::render::Renderer* renderer = nullptr;
    if (run.window) {
        window = std::make_unique<WindowFrontEnd>(session);
        orin::render::WindowOptions w;
        w.width = width;
        w.height = height;
        if (!window->Open(w, error)) {
            err << "vela: cannot open a window (" << error << ")\n";
            return 2;
        }
        renderer = window->renderer();
    } else if (run.shotAt) {
        // Made only for a screenshot; a headless replay without one creates no renderer.
        offscreen = orin::render::SdlRenderer::CreateOffscreen({width, height}, error);
        if (!offscreen) {
            err << "vela: no off-screen target for the screenshot (" << error << ")\n";
            return 2;
        }
        renderer = offscreen.get();
    }

    // The game's screen size as recorded; a watching window is sized to it.
    int screenWidth = width, screenHeight = height;
    // Passes recorded actions to the same session methods a front end calls. Kinds not listed here
    // are ignored by this function.
    const auto act = [&](const replay::ReplayEvent& e) {
        using Kind = replay::ReplayEvent::Kind;
        if (e.kind == Kind::ScrollAt) {
            session.ScrollAt(e.input.pointer.position, e.delta);
        } else if (e.kind == Kind::SkipKey) {
            // For this kind, the event's pages flag carries whether the key is held.
            session.SetSkipKey(e.pages);
        } else if (e.kind == Kind::ScreenSize) {
            screenWidth = e.width;
            screenHeight = e.height;
            // The window is resized before the game is told its new screen size.
            if (window) window->ShowRecordedSize(e.width, e.height);
            session.SetScreenSize(e.width, e.height);
        } else if (e.kind == Kind::ScrollChat) {
            session.ScrollChat(e.delta, e.pages);
        }
    };
    bool stopped = false;
    double dt = 0.0;
    // BeforeFrame fills dt and delivers the frame's actions before the frame runs; its false ends
    // the playback.
    while (player.BeforeFrame(dt, act)) {
        if (window) {
            window->WatchFrame(dt);
            if (window->closeAsked()) {
                out << "the window was closed at frame " << session.world().time().frameCount << '\n';
                // Closing the window is not a failure, but it skips the log file and the
                // comparison below.
                return 0;
            }
        } else {
            session.Step(dt);
        }
        // Read after the step, so it is the number of the frame just played, the one --shot-at
        // counts.
        const std::uint64_t frame = session.world().time().frameCount;
        if (run.shotAt && *run.shotAt == frame) {
            const orin::render::PixelSize target{screenWidth, screenHeight};
            // If the recorded window went from 540x960 to 1080x1920 before this frame, the target
            // made at the start has the wrong size and is replaced.
            if (offscreen && offscreen->outputSize() != target) {
                // The recorded window had been resized by then: a target of its size.
                offscreen = orin::render::SdlRenderer::CreateOffscreen(target, error);
                if (!offscreen) {
                    err << "vela: no off-screen target for the screenshot (" << error << ")\n";
                    return 2;
                }
                // The assignment above freed the old target, so the plain pointer has to follow.
                renderer = offscreen.get();
            }
            if (!renderer->SaveScreenshot(session.world(), run.shotFile, error)) {
                err << "vela: the screenshot at frame " << frame << " failed: " << error << '\n';
                return 2;
            }
            out << "frame " << frame << ": screenshot " << run.shotFile << '\n';
            // With a text to look for as well, the run goes on after the screenshot. If the text
            // shows first, the run ends there and no screenshot is taken.
            if (run.untilText.empty()) {
                stopped = true;
                break;
            }
        }
        if (!run.untilText.empty() && ShowsText(session, run.untilText)) {
            out << "frame " << frame << ": \"" << run.untilText << "\" shows\n";
            stopped = true;
            break;
        }
    }
    // Written before the outcome is judged, so a replay that failed or stopped early still leaves
    // its log.
    if (!run.logOut.empty()) {
        std::ofstream log(run.logOut, std::ios::binary | std::ios::trunc);
        for (const std::string& line : session.ChatLines()) log << line << '\n';
    }
    for (const std::string& p : player.problems()) out << "not as recorded: " << p << '\n';
    // Tested before stopped, so a replay that cannot go on returns 1 even if a stop was reached.
    if (!player.stopReason().empty()) {
        out << "the replay cannot go on: " << player.stopReason() << '\n';
        return 1;
    }
    // An early stop has no recorded end state to compare with, so problems are printed above but
    // do not change the status.
    if (stopped) return 0;
    if (run.shotAt && *run.shotAt > session.world().time().frameCount) {
        err << "vela: the record ends at frame " << session.world().time().frameCount << ", before frame " << *run.shotAt
            << '\n';
        return 2;
    }
    if (!run.untilText.empty()) {
        out << "\"" << run.untilText << "\" never shows in the " << session.world().time().frameCount << " frames\n";
        return 1;
    }
    // A record cut at its limit or lacking an end can be judged only by the problems met along the
    // way.
    if (player.cutShort()) {
        out << "the record was cut at its size limit: replayed to frame " << session.world().time().frameCount << '\n';
        return player.problems().empty() ? 0 : 1;
    }
    const auto& end = player.record().end;
    if (!end) {
        out << "the record stops at frame " << session.world().time().frameCount
            << " without an end (the game did not quit); replayed that far\n";
        return player.problems().empty() ? 0 : 1;
    }
    // Computed by the same method that supplied the recorder's end state, so the two can be
    // compared directly.
    const replay::ReplayEnd now = session.EndState();
    bool same = now.chatLogHash == end->chatLogHash && now.frame == end->frame;
    if (now.chatLogHash != end->chatLogHash) out << "the chat log differs from the recorded one\n";
    for (const auto& [name, sha] : end->saves) {
        // Files are matched by name, so their order in the two lists does not matter.
        auto it = std::find_if(now.saves.begin(), now.saves.end(), [&](const auto& s) { return s.first == name; });
        if (it == now.saves.end() || it->second != sha) {
            out << "the save file " << name << " differs from the recorded one\n";
            same = false;
        }
    }
    // The loop above looks only for recorded names. If the record has a and b and the folder now
    // holds a, b and c, the loop finds nothing wrong and the count, 3 against 2, shows the extra
    // file.
    if (now.saves.size() != end->saves.size()) {
        out << "the save folder holds other files than the recorded one\n";
        same = false;
    }
    // Equal end states are not enough: a problem met along the way still makes the status 1.
    if (same && player.problems().empty()) {
        out << "the replay ends as recorded at frame " << now.frame << ": the same chat log ("
            << session.ChatLines().size() << " rows) and the same " << now.saves.size() << " save files\n";
        return 0;
    }
    return 1;
}

}  // namespace vela::app
