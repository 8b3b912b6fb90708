#include "app/vela/window_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/vela/game_session.h"
#include "engine/platform/platform.h"
#include "game/boot/app_configuration.h"

namespace vela::app {

WindowFrontEnd::WindowFrontEnd(GameSession& session) : m_session(session) {}

WindowFrontEnd::~WindowFrontEnd() {
    if (m_renderer) m_renderer->Detach();
}

bool WindowFrontEnd::Open(const orin::render::WindowOptions& options, std::string& error) {
    m_renderer = orin::render::SdlRenderer::OpenWindow(options, error);
    if (!m_renderer) return false;
    m_session.world().MakeCurrent();
    const auto size = m_renderer->outputSize();
    orin::platform::Platform::Current().SetScreenSize(size.width, size.height);
    m_renderer->Attach(m_session.world());
    return true;
}

void WindowFrontEnd::PollEvents() {
    orin::Input& input = m_session.world().input();
    const std::uint32_t ours = m_renderer->windowId();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                m_closeAsked = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != ours) break;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input.PushFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.PushFocus(false);
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) m_closeAsked = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    const auto size = m_renderer->outputSize();
                    orin::platform::Platform::Current().SetScreenSize(size.width, size.height);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as their own events; SDL's mouse copies of them are dropped.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                {
                    const orin::Vec2 at = m_renderer->WindowToCanvas(
                        {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                    if (e.type == SDL_MOUSEBUTTONDOWN) input.PushPointerDown(at);
                    else input.PushPointerUp(at);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
                input.PushPointerMove(
                    m_renderer->WindowToCanvas({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Finger positions are 0..1 of the window.
                const orin::Vec2 win = m_renderer->windowSize();
                const orin::Vec2 at = m_renderer->WindowToCanvas({e.tfinger.x * win.x, e.tfinger.y * win.y});
                const int id = static_cast<int>(e.tfinger.fingerId & 0x7fff) + 1;
                if (e.type == SDL_FINGERDOWN) input.PushPointerDown(at, id);
                else if (e.type == SDL_FINGERUP) input.PushPointerUp(at, id);
                else input.PushPointerMove(at, id);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (input.TextEntryActive() && e.type == SDL_KEYDOWN &&
                    (e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_RETURN ||
                     e.key.keysym.sym == SDLK_KP_ENTER)) {
                    // A text field has the keyboard: these keys edit its text
                    // (held Backspace repeats) instead of going back.
                    input.PushTextKey(e.key.keysym.sym == SDLK_BACKSPACE ? orin::TextEvent::Kind::Backspace
                                                                         : orin::TextEvent::Kind::Enter);
                    break;
                }
                if (e.key.repeat) break;
                if (input.TextEntryActive() && (e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_RETURN ||
                                                e.key.keysym.sym == SDLK_KP_ENTER)) {
                    break;
                }
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_AC_BACK) {
                    input.PushBackKey(e.type == SDL_KEYDOWN);
                }
                break;
            case SDL_TEXTINPUT:
                if (input.TextEntryActive()) input.PushText(e.text.text);
                break;
            default:
                break;
        }
    }
}

void WindowFrontEnd::Frame(double dt) {
    PollEvents();
    if (m_closeAsked && !m_quitPushed) {
        // Closing the window is the game's quit: the frame that takes it saves.
        m_session.RequestQuit();
        m_quitPushed = true;
    }
    m_session.Step(dt);
}

void WindowFrontEnd::ApplyDisplaySettings() {
    const DisplaySettings& display = DisplaySettings::Get();
    // The screen stays lit while the game runs only when the game asks so.
    const bool neverSleep = display.sleepTimeout == DisplaySettings::kNeverSleep;
    if (neverSleep != m_screenSaverOff) {
        if (neverSleep) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
        m_screenSaverOff = neverSleep;
    }
    const int rate = display.targetFrameRate > 0 ? std::min(display.targetFrameRate, 240) : kDefaultFrameRate;
    m_framePeriod = std::chrono::microseconds(1'000'000 / rate);
}

int WindowFrontEnd::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next = last;
    while (!m_session.quit()) {
        const auto now = Clock::now();
        Frame(std::min(0.1, std::chrono::duration<double>(now - last).count()));
        last = now;
        ApplyDisplaySettings();
        // The renderer drew and presented in the frame; the rest of the frame's time is slept.
        next += m_framePeriod;
        if (next < Clock::now()) next = Clock::now();
        std::this_thread::sleep_until(next);
    }
    return 0;
}

}  // namespace vela::app
