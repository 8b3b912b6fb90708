#pragma once
// The window front end: the game in a resizable portrait window at the
// frame rate the game asks for (60 when it asks for none) on the real clock,
// keeping the screen lit while the game runs when the game asks so. Mouse and touch are the pointer (mapped
// through the letterboxed canvas), Escape and Backspace the back key, losing
// the window's focus is losing the application's, and closing the window
// quits the way the game's own quit does (the game saves). Made by main,
// which owns the session; the renderer is made here.
//
// The keyboard and the wheel play the game as a desktop player expects: the
// wheel scrolls the list under the mouse, Page Up / Page Down and the arrows
// scroll the chat (scrolling up pauses the walk, as a drag does), Space and
// Enter tap the chat, 1 to 4 pick an option of the choice on screen, Tab and
// Shift-Tab move a focus ring over the buttons a tap would press and Enter
// presses the ringed one, F11 switches full screen, R reads the last story
// line aloud again when the story is read aloud, and holding Ctrl over the
// chat fast-forwards the story through the lines read before.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

#include "engine/render/sdl_renderer.h"

namespace vela::app {

class GameSession;

// What a key does in the window.
enum class KeyCommand {
    None,
    Back,            // Escape, Backspace, the back key
    ScrollUp,        // Up: a line of the chat back
    ScrollDown,      // Down
    PageUp,          // Page Up: a view of the chat back
    PageDown,        // Page Down
    TapChat,         // Space
    Confirm,         // Enter: the ringed button, else a tap on the chat
    Choice,          // 1-4 (and the keypad's): an option of the choice
    FocusNext,       // Tab
    FocusPrevious,   // Shift-Tab
    FullScreen,      // F11
    RepeatLine,      // R: the line read aloud last, again
    Developer,       // F12: the developer tools (they act only in a developer build)
};

struct KeyBinding {
    KeyCommand command = KeyCommand::None;
    int choice = 0;  // 1-4 for Choice
    bool operator==(const KeyBinding&) const = default;
};

class WindowFrontEnd {
public:
    explicit WindowFrontEnd(GameSession& session);
    ~WindowFrontEnd();

    // Opens the window; false with `error` when there is no display.
    bool Open(const orin::render::WindowOptions& options, std::string& error);
    // Runs until the game quits, paced by the game's display settings; the
    // exit status.
    int Run();
    // One frame of `dt` seconds: the window's events, then the game's frame
    // (which draws and presents). Run's body; tests step it themselves.
    void Frame(double dt);

    // A frame of a replay being watched: the window shows it, but its mouse
    // and keys are not the game's (the record's are); closing the window
    // ends the watching (closeAsked).
    void WatchFrame(double dt);
    bool closeAsked() const { return m_closeAsked; }
    // Watching a replay: sizes the window so that the game draws on
    // `width` x `height` pixels, as the recorded play's window did then.
    void ShowRecordedSize(int width, int height);

    // Takes up the game's display settings (frame rate, screen sleep); Run
    // calls it after every frame, so a change applies from the next one.
    void ApplyDisplaySettings();
    std::chrono::microseconds framePeriod() const { return m_framePeriod; }

    orin::render::SdlRenderer* renderer() const { return m_renderer.get(); }

    static constexpr int kDefaultFrameRate = 60;
    // Canvas units a wheel notch and an arrow key scroll; a page is 85% of the view.
    static constexpr float kWheelStep = 160.0f;
    static constexpr float kLineStep = 120.0f;

    // The key map: what an SDL key code with its modifiers (SDL_Keymod) does.
    static KeyBinding BindingFor(std::int32_t key, std::uint16_t modifiers);

    // The button the focus ring is on (nullptr when the ring is hidden) and
    // the ring itself, drawn above every canvas while a button has it.
    orin::GameObject* focusedButton() const { return m_focused.Get(); }
    orin::GameObject* focusRing() const { return m_ring.Get(); }

private:
    // Moves the window's queued events into the world's input.
    void PollEvents();
    void RunKey(KeyBinding binding);
    // Scrolls the list or scroll view under `canvasPoint` by `delta` canvas
    // units (positive shows what lies above); false when none takes it.
    bool ScrollAt(orin::Vec2 canvasPoint, float delta);
    // Scrolls the chat when it is in front; a page when `pages`.
    void ScrollChat(float delta, bool pages);
    void TapChat();
    void PressChoice(int number);
    void MoveFocus(int step);
    // Keeps the ring on its button, or hides it when the button cannot be pressed any more.
    void UpdateFocusRing();
    void ToggleFullScreen();
    // The window's drawing area becomes the game's screen size (and the record's).
    void TakeWindowSize();

    GameSession& m_session;
    std::unique_ptr<orin::render::SdlRenderer> m_renderer;
    bool m_closeAsked = false;
    bool m_watchOnly = false;
    bool m_quitPushed = false;
    bool m_screenSaverOff = false;
    orin::Vec2 m_mouse;  // the mouse's last canvas point, for the wheel
    orin::Ref<orin::GameObject> m_focused;
    orin::Ref<orin::GameObject> m_ring;
    std::chrono::microseconds m_framePeriod{1'000'000 / kDefaultFrameRate};
};

}  // namespace vela::app
