#pragma once
// The window front end: the game in a resizable portrait window at the
// frame rate the game asks for (60 when it asks for none) on the real clock,
// keeping the screen lit while the game runs when the game asks so. Mouse and touch are the pointer (mapped
// through the letterboxed canvas), Escape and Backspace the back key, losing
// the window's focus is losing the application's, and closing the window
// quits the way the game's own quit does (the game saves). Made by main,
// which owns the session; the renderer is made here.

#include <chrono>
#include <memory>
#include <string>

#include "engine/render/sdl_renderer.h"

namespace vela::app {

class GameSession;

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

    // Takes up the game's display settings (frame rate, screen sleep); Run
    // calls it after every frame, so a change applies from the next one.
    void ApplyDisplaySettings();
    std::chrono::microseconds framePeriod() const { return m_framePeriod; }

    orin::render::SdlRenderer* renderer() const { return m_renderer.get(); }

    static constexpr int kDefaultFrameRate = 60;

private:
    // Moves the window's queued events into the world's input.
    void PollEvents();

    GameSession& m_session;
    std::unique_ptr<orin::render::SdlRenderer> m_renderer;
    bool m_closeAsked = false;
    bool m_quitPushed = false;
    bool m_screenSaverOff = false;
    std::chrono::microseconds m_framePeriod{1'000'000 / kDefaultFrameRate};
};

}  // namespace vela::app
