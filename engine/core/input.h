#pragma once
// Input queued by a front end and consumed by the frame: pointer down, move
// and up with positions and times, the back key, the developer key (a
// desktop's F12, for the developer tools), typed text with its editing keys,
// application focus and quit. Queued events become "this frame's"
// events at the start of the next frame; the UI event system and components
// read them during that frame.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace orin {

struct PointerEvent {
    enum class Kind : std::uint8_t { Down = 0, Move = 1, Up = 2 };
    Kind kind = Kind::Down;
    Vec2 position;          // canvas units
    int pointerId = 0;
    double time = 0.0;      // unscaled seconds of the world clock
};

// Typed text (UTF-8, as the keyboard or a paste gives it) and the keys that
// edit it, in the order they came.
struct TextEvent {
    enum class Kind : std::uint8_t { Text = 0, Backspace = 1, Enter = 2 };
    Kind kind = Kind::Text;
    std::string text;  // Text only
};

struct AppEvent {
    enum class Kind : std::uint8_t { Focus = 0, Pause = 1, Quit = 2 };
    Kind kind = Kind::Focus;
    bool value = false;
};

class Input {
public:
    // Front-end side.
    void PushPointerDown(Vec2 position, int pointerId = 0);
    void PushPointerMove(Vec2 position, int pointerId = 0);
    void PushPointerUp(Vec2 position, int pointerId = 0);
    void PushBackKey(bool down);
    void PushDeveloperKey(bool down);
    void PushText(std::string utf8);
    void PushTextKey(TextEvent::Kind key);
    void PushFocus(bool hasFocus);
    void PushPause(bool paused);
    void PushQuit();

    // Frame side: what arrived for this frame.
    std::span<const PointerEvent> PointerEvents() const { return m_framePointer; }
    std::span<const AppEvent> AppEvents() const { return m_frameApp; }
    std::span<const TextEvent> TextEvents() const { return m_frameText; }
    bool GetBackKeyDown() const { return m_backDown; }
    bool GetBackKeyUp() const { return m_backUp; }
    bool BackKeyHeld() const { return m_backHeld; }
    bool GetDeveloperKeyDown() const { return m_developerDown; }
    // Whether the front end has the developer key at all. A device with only
    // a back key (a phone) opens the developer tools with that key instead.
    bool HasDeveloperKey() const { return m_hasDeveloperKey; }
    void SetHasDeveloperKey(bool has) { m_hasDeveloperKey = has; }
    // Takes this frame's back key: later readers see it neither go down nor
    // up. A full-screen screen of a service (a video ad) answers the key
    // itself, so the game under it must not.
    void ConsumeBackKey() {
        m_backDown = false;
        m_backUp = false;
    }
    Vec2 PointerPosition() const { return m_pointerPosition; }
    bool PointerPressed() const { return m_pointerPressed; }
    bool HasFocus() const { return m_hasFocus; }

    // Whether a text field on screen takes typed text: a front end then sends
    // the keys that edit text (a keyboard's Backspace and Enter) as text keys
    // instead of their other meaning (Backspace is also the back key). Set by
    // the field that has the keyboard.
    bool TextEntryActive() const { return m_textEntryActive; }
    void SetTextEntryActive(bool active) { m_textEntryActive = active; }

    // Moves the queued events into this frame's; called by the world.
    void BeginFrame(double now);

    // One event as a front end queued it, before the frame takes it.
    struct Queued {
        enum class Kind : std::uint8_t { Pointer, Back, Developer, App, Text } kind;
        PointerEvent pointer;
        bool keyDown = false;
        AppEvent app;
        TextEvent text = {};
    };
    // What is queued for the next frame, in the order it came: a replay
    // record copies it before the frame, and a replay queues it again.
    const std::vector<Queued>& Queue() const { return m_queue; }
    void Push(Queued event) { m_queue.push_back(std::move(event)); }

private:
    std::vector<Queued> m_queue;
    std::vector<PointerEvent> m_framePointer;
    std::vector<AppEvent> m_frameApp;
    std::vector<TextEvent> m_frameText;
    bool m_textEntryActive = false;
    bool m_backDown = false;
    bool m_backUp = false;
    bool m_backHeld = false;
    bool m_developerDown = false;
    bool m_hasDeveloperKey = false;
    bool m_pointerPressed = false;
    bool m_hasFocus = true;
    Vec2 m_pointerPosition;
};

}  // namespace orin
