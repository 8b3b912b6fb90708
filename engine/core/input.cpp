/*
 * Buffers events from the front end and turns them into one frame's worth of input. The Push calls
 * append to a single queue, which keeps the arrival order across kinds; BeginFrame empties it into
 * per-kind lists and flags that describe the frame. Events pushed after that call wait for the
 * next one.
 */
#include "engine/core/input.h"

namespace orin {

void Input::PushPointerDown(Vec2 position, int pointerId) {
    // The time stays 0.0 until BeginFrame stamps it.
    m_queue.push_back({Queued::Kind::Pointer, {PointerEvent::Kind::Down, position, pointerId, 0.0}, false, {}});
}

void Input::PushPointerMove(Vec2 position, int pointerId) {
    m_queue.push_back({Queued::Kind::Pointer, {PointerEvent::Kind::Move, position, pointerId, 0.0}, false, {}});
}

void Input::PushPointerUp(Vec2 position, int pointerId) {
    m_queue.push_back({Queued::Kind::Pointer, {PointerEvent::Kind::Up, position, pointerId, 0.0}, false, {}});
}

void Input::PushBackKey(bool down) { m_queue.push_back({Queued::Kind::Back, {}, down, {}}); }

void Input::PushDeveloperKey(bool down) { m_queue.push_back({Queued::Kind::Developer, {}, down, {}}); }

void Input::PushText(std::string utf8) {
    if (utf8.empty()) return;
    m_queue.push_back({Queued::Kind::Text, {}, false, {}, {TextEvent::Kind::Text, std::move(utf8)}});
}

void Input::PushTextKey(TextEvent::Kind key) {
    m_queue.push_back({Queued::Kind::Text, {}, false, {}, {key, {}}});
}

void Input::PushFocus(bool hasFocus) {
    m_queue.push_back({Queued::Kind::App, {}, false, {AppEvent::Kind::Focus, hasFocus}});
}

void Input::PushPause(bool paused) {
    m_queue.push_back({Queued::Kind::App, {}, false, {AppEvent::Kind::Pause, paused}});
}

void Input::PushQuit() { m_queue.push_back({Queued::Kind::App, {}, false, {AppEvent::Kind::Quit, true}}); }

void Input::BeginFrame(double now) {
    m_framePointer.clear();
    m_frameApp.clear();
    m_frameText.clear();
    // The down and up flags last one frame, while m_backHeld and m_pointerPressed carry over until
    // an opposite event.
    m_backDown = false;
    m_backUp = false;
    m_developerDown = false;
    // Events apply in order, so the last one decides the lasting state: a back key down and up in
    // the same queue set both m_backDown and m_backUp but leave m_backHeld false.
    for (Queued& q : m_queue) {
        switch (q.kind) {
            case Queued::Kind::Pointer:
                // Pointer events taken in one frame share the same time, whatever the gap between
                // their arrivals.
                q.pointer.time = now;
                m_pointerPosition = q.pointer.position;
                if (q.pointer.kind == PointerEvent::Kind::Down) m_pointerPressed = true;
                if (q.pointer.kind == PointerEvent::Kind::Up) m_pointerPressed = false;
                m_framePointer.push_back(q.pointer);
                break;
            case Queued::Kind::Back:
                if (q.keyDown) {
                    m_backDown = true;
                    m_backHeld = true;
                } else {
                    m_backUp = true;
                    m_backHeld = false;
                }
                break;
            case Queued::Kind::Developer:
                if (q.keyDown) m_developerDown = true;
                break;
            case Queued::Kind::App:
                // Focus is also kept as state; pause and quit reach readers only through the list.
                if (q.app.kind == AppEvent::Kind::Focus) m_hasFocus = q.app.value;
                m_frameApp.push_back(q.app);
                break;
            case Queued::Kind::Text:
                m_frameText.push_back(std::move(q.text));
                break;
        }
    }
    m_queue.clear();
}

}  // namespace orin
