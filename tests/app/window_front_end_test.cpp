// The window front end on SDL's dummy video driver: the window's events as
// the game's input, frames stepped by the test.

#include <SDL.h>

#include "app/vela/ui_snapshot.h"
#include "app/vela/window_front_end.h"
#include "game/boot/app_configuration.h"
#include "app_fixture.h"

namespace vela::app::test {
namespace {

class WindowTest : public ::testing::Test {
protected:
    TempDir dir{"window"};
    GameSession session{SampleOptions(dir.path / "save"), [](std::string_view) {}};
    std::unique_ptr<WindowFrontEnd> front;
    std::uint32_t windowId = 0;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Boot(error)) << error;
        front = std::make_unique<WindowFrontEnd>(session);
        orin::render::WindowOptions w;
        w.hidden = true;
        w.vsync = false;
        // Wider than the portrait canvas: the game is letterboxed in the middle.
        w.width = 900;
        w.height = 960;
        ASSERT_TRUE(front->Open(w, error)) << error;
        windowId = front->renderer()->windowId();
    }

    bool FramesUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (done()) return true;
            front->Frame(GameSession::kFrame);
        }
        return done();
    }
    bool Shows(std::string_view text) { return UiSnapshot(session.world()).HasText(text); }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = windowId;
        SDL_PushEvent(&e);
    }
    void Key(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.windowID = windowId;
        SDL_PushEvent(&e);
    }
    void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = windowId;
        SDL_PushEvent(&e);
    }
};

TEST_F(WindowTest, MouseKeysFocusAndCloseReachTheGame) {
    ASSERT_TRUE(FramesUntil([&] { return Shows("Tap to continue"); }, 20));
    front->Frame(GameSession::kFrame);
    // The canvas sits between bars; the window's middle is the canvas's middle.
    EXPECT_EQ(front->renderer()->WindowToCanvas({450.0f, 480.0f}).x, 540.0f);
    Mouse(SDL_MOUSEBUTTONDOWN, 450, 480);
    Mouse(SDL_MOUSEBUTTONUP, 450, 480);
    ASSERT_TRUE(FramesUntil([&] { return Shows("The Last Ferry"); }, 20)) << "the click did not start the game";

    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    front->Frame(GameSession::kFrame);
    EXPECT_FALSE(session.world().input().HasFocus());
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    front->Frame(GameSession::kFrame);
    EXPECT_TRUE(session.world().input().HasFocus());

    for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_BACKSPACE}) {
        Key(SDL_KEYDOWN, back);
        front->Frame(GameSession::kFrame);
        Key(SDL_KEYUP, back);
        ASSERT_TRUE(FramesUntil([&] { return Shows("Quit the game?"); }, 3)) << "key " << back;
        // The question's No closes it again.
        const UiSnapshot snap(session.world());
        const PressableButton* no = snap.FindButton("No");
        ASSERT_NE(no, nullptr);
        session.TapObject(*no->object);
        ASSERT_TRUE(FramesUntil([&] { return !Shows("Quit the game?"); }, 3)) << "key " << back;
    }

    Window(SDL_WINDOWEVENT_CLOSE);
    ASSERT_TRUE(FramesUntil([&] { return session.quit(); }, 1));
    EXPECT_FALSE(std::filesystem::is_empty(dir.path / "save"));
}

TEST_F(WindowTest, TheGamesDisplaySettingsPaceTheFramesAndKeepTheScreenLit) {
    // The booted game asks for 60 frames a second and a screen that never sleeps.
    SDL_EnableScreenSaver();
    front->ApplyDisplaySettings();
    EXPECT_EQ(front->framePeriod(), std::chrono::microseconds(16666));
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);

    session.world().MakeCurrent();
    DisplaySettings& display = DisplaySettings::Get();
    const struct {
        int rate;
        int sleep;
        long long periodUs;
        SDL_bool saver;
    } cases[] = {
        {30, DisplaySettings::kNeverSleep, 33333, SDL_FALSE},
        {-1, DisplaySettings::kSystemSetting, 16666, SDL_TRUE},  // the platform's default rate
        {1000, DisplaySettings::kSystemSetting, 4166, SDL_TRUE},  // capped at 240
        {60, DisplaySettings::kNeverSleep, 16666, SDL_FALSE},
    };
    for (const auto& c : cases) {
        display.targetFrameRate = c.rate;
        display.sleepTimeout = c.sleep;
        front->Frame(GameSession::kFrame);
        front->ApplyDisplaySettings();
        EXPECT_EQ(front->framePeriod().count(), c.periodUs) << c.rate;
        EXPECT_EQ(SDL_IsScreenSaverEnabled(), c.saver) << c.rate << " / " << c.sleep;
    }
}

}  // namespace
}  // namespace vela::app::test
