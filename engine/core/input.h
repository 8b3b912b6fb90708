#pragma once
// Input queued by a front end and consumed by the frame: pointer down, move
// and up with positions and times, the back key, application focus and quit.
// Queued events become "this frame's" events at the start of the next frame;
// the UI event system and components read them during that frame.

#include <cstdint>
#include <span>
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
    void PushFocus(bool hasFocus);
    void PushPause(bool paused);
    void PushQuit();

    // Frame side: what arrived for this frame.
    std::span<const PointerEvent> PointerEvents() const { return m_framePointer; }
    std::span<const AppEvent> AppEvents() const { return m_frameApp; }
    bool GetBackKeyDown() const { return m_backDown; }
    bool GetBackKeyUp() const { return m_backUp; }
    bool BackKeyHeld() const { return m_backHeld; }
    Vec2 PointerPosition() const { return m_pointerPosition; }
    bool PointerPressed() const { return m_pointerPressed; }
    bool HasFocus() const { return m_hasFocus; }

    // Moves the queued events into this frame's; called by the world.
    void BeginFrame(double now);

private:
    struct Queued {
        enum class Kind : std::uint8_t { Pointer, Back, App } kind;
        PointerEvent pointer;
        bool backDown = false;
        AppEvent app;
    };
    std::vector<Queued> m_queue;
    std::vector<PointerEvent> m_framePointer;
    std::vector<AppEvent> m_frameApp;
    bool m_backDown = false;
    bool m_backUp = false;
    bool m_backHeld = false;
    bool m_pointerPressed = false;
    bool m_hasFocus = true;
    Vec2 m_pointerPosition;
};

}  // namespace orin
