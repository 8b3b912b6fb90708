// The window front end on SDL's dummy video driver: the window's events as
// the game's input, frames stepped by the test.

#include <SDL.h>

#include <algorithm>

#include "app/vela/ui_snapshot.h"
#include "app/vela/window_front_end.h"
#include "engine/core/game_object.h"
#include "engine/render/png_file.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "game/boot/app_configuration.h"
#include "game/media/story_voice.h"
#include "game/progress/option_setting.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"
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
    void Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        e.key.windowID = windowId;
        SDL_PushEvent(&e);
    }
    // A key pressed and released, and the frame that takes it.
    void Press(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        Key(SDL_KEYDOWN, key, mod);
        Key(SDL_KEYUP, key, mod);
        front->Frame(GameSession::kFrame);
    }
    void Wheel(int notches, int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId;
        e.wheel.y = notches;
        e.wheel.preciseY = static_cast<float>(notches);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        SDL_PushEvent(&e);
        front->Frame(GameSession::kFrame);
    }
    // Space on the title starts the game; true once the first chapter shows.
    bool StartWithSpace() {
        if (!FramesUntil([&] { return Shows("Tap to continue"); }, 20)) return false;
        front->Frame(GameSession::kFrame);
        Press(SDLK_SPACE);
        return FramesUntil([&] { return Shows("The Last Ferry"); }, 20);
    }
    static ChatUIComponent* Chat() {
        GameUIComponent* game = GameUIComponent::Get();
        return game ? game->chatUIComponent.Get() : nullptr;
    }
    bool LogHas(std::string_view part) const {
        for (const std::string& line : session.ChatLines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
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

TEST(WindowKeyMap, EachKeyDoesItsOneThing) {
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        KeyBinding binding;
    } cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, {KeyCommand::Back}},
        {SDLK_BACKSPACE, KMOD_NONE, {KeyCommand::Back}},
        {SDLK_AC_BACK, KMOD_NONE, {KeyCommand::Back}},
        {SDLK_UP, KMOD_NONE, {KeyCommand::ScrollUp}},
        {SDLK_DOWN, KMOD_NONE, {KeyCommand::ScrollDown}},
        {SDLK_PAGEUP, KMOD_NONE, {KeyCommand::PageUp}},
        {SDLK_PAGEDOWN, KMOD_NONE, {KeyCommand::PageDown}},
        {SDLK_SPACE, KMOD_NONE, {KeyCommand::TapChat}},
        {SDLK_RETURN, KMOD_NONE, {KeyCommand::Confirm}},
        {SDLK_KP_ENTER, KMOD_NUM, {KeyCommand::Confirm}},  // Num Lock is no modifier of ours
        {SDLK_1, KMOD_NONE, {KeyCommand::Choice, 1}},
        {SDLK_4, KMOD_NONE, {KeyCommand::Choice, 4}},
        {SDLK_KP_2, KMOD_NUM, {KeyCommand::Choice, 2}},
        {SDLK_KP_3, KMOD_NONE, {KeyCommand::Choice, 3}},
        {SDLK_5, KMOD_NONE, {}},  // no choice has a fifth option
        {SDLK_0, KMOD_NONE, {}},
        {SDLK_TAB, KMOD_NONE, {KeyCommand::FocusNext}},
        {SDLK_TAB, KMOD_LSHIFT, {KeyCommand::FocusPrevious}},
        {SDLK_TAB, KMOD_RSHIFT, {KeyCommand::FocusPrevious}},
        {SDLK_F11, KMOD_NONE, {KeyCommand::FullScreen}},
        {SDLK_r, KMOD_NONE, {KeyCommand::RepeatLine}},
        {SDLK_r, KMOD_LCTRL, {}},
        {SDLK_F12, KMOD_NONE, {KeyCommand::Developer}},
        {SDLK_SPACE, KMOD_LSHIFT, {KeyCommand::TapChat}},
        // Keys held with Ctrl, Alt or the system key are the desktop's.
        {SDLK_TAB, KMOD_LALT, {}},
        {SDLK_1, KMOD_LCTRL, {}},
        {SDLK_RETURN, KMOD_RALT, {}},
        {SDLK_ESCAPE, KMOD_LGUI, {}},
        {SDLK_a, KMOD_NONE, {}},
        {SDLK_F10, KMOD_NONE, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowFrontEnd::BindingFor(c.key, c.mod), c.binding)
            << SDL_GetKeyName(c.key) << " with modifiers " << c.mod;
    }
}

TEST_F(WindowTest, WheelAndKeysScrollTheChatAndScrollingUpPausesTheWalk) {
    ASSERT_TRUE(StartWithSpace()) << "Space on the title did not start the game";
    // Through the first choice, to where the chat is taller than its view.
    ASSERT_TRUE(FramesUntil([&] { return Shows("Did he say anything to you?"); }, 60));
    Press(SDLK_1);
    ChatUIComponent* chat = Chat();
    ASSERT_NE(chat, nullptr);
    orin::ui::ListView* list = chat->GetScroller();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return list->ScrollSize() > 700.0f && chat->IsRunningOn(); }, 60))
        << "the chat never grew taller than its view: " << list->ScrollSize();

    // A wheel notch up over the chat scrolls it and stops the walk, as a drag
    // would. A row that lands in the same frame snaps the chat back down
    // (a drag fares no better), so the player may need another notch.
    for (int notch = 0; notch < 4 && chat->IsRunningOn(); ++notch) {
        Wheel(1, 450, 480);
        front->Frame(GameSession::kFrame);
    }
    EXPECT_FALSE(chat->IsRunningOn()) << "a scroll up did not pause the walk";
    EXPECT_NEAR(list->ScrollPosition(), list->ScrollSize() - WindowFrontEnd::kWheelStep, 1.0f);
    // The row on its way still arrives; no other follows.
    for (int i = 0; i < 30; ++i) front->Frame(GameSession::kFrame);
    const std::size_t rowsBefore = session.chatLog().size();
    for (int i = 0; i < 180; ++i) front->Frame(GameSession::kFrame);
    EXPECT_EQ(session.chatLog().size(), rowsBefore) << "rows came while the player read back";

    // Over the letterbox bar there is nothing to scroll.
    const float scrolled = list->ScrollPosition();
    Wheel(1, 20, 480);
    EXPECT_EQ(list->ScrollPosition(), scrolled);

    // The arrows move a line, Page Up a view, and neither goes past the top.
    Key(SDL_KEYDOWN, SDLK_UP);
    Key(SDL_KEYDOWN, SDLK_UP, KMOD_NONE, true);  // held: it repeats
    front->Frame(GameSession::kFrame);
    Key(SDL_KEYUP, SDLK_UP);
    EXPECT_NEAR(list->ScrollPosition(), scrolled - 2.0f * WindowFrontEnd::kLineStep, 1.0f);
    const float page = list->ScrollPosition();
    const float view = list->scrollRect()->viewport()->rect().height;
    ASSERT_GT(view, 1000.0f);
    Press(SDLK_PAGEUP);
    EXPECT_NEAR(list->ScrollPosition(), std::max(0.0f, page - 0.85f * view), 1.0f);
    for (int i = 0; i < 20; ++i) Press(SDLK_PAGEUP);
    EXPECT_EQ(list->ScrollPosition(), 0.0f);
    Press(SDLK_DOWN);
    EXPECT_NEAR(list->ScrollPosition(), WindowFrontEnd::kLineStep, 1.0f);
    // The wheel down and Page Down come back to the newest row; Space plays on.
    Wheel(-1, 450, 480);
    EXPECT_NEAR(list->ScrollPosition(), WindowFrontEnd::kLineStep + WindowFrontEnd::kWheelStep, 1.0f);
    for (int i = 0; i < 20; ++i) Press(SDLK_PAGEDOWN);
    EXPECT_EQ(list->ScrollPosition(), list->ScrollSize());
    EXPECT_FALSE(chat->IsRunningOn());
    for (int i = 0; i < 40; ++i) front->Frame(GameSession::kFrame);
    Press(SDLK_SPACE);
    EXPECT_TRUE(chat->IsRunningOn()) << "Space at the bottom did not play on";
    EXPECT_TRUE(FramesUntil([&] { return session.chatLog().size() > rowsBefore; }, 30));
}

TEST_F(WindowTest, RReadsTheLastLineAloudAgain) {
    ASSERT_TRUE(StartWithSpace());
    StoryVoice* voice = StoryVoice::Find();
    ASSERT_NE(voice, nullptr) << "the boot made the reader";
    Press(SDLK_r);
    EXPECT_FALSE(voice->IsSpeaking()) << "the option is off: nothing to repeat";

    OptionSetting::Get().SelfVoicing(true);
    // Lines are read as they come; one read to its end is the one repeated.
    const auto readOne = [&] {
        voice->WaitForSynthesis();
        return voice->LastClipSeconds() > 0.0 && !voice->IsSpeaking();
    };
    ASSERT_TRUE(FramesUntil(readOne, 60));
    const std::size_t synthesized = voice->spoken().size();
    const double line = voice->LastClipSeconds();
    Press(SDLK_r);
    EXPECT_TRUE(voice->IsSpeaking());
    front->Frame(GameSession::kFrame);
    EXPECT_EQ(voice->spoken().size(), synthesized) << "the speech kept, not made again";
    EXPECT_DOUBLE_EQ(voice->LastClipSeconds(), line);
}

TEST_F(WindowTest, NumberKeysPickAnOptionOfTheChoiceOnScreen) {
    ASSERT_TRUE(StartWithSpace());
    ASSERT_TRUE(FramesUntil([&] { return Shows("Did he say anything to you?"); }, 60));
    for (int i = 0; i < 30; ++i) front->Frame(GameSession::kFrame);
    // The row has two options: 3 and 4 press nothing.
    Press(SDLK_3);
    Press(SDLK_KP_4);
    for (int i = 0; i < 60; ++i) front->Frame(GameSession::kFrame);
    EXPECT_TRUE(Shows("Did he say anything to you?"));
    EXPECT_TRUE(UiSnapshot(session.world()).FindButton("Honestly? I'm scared.") != nullptr);
    Press(SDLK_2);
    ASSERT_TRUE(FramesUntil([&] { return LogHas("I'll be waiting at the pier"); }, 30)) << "2 did not take the second option";
    EXPECT_FALSE(LogHas("Only that he was"));
}

// Pixels of the ring's bright band in a shot of the window.
int RingPixels(const orin::render::PixelImage& shot) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        const int r = shot.rgba[i], g = shot.rgba[i + 1], b = shot.rgba[i + 2];
        if (std::abs(r - 255) < 8 && std::abs(g - 194) < 10 && std::abs(b - 46) < 10) ++n;
    }
    return n;
}

TEST_F(WindowTest, TabMovesARingOverTheButtonsOnTopAndEnterPressesTheRingedOne) {
    ASSERT_TRUE(StartWithSpace());
    for (int i = 0; i < 30; ++i) front->Frame(GameSession::kFrame);
    // The quit question lies over the game screen: the ring goes over its buttons only.
    Press(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Shows("Quit the game?"); }, 3));
    for (int i = 0; i < 60; ++i) front->Frame(GameSession::kFrame);
    const UiSnapshot snap(session.world());
    const PressableButton* no = snap.FindButton("No");
    const PressableButton* yes = snap.FindButton("Yes");
    ASSERT_NE(no, nullptr);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(front->focusedButton(), nullptr);
    std::string error;
    orin::render::PixelImage before;
    ASSERT_TRUE(front->renderer()->ReadPixels(before, error)) << error;

    Press(SDLK_TAB);
    ASSERT_NE(front->focusedButton(), nullptr);
    std::vector<orin::GameObject*> visited{front->focusedButton()};
    for (int i = 0; i < 4; ++i) {
        Press(SDLK_TAB);
        visited.push_back(front->focusedButton());
    }
    // Round the two buttons and back to the first.
    for (orin::GameObject* v : visited) EXPECT_TRUE(v == no->object || v == yes->object);
    EXPECT_NE(visited[0], visited[1]);
    EXPECT_EQ(visited[0], visited[2]);
    Press(SDLK_TAB, KMOD_LSHIFT);
    EXPECT_EQ(front->focusedButton(), visited[3]);
    if (front->focusedButton() != no->object) Press(SDLK_TAB);
    ASSERT_EQ(front->focusedButton(), no->object);

    // The ring is drawn around the button, outside its rect.
    front->Frame(GameSession::kFrame);
    ASSERT_NE(front->focusRing(), nullptr);
    EXPECT_TRUE(front->focusRing()->activeInHierarchy());
    const auto button = no->object->GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
    float left = 1e9f, right = -1e9f, low = 1e9f, high = -1e9f;
    for (const auto& edge : front->focusRing()->Children()) {
        const auto c = edge->GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
        left = std::min(left, c[0].x);
        low = std::min(low, c[0].y);
        right = std::max(right, c[2].x);
        high = std::max(high, c[2].y);
    }
    EXPECT_LT(left, button[0].x);
    EXPECT_LT(low, button[0].y);
    EXPECT_GT(right, button[2].x);
    EXPECT_GT(high, button[2].y);
    EXPECT_LT(right - left, button[2].x - button[0].x + 60.0f);
    orin::render::PixelImage shot;
    ASSERT_TRUE(front->renderer()->ReadPixels(shot, error)) << error;
    if (const char* keep = std::getenv("VELA_KEEP_SHOTS")) {
        ASSERT_TRUE(orin::render::WritePng(std::filesystem::path(keep) / "focus_ring.png", shot, error)) << error;
    }
    EXPECT_GT(RingPixels(shot), RingPixels(before) + 400) << "no ring on screen";

    // Enter presses the ringed No: the question closes, the ring goes with it.
    Press(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return !Shows("Quit the game?"); }, 3));
    EXPECT_FALSE(session.quit());
    front->Frame(GameSession::kFrame);
    EXPECT_EQ(front->focusedButton(), nullptr);
    EXPECT_FALSE(front->focusRing()->activeInHierarchy());

    // A click puts the ring away too.
    Press(SDLK_TAB);
    ASSERT_NE(front->focusedButton(), nullptr);
    Mouse(SDL_MOUSEBUTTONDOWN, 20, 20);
    Mouse(SDL_MOUSEBUTTONUP, 20, 20);
    front->Frame(GameSession::kFrame);
    EXPECT_EQ(front->focusedButton(), nullptr);
}

TEST_F(WindowTest, F11SwitchesFullScreenAndBack) {
    SDL_Window* window = front->renderer()->window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    Press(SDLK_F11);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    Key(SDL_KEYDOWN, SDLK_F11, KMOD_NONE, true);  // a held key switches once
    front->Frame(GameSession::kFrame);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    Press(SDLK_F11);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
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
