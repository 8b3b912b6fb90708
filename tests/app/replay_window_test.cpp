// A session played in the window (SDL's dummy video and audio drivers: the
// real window code, the real audio thread) with a resize, a focus loss and
// a click after the resize, then replayed by the vela program in a window
// and headless: both end with the recorded chat log and save files, and the
// window replay's screenshot at a frame after the resize is the live one.

#include <SDL.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/vela/ui_snapshot.h"
#include "app/vela/window_front_end.h"
#include "app_fixture.h"
#include "shell_run.h"
#include "engine/ui/rect_transform.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_recorder.h"

namespace vela::app::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveFiles[] = {"AutoSavedGameData.bytes", "CollectableItemData.bytes"};
constexpr int kWidth = 270;
constexpr int kHeight = 480;
constexpr int kResizedWidth = 360;
constexpr int kResizedHeight = 560;

std::string Vela(const std::string& args) {
    return std::string("'") + VELA_EXE + "' --data '" + SampleData() + "' --resources '" + Resources() + "' " + args;
}

// The width and height a PNG file's header gives.
std::pair<int, int> PngSize(const std::string& png) {
    if (png.size() < 24) return {0, 0};
    auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    return {static_cast<int>(word(16)), static_cast<int>(word(20))};
}

// What the screen shows, for a failure's message.
std::string Screen(GameSession& session) {
    const UiSnapshot snap(session.world());
    std::string out = "texts:";
    for (const std::string& t : snap.panelTexts()) out += " [" + t + "]";
    out += "\nbuttons:";
    for (const PressableButton& b : snap.buttons()) out += " [" + b.label + "]";
    out += "\nchat:\n";
    for (const std::string& l : session.ChatLines()) out += "  " + l + "\n";
    return out;
}

struct LiveWindow {
    std::string record;
    std::uint64_t shotFrame = 0;
    std::string shot;
    std::map<std::string, std::string> saves;
    std::vector<std::string> chat;
};

// The session as a player has it in the window, events through SDL's queue.
class WindowPlay {
public:
    WindowPlay(const fs::path& saveDir) : m_session(Options(saveDir), [](std::string_view) {}), m_front(m_session) {}

    bool Open(std::string& error) {
        if (!m_session.Boot(error)) return false;
        orin::render::WindowOptions w;
        w.vsync = false;
        // Small: every frame is drawn in software.
        w.width = kWidth;
        w.height = kHeight;
        if (!m_front.Open(w, error)) return false;
        m_session.SetDisplay("window-" + m_front.renderer()->driverName(), w.width, w.height);
        return true;
    }

    bool FramesUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (done()) return true;
            m_front.Frame(GameSession::kFrame);
        }
        return done();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) m_front.Frame(GameSession::kFrame);
    }
    bool Shows(std::string_view text) { return UiSnapshot(m_session.world()).HasText(text); }

    void Push(SDL_Event e) { SDL_PushEvent(&e); }
    void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = m_front.renderer()->windowId();
        Push(e);
    }
    void Key(SDL_Keycode key) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = key;
            e.key.windowID = m_front.renderer()->windowId();
            Push(e);
        }
        Frames(1);
    }
    // A click of the mouse on the middle of the pressable button that shows
    // `text`, at the window point the letterboxed canvas puts it.
    bool Click(std::string_view text) {
        const UiSnapshot snap(m_session.world());
        const PressableButton* b = snap.FindButton(text);
        if (!b) return false;
        ClickAt(UiSnapshot::Middle(*b->object));
        return true;
    }
    bool ClickPath(std::string_view path) {
        const orin::GameObject* o = UiSnapshot::FindPath(m_session.world(), path);
        if (!o) return false;
        ClickAt(UiSnapshot::Middle(*o));
        return true;
    }
    void ClickAt(orin::Vec2 canvasPoint) {
        const orin::Vec2 at = m_front.renderer()->viewport().CanvasToTarget(canvasPoint);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(at.x);
            e.button.y = static_cast<int>(at.y);
            e.button.windowID = m_front.renderer()->windowId();
            Push(e);
        }
        Frames(1);
    }

    GameSession& session() { return m_session; }
    WindowFrontEnd& front() { return m_front; }

private:
    static AppOptions Options(const fs::path& saveDir) {
        AppOptions o = SampleOptions(saveDir);
        o.sound = true;  // the window's own: the real audio device and its thread
        return o;
    }

    GameSession m_session;
    WindowFrontEnd m_front;
};

LiveWindow PlayInTheWindow(const fs::path& saveDir, const fs::path& shotFile) {
    LiveWindow live;
    WindowPlay play(saveDir);
    std::string error;
    EXPECT_TRUE(play.Open(error)) << error;
    if (!error.empty()) return live;
    EXPECT_TRUE(play.FramesUntil([&] { return play.Shows("Tap to continue"); }, 20));
    play.Frames(1);
    play.Key(SDLK_SPACE);
    EXPECT_TRUE(play.FramesUntil([&] { return play.Shows("The Last Ferry"); }, 20));
    // The player makes the window taller and wider: the canvas moves within it.
    SDL_SetWindowSize(play.front().renderer()->window(), kResizedWidth, kResizedHeight);
    play.Frames(20);
    const auto size = play.front().renderer()->outputSize();
    EXPECT_EQ(size.width, kResizedWidth);
    EXPECT_EQ(size.height, kResizedHeight);
    live.shotFrame = play.session().world().time().frameCount;
    EXPECT_TRUE(play.front().renderer()->SaveScreenshot(play.session().world(), shotFile, error)) << error;
    live.shot = ReadBytes(shotFile);
    // Away to another window and back: the game pauses; its play button,
    // clicked in the resized window, goes on.
    play.Window(SDL_WINDOWEVENT_FOCUS_LOST);
    play.Frames(10);
    play.Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    play.Frames(2);
    EXPECT_TRUE(play.ClickPath("GameUI/PlayPauseRoot/PlayBtn"));
    // Space taps the chat on to its first choice, which the mouse picks.
    int frames = 0;
    EXPECT_TRUE(play.FramesUntil(
        [&] {
            if (++frames % 20 == 0) play.Key(SDLK_SPACE);
            return play.Shows("Did he say anything to you?");
        },
        60))
        << Screen(play.session());
    play.Frames(5);
    EXPECT_TRUE(play.Click("Did he say anything to you?"));
    EXPECT_TRUE(play.FramesUntil([&] { return play.Shows("finishing something old"); }, 20)) << Screen(play.session());
    // Closing the window is the game's quit.
    play.Window(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(play.FramesUntil([&] { return play.session().quit(); }, 2));
    live.chat = play.session().ChatLines();
    for (const char* name : kSaveFiles) live.saves[name] = ReadBytes(saveDir / name);
    live.record = replay::ReplayRecorder::ReadLatest(saveDir).value_or("");
    return live;
}

TEST(WindowReplay, AResizedWindowSessionReplaysInAWindowAndHeadlessToTheSameEnd) {
    TempDir dir("window_replay");
    const LiveWindow live = PlayInTheWindow(dir.path / "live", dir.path / "live.png");
    ASSERT_FALSE(live.record.empty());
    ASSERT_FALSE(live.shot.empty());

    // The record holds the window's sizes and the focus loss.
    const replay::ParseResult parsed = replay::ReplayFormat::Parse(live.record);
    ASSERT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    std::vector<std::pair<int, int>> sizes;
    bool focusLost = false;
    for (const replay::ReplayEvent& e : parsed.record->events) {
        if (e.kind == replay::ReplayEvent::Kind::ScreenSize) sizes.emplace_back(e.width, e.height);
        if (e.kind == replay::ReplayEvent::Kind::Input && e.input.kind == orin::Input::Queued::Kind::App &&
            e.input.app.kind == orin::AppEvent::Kind::Focus && !e.input.app.value) {
            focusLost = true;
        }
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{kWidth, kHeight}, {kResizedWidth, kResizedHeight}}));
    EXPECT_TRUE(focusLost);
    ASSERT_TRUE(parsed.record->end);
    const fs::path file = dir.path / "window.replay";
    std::ofstream(file, std::ios::binary) << live.record;

    const struct {
        const char* what;
        const char* args;
    } runs[] = {{"window", "--window"}, {"headless", ""}};
    for (const auto& run : runs) {
        const fs::path saves = dir.path / run.what;
        const Ran r = Shell(Vela("--replay '" + file.string() + "' " + run.args + " --save-dir '" + saves.string() + "'"));
        EXPECT_EQ(r.status, 0) << run.what << ": " << r.out;
        EXPECT_NE(r.out.find("the replay ends as recorded"), std::string::npos) << run.what << ": " << r.out;
        for (const char* name : kSaveFiles) EXPECT_EQ(ReadBytes(saves / name), live.saves.at(name)) << run.what << ": " << name;
    }

    // The window replay draws the frame after the resize as the live window did.
    const fs::path shot = dir.path / "replayed.png";
    const std::string at = std::to_string(live.shotFrame);
    const Ran window = Shell(Vela("--replay '" + file.string() + "' --window --shot-at " + at + " '" + shot.string() + "'"));
    EXPECT_EQ(window.status, 0) << window.out;
    EXPECT_EQ(PngSize(live.shot), std::make_pair(kResizedWidth, kResizedHeight));
    EXPECT_EQ(ReadBytes(shot), live.shot) << "the window replay's screenshot at frame " << at;
    // Headless, the screenshot is drawn on a target of the recorded window's
    // size at that frame; the dummy driver's window draws with SDL's software
    // renderer too, so the pixels are the same.
    const fs::path offscreen = dir.path / "offscreen.png";
    const Ran headless = Shell(Vela("--replay '" + file.string() + "' --shot-at " + at + " '" + offscreen.string() + "'"));
    EXPECT_EQ(headless.status, 0) << headless.out;
    EXPECT_EQ(parsed.record->header.renderer, "window-software");
    EXPECT_EQ(PngSize(ReadBytes(offscreen)), std::make_pair(kResizedWidth, kResizedHeight));
    EXPECT_EQ(ReadBytes(offscreen), live.shot) << "the headless replay's screenshot at frame " << at;
}

}  // namespace
}  // namespace vela::app::test
