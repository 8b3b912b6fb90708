/*
 * Runs the game in an SDL window, turning SDL events into the world's input and the desktop's
 * extra keys into taps and scrolls on the session. Open must succeed first, as the event loop uses
 * the renderer. Frame polls events, passes on a quit and the skip key, steps the session and last
 * places the focus ring; Run repeats it at the rate the game asks for. The choice and focus keys
 * read the screen through a fresh UiSnapshot, so they act on buttons a tap could reach. WatchFrame
 * steps the session while ignoring the player, apart from noticing a close.
 */
#include "app/vela/window_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/vela/game_session.h"
#include "app/vela/ui_snapshot.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"
#include "game/boot/app_configuration.h"
#include "game/media/story_voice.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"
#include "game/story/select_cell.h"

namespace vela::app {
namespace {

// The ring's bright band and the dark edge around it, so that it shows on
// light and dark screens alike; canvas units.
constexpr orin::Color kRingColor{1.0f, 0.76f, 0.18f, 1.0f};
constexpr orin::Color kRingEdgeColor{0.08f, 0.06f, 0.12f, 0.9f};
// Measured outwards from the button, the bright band covers 6 to 13 units and the dark edge 3 to
// 16, so 3 dark units show on either side of the band.
constexpr float kRingWidth = 7.0f;
constexpr float kRingEdgeWidth = 3.0f;
constexpr float kRingGap = 6.0f;  // between the button's rect and the band
// Above every canvas of the game.
constexpr int kRingSortingOrder = 30000;

}  // namespace

// Depends on nothing but its arguments and changes nothing, so the key table can be checked
// without a window. A key without a meaning gives the empty binding, which RunKey ignores.
KeyBinding WindowFrontEnd::BindingFor(std::int32_t key, std::uint16_t modifiers) {
    // With Ctrl, Alt or the system key held the key belongs to the desktop.
    if (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return {};
    // Shift is not among the modifiers turned away above, because Shift+Tab has to get through to
    // move the focus backwards.
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return {KeyCommand::Back};
        case SDLK_UP:
            return {KeyCommand::ScrollUp};
        case SDLK_DOWN:
            return {KeyCommand::ScrollDown};
        case SDLK_PAGEUP:
            return {KeyCommand::PageUp};
        case SDLK_PAGEDOWN:
            return {KeyCommand::PageDown};
        case SDLK_SPACE:
            return {KeyCommand::TapChat};
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return {KeyCommand::Confirm};
        case SDLK_TAB:
            return {shift ? KeyCommand::FocusPrevious : KeyCommand::FocusNext};
        case SDLK_F11:
            return {KeyCommand::FullScreen};
        case SDLK_r:
            return {KeyCommand::RepeatLine};
        case SDLK_F12:
            return {KeyCommand::Developer};
        default:
            break;
    }
    // The key codes of 1 to 4 follow one another, so the difference gives the choice: SDLK_3 -
    // SDLK_1 + 1 is 3. The keypad's codes below do the same.
    if (key >= SDLK_1 && key <= SDLK_4) return {KeyCommand::Choice, key - SDLK_1 + 1};
    if (key >= SDLK_KP_1 && key <= SDLK_KP_4) return {KeyCommand::Choice, key - SDLK_KP_1 + 1};
    return {};
}

WindowFrontEnd::WindowFrontEnd(GameSession& session) : m_session(session) {}

// There is no renderer if Open was never called or failed, so there is nothing to detach then.
WindowFrontEnd::~WindowFrontEnd() {
    if (m_renderer) m_renderer->Detach();
}

bool WindowFrontEnd::Open(const orin::render::WindowOptions& options, std::string& error) {
    m_renderer = orin::render::SdlRenderer::OpenWindow(options, error);
    // Returns before anything in the session is touched, so a failed open leaves the world and its
    // input settings as they were.
    if (!m_renderer) return false;
    m_session.world().MakeCurrent();
    // The desktop has a key of its own for the developer tools, so the back
    // key keeps only its game meaning.
    m_session.world().input().SetHasDeveloperKey(true);
    // R reads the last line again (KeyCommand::RepeatLine): the settings sheet may name it.
    StoryVoice::Get().SetHasRepeatKey(true);
    // Needs the renderer made above, and gives the session its screen size before the renderer is
    // attached to the world.
    TakeWindowSize();
    m_renderer->Attach(m_session.world());
    return true;
}

// Empties SDL's queue once a frame. Pointer, focus, text, back and developer events are pushed
// into the world's input; the other keys and the wheel act on the session at once, before the
// frame's step.
void WindowFrontEnd::PollEvents() {
    orin::Input& input = m_session.world().input();
    const std::uint32_t ours = m_renderer->windowId();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The queue is still drained while watching, so the window keeps answering the desktop,
        // but clicks and keys are thrown away and cannot disturb the run.
        if (m_watchOnly) {
            if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                m_closeAsked = true;
            }
            continue;
        }
        switch (e.type) {
            // A quit and a close of the window may both arrive for the same click. Both set one
            // flag, so the order and number of them do not matter.
            case SDL_QUIT:
                m_closeAsked = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != ours) break;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input.PushFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.PushFocus(false);
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) m_closeAsked = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) TakeWindowSize();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as their own events; SDL's mouse copies of them are dropped.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                {
                    // SDL gives window positions while the UI works in canvas units, so positions
                    // are converted before they go anywhere else.
                    const orin::Vec2 at = m_renderer->WindowToCanvas(
                        {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                    m_mouse = at;
                    // Playing with the mouse puts the keyboard's ring away.
                    m_focused = nullptr;
                    if (e.type == SDL_MOUSEBUTTONDOWN) input.PushPointerDown(at);
                    else input.PushPointerUp(at);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                m_mouse = m_renderer->WindowToCanvas({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                // Moves are passed on only while the left button is held, as a drag. Plain
                // hovering updates m_mouse alone.
                if (e.motion.state & SDL_BUTTON_LMASK) input.PushPointerMove(m_mouse);
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.windowID != ours) break;
                // Up (away from the player) shows what lies above, unless the system flips it.
                float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
                // Positive notches mean "show what lies above" from here on, whichever way the
                // system reports the wheel.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                m_mouse = m_renderer->WindowToCanvas(
                    {static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)});
                // The list under the mouse is scrolled, not always the chat: two notches up give a
                // delta of 2 * kWheelStep at the pointer.
                if (notches != 0.0f) ScrollAt(m_mouse, notches * kWheelStep);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Finger positions are 0..1 of the window.
                const orin::Vec2 win = m_renderer->windowSize();
                // A finger at (0.5, 0.25) of an 800 by 600 window is at (400, 150) in window
                // units, which is then turned into canvas units like a mouse position.
                const orin::Vec2 at = m_renderer->WindowToCanvas({e.tfinger.x * win.x, e.tfinger.y * win.y});
                // The mask and the added one keep the id between 1 and 32768 whatever SDL's wider
                // finger id is, so it fits an int and is never 0 or negative. Down, move and up of
                // one finger get the same id.
                const int id = static_cast<int>(e.tfinger.fingerId & 0x7fff) + 1;
                if (e.type == SDL_FINGERDOWN) input.PushPointerDown(at, id);
                else if (e.type == SDL_FINGERUP) input.PushPointerUp(at, id);
                else input.PushPointerMove(at, id);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Must come before the key table, where Backspace means back and Enter means
                // confirm.
                if (input.TextEntryActive() && e.type == SDL_KEYDOWN &&
                    (e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_RETURN ||
                     e.key.keysym.sym == SDLK_KP_ENTER)) {
                    // A text field has the keyboard: these keys edit its text
                    // (held Backspace repeats) instead of going back.
                    input.PushTextKey(e.key.keysym.sym == SDLK_BACKSPACE ? orin::TextEvent::Kind::Backspace
                                                                         : orin::TextEvent::Kind::Enter);
                    break;
                }
                // Presses were taken above, so what gets here is the release of such a key. It is
                // swallowed, or releasing Backspace in a text field would reach the game as a
                // release of the back key.
                if (input.TextEntryActive() && (e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_RETURN ||
                                                e.key.keysym.sym == SDLK_KP_ENTER)) {
                    break;
                }
                const KeyBinding binding = BindingFor(e.key.keysym.sym, e.key.keysym.mod);
                if (binding.command == KeyCommand::Back) {
                    // Both press and release are passed on, because the input tracks the key as
                    // held or not; the system's key repeats would look like further presses.
                    if (!e.key.repeat) input.PushBackKey(e.type == SDL_KEYDOWN);
                    break;
                }
                if (binding.command == KeyCommand::Developer) {
                    // Also while a text field has the keyboard: the panel's own
                    // fields must not trap it open.
                    if (!e.key.repeat) input.PushDeveloperKey(e.type == SDL_KEYDOWN);
                    break;
                }
                // Typed into a text field, Space, the digits and the arrows are text or the field's own.
                if (input.TextEntryActive() && binding.command != KeyCommand::FocusNext &&
                    binding.command != KeyCommand::FocusPrevious && binding.command != KeyCommand::FullScreen) {
                    break;
                }
                // Releases matter only to the back and developer keys handled above. Without this
                // line each command below would run twice for one key stroke.
                if (e.type != SDL_KEYDOWN) break;
                // A held scroll key keeps scrolling; every other key acts once a press.
                const bool scrolls = binding.command == KeyCommand::ScrollUp ||
                                     binding.command == KeyCommand::ScrollDown ||
                                     binding.command == KeyCommand::PageUp || binding.command == KeyCommand::PageDown;
                if (e.key.repeat && !scrolls) break;
                RunKey(binding);
                break;
            }
            case SDL_TEXTINPUT:
                // SDL may send typed text for ordinary keys such as R or Space too, so it is
                // dropped unless a text field is being edited.
                if (input.TextEntryActive()) input.PushText(e.text.text);
                break;
            default:
                break;
        }
    }
}

// The order matters: input is taken in before the step that uses it, and the ring is placed after
// the step, when buttons may have moved, vanished or been covered.
void WindowFrontEnd::Frame(double dt) {
    PollEvents();
    // m_closeAsked stays set, so m_quitPushed keeps the request from being made again in each
    // frame until the session ends.
    if (m_closeAsked && !m_quitPushed) {
        // Closing the window is the game's quit: the frame that takes it saves.
        m_session.RequestQuit();
        m_quitPushed = true;
    }
    // Read as a state, not from events, so skipping lasts exactly as long as Ctrl is held.
    // BindingFor leaves keys pressed with Ctrl alone, so they do not act meanwhile.
    m_session.SetSkipKey((SDL_GetModState() & KMOD_CTRL) != 0);
    m_session.Step(dt);
    UpdateFocusRing();
}

// Steps the session without passing on input, skip key or focus ring. A close only sets
// m_closeAsked here and no quit is requested, so the caller decides what follows. The watch-only
// flag stays set afterwards.
void WindowFrontEnd::WatchFrame(double dt) {
    m_watchOnly = true;
    PollEvents();
    m_session.Step(dt);
}

// Runs one key command straight on the session or the focus. It is called for presses, and for
// repeats of the scrolling keys.
void WindowFrontEnd::RunKey(KeyBinding binding) {
    switch (binding.command) {
        case KeyCommand::ScrollUp:
            // A positive delta shows earlier rows. The second argument tells whether the delta
            // counts pages, so 1.0 with true is one page up.
            ScrollChat(kLineStep, false);
            break;
        case KeyCommand::ScrollDown:
            ScrollChat(-kLineStep, false);
            break;
        case KeyCommand::PageUp:
            ScrollChat(1.0f, true);
            break;
        case KeyCommand::PageDown:
            ScrollChat(-1.0f, true);
            break;
        case KeyCommand::TapChat:
            TapChat();
            break;
        case KeyCommand::Confirm: {
            // Asked for anew at each press, since the button may be gone; without one, Enter does
            // the same as Space.
            orin::GameObject* focused = m_focused.Get();
            if (!focused) {
                TapChat();
                break;
            }
            // The ring is on a button a tap would press (checked every frame).
            m_session.TapObject(*focused);
            break;
        }
        case KeyCommand::Choice:
            PressChoice(binding.choice);
            break;
        case KeyCommand::FocusNext:
            MoveFocus(1);
            break;
        case KeyCommand::FocusPrevious:
            MoveFocus(-1);
            break;
        case KeyCommand::FullScreen:
            ToggleFullScreen();
            break;
        case KeyCommand::RepeatLine:
            // There may be no story voice yet, in which case the key does nothing.
            if (StoryVoice* voice = StoryVoice::Find()) voice->RepeatLast();
            break;
        // Back and developer keys never get here from PollEvents, which pushes their press and
        // release into the input itself.
        case KeyCommand::Back:
        case KeyCommand::Developer:
        case KeyCommand::None:
            break;
    }
}

bool WindowFrontEnd::ScrollAt(orin::Vec2 canvasPoint, float delta) { return m_session.ScrollAt(canvasPoint, delta); }

void WindowFrontEnd::ScrollChat(float delta, bool pages) { m_session.ScrollChat(delta, pages); }

// Taps the chat if its screen is up, otherwise the middle of the canvas. An active chat that is
// covered gets no tap, and the method returns instead of trying the middle, where the tap would
// land on the popup.
void WindowFrontEnd::TapChat() {
    orin::World& world = m_session.world();
    GameUIComponent* game = GameUIComponent::Get();
    ChatUIComponent* chat = game ? game->chatUIComponent.Get() : nullptr;
    if (chat && chat->gameObject()->activeInHierarchy()) {
        // Not through a popup or a tab lying over the chat.
        if (UiSnapshot::ChatInFront(world)) m_session.TapObject(*chat->gameObject());
        return;
    }
    // Before the game screen (the title's "tap to continue"): a tap in the
    // middle, unless a button sits there (a question over the title).
    const orin::Vec2 middle{orin::ui::Canvas::kDesignSize.x * 0.5f, orin::ui::Canvas::kDesignSize.y * 0.5f};
    const UiSnapshot snap(world);
    const orin::GameObject* hit = UiSnapshot::TopmostAt(world, middle);
    // Only a button under the middle point can stop the tap, and only if it is narrower than nine
    // tenths of the design width. A wider one is treated as a tap area for the whole screen and
    // gets the tap like any other spot.
    for (const PressableButton& b : snap.buttons()) {
        if (UiSnapshot::Within(hit, *b.object) && b.object->GetComponent<orin::ui::RectTransform>() &&
            b.object->GetComponent<orin::ui::RectTransform>()->rect().width < orin::ui::Canvas::kDesignSize.x * 0.9f) {
            return;
        }
    }
    m_session.TapAt(middle);
}

// Takes a number counted from 1. It first finds the lowest choice row with a pressable button,
// then counts that row's pressable options; a number beyond them does nothing.
void WindowFrontEnd::PressChoice(int number) {
    // The newest choice row is the lowest one on screen; its options in order.
    const UiSnapshot snap(m_session.world());
    const SelectCell* newest = nullptr;
    float lowest = 0.0f;
    for (const PressableButton& b : snap.buttons()) {
        const auto* cell = b.object->GetComponentInParent<SelectCell>();
        if (!cell) continue;
        // Canvas y grows upwards, so the smallest value is the lowest row: of rows at 900 and 400
        // the one at 400 is taken.
        const float y = UiSnapshot::Middle(*cell->gameObject()).y;
        if (!newest || y < lowest) {
            newest = cell;
            lowest = y;
        }
    }
    if (!newest) return;
    int index = 0;
    for (const auto& option : newest->buttons) {
        const auto* button = option.Get();
        if (!button) continue;
        // Options that cannot be pressed now take no number. If the second of three is blocked, 2
        // presses the third.
        const bool pressable = std::any_of(snap.buttons().begin(), snap.buttons().end(),
                                           [&](const PressableButton& b) { return b.object == button->gameObject(); });
        if (!pressable) continue;
        if (++index == number) {
            m_session.TapObject(*button->gameObject());
            return;
        }
    }
}

// Goes through the buttons in the snapshot's tree order and wraps at both ends. The step is 1 or
// -1.
void WindowFrontEnd::MoveFocus(int step) {
    const UiSnapshot snap(m_session.world());
    const auto& buttons = snap.buttons();
    if (buttons.empty()) {
        m_focused = nullptr;
        return;
    }
    const int count = static_cast<int>(buttons.size());
    // Stays -1 if nothing is focused or the focused button is no longer pressable; the focus then
    // starts at the first button going forwards, or at the last going backwards.
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (buttons[static_cast<std::size_t>(i)].object == m_focused.Get()) at = i;
    }
    // The second remainder is needed because % keeps the sign in C++: with 5 buttons, stepping
    // back from 0 gives -1 % 5 = -1, and (-1 + 5) % 5 = 4. Stepping on from 4 gives 0.
    at = at < 0 ? (step > 0 ? 0 : count - 1) : ((at + step) % count + count) % count;
    m_focused = buttons[static_cast<std::size_t>(at)].object;
    // Places the ring at once, so it does not wait for the end of the frame.
    UpdateFocusRing();
}

// Drops the focus if its button can no longer be pressed, then hides the ring or lays it around
// the button. Confirm relies on this check having run after the last step.
void WindowFrontEnd::UpdateFocusRing() {
    orin::GameObject* focused = m_focused.Get();
    if (focused) {
        // A snapshot walks the whole UI, so it is made only while something has the focus.
        const UiSnapshot snap(m_session.world());
        const bool pressable = std::any_of(snap.buttons().begin(), snap.buttons().end(),
                                           [&](const PressableButton& b) { return b.object == focused; });
        if (!pressable) {
            m_focused = nullptr;
            focused = nullptr;
        }
    }
    orin::GameObject* ring = m_ring.Get();
    if (!focused) {
        // The ring is hidden and kept, so its objects are built once and used again for the next
        // focus.
        if (ring && ring->activeSelf()) ring->SetActive(false);
        return;
    }
    if (!ring) {
        orin::World& world = m_session.world();
        // Made at the root with a canvas of its own and no canvas tag, so UiSnapshot does not walk
        // it and the ring's position does not depend on the button's parents.
        ring = world.CreateObject("FocusRing");
        ring->AddComponent<orin::ui::RectTransform>();
        ring->AddComponent<orin::ui::Canvas>()->SetSortingOrder(kRingSortingOrder);
        // Four dark edges, then four bright bands over them.
        for (int layer = 0; layer < 2; ++layer) {
            // The order of creation fixes the child indices: 0 to 3 are the dark edges, 4 to 7 the
            // bright bands. The placing code below finds them by layer * 4 + side, and later
            // children are drawn above earlier ones.
            for (int side = 0; side < 4; ++side) {
                orin::ui::RectTransform* edge = orin::ui::RectTransform::Create("Edge", ring);
                // With anchors and pivot at the bottom left, the anchored position is the rect's
                // lower left corner and the size delta its full size, so the rects worked out
                // below can be set as they are.
                edge->SetAnchors({0, 0}, {0, 0});
                edge->SetPivot({0, 0});
                auto* image = edge->gameObject()->AddComponent<orin::ui::Image>();
                image->SetColor(layer == 0 ? kRingEdgeColor : kRingColor);
                // The ring lies above the game's canvases and may overlap neighbouring buttons. If
                // it caught raycasts, they would no longer count as pressable and taps on them
                // would be lost.
                image->SetRaycastTarget(false);
            }
        }
        m_ring = ring;
    }
    // The rect transform is there without a check: a button gets into the snapshot only if
    // TapReaches found one.
    const auto c = focused->GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
    const auto& edges = ring->Children();
    for (int layer = 0; layer < 2; ++layer) {
        // The band's inner edge sits kRingGap outside the button; the dark edge wraps the band.
        const float inner = kRingGap - (layer == 0 ? kRingEdgeWidth : 0.0f);
        const float width = kRingWidth + (layer == 0 ? 2.0f * kRingEdgeWidth : 0.0f);
        // The outer corners of the layer. For a button from x = 100 to 300 the bright layer runs
        // from 87 to 313 (6 + 7 outside) and the dark one from 84 to 316 (3 + 13 outside).
        const float x0 = c[0].x - inner - width;
        const float y0 = c[0].y - inner - width;
        const float x1 = c[2].x + inner + width;
        const float y1 = c[2].y + inner + width;
        const orin::Rect sides[4] = {
            {x0, y0, x1 - x0, width},          // bottom
            {x0, y1 - width, x1 - x0, width},  // top
            {x0, y0, width, y1 - y0},          // left
            {x1 - width, y0, width, y1 - y0},  // right
        };
        for (int side = 0; side < 4; ++side) {
            auto* rect = edges[static_cast<std::size_t>(layer * 4 + side)]->GetComponent<orin::ui::RectTransform>();
            rect->SetAnchoredPosition({sides[side].x, sides[side].y});
            rect->SetSizeDelta({sides[side].width, sides[side].height});
        }
    }
    // Shown only after the edges are placed, so the ring does not appear at its old position
    // first.
    if (!ring->activeSelf()) ring->SetActive(true);
}

void WindowFrontEnd::ToggleFullScreen() {
    SDL_Window* window = m_renderer ? m_renderer->window() : nullptr;
    if (!window) return;
    // The desktop kind of full screen includes the SDL_WINDOW_FULLSCREEN bit, so this one test
    // recognises both kinds.
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    // Desktop full screen keeps the display's resolution and stretches the window over it, so no
    // display mode is changed.
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Takes the new size at once instead of waiting for the size event to be polled in the next
    // frame.
    TakeWindowSize();
}

// Uses the output size in pixels, which can differ from windowSize() on a high-density display.
void WindowFrontEnd::TakeWindowSize() {
    const auto size = m_renderer->outputSize();
    m_session.SetScreenSize(size.width, size.height);
}

// Resizes the window so that its output has the given size in pixels. The session's size is not
// set here; it follows when TakeWindowSize runs.
void WindowFrontEnd::ShowRecordedSize(int width, int height) {
    SDL_Window* window = m_renderer ? m_renderer->window() : nullptr;
    if (!window) return;
    const auto output = m_renderer->outputSize();
    if (output.width == width && output.height == height) return;
    // The window is sized in its own units, which may be larger or smaller
    // than pixels (a high-density display).
    const orin::Vec2 units = m_renderer->windowSize();
    // A window 800 units wide with 1600 pixels of output gives 0.5, so a recorded 1200 by 900 asks
    // for 600 by 450 units. An output width of 0 falls back to 1 to avoid dividing by it.
    const float perPixel = output.width > 0 ? units.x / static_cast<float>(output.width) : 1.0f;
    // Rounded to the nearest unit and kept at 1 or more, so a tiny recorded size cannot ask for an
    // empty window.
    SDL_SetWindowSize(window, std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * perPixel))),
                      std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * perPixel))));
}

// Called after each frame, since the game may change these settings while it runs.
void WindowFrontEnd::ApplyDisplaySettings() {
    const DisplaySettings& display = DisplaySettings::Get();
    // The screen stays lit while the game runs only when the game asks so.
    const bool neverSleep = display.sleepTimeout == DisplaySettings::kNeverSleep;
    // m_screenSaverOff remembers what was last asked of SDL, so SDL is called only when the wish
    // changes.
    if (neverSleep != m_screenSaverOff) {
        if (neverSleep) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
        m_screenSaverOff = neverSleep;
    }
    // Zero or a negative rate means no wish and takes the default, which also keeps the division
    // below from dividing by zero. A rate of 60 gives 16666 microseconds; 500 is cut to 240 and
    // gives 4166.
    const int rate = display.targetFrameRate > 0 ? std::min(display.targetFrameRate, 240) : kDefaultFrameRate;
    m_framePeriod = std::chrono::microseconds(1'000'000 / rate);
}

// Frames until the session reports that it has quit. Closing the window gets there too, through
// the request made in Frame.
int WindowFrontEnd::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next = last;
    while (!m_session.quit()) {
        const auto now = Clock::now();
        // The step is capped at a tenth of a second: after a stall of two seconds the game moves
        // on by 0.1, not by a jump of 2.
        Frame(std::min(0.1, std::chrono::duration<double>(now - last).count()));
        last = now;
        ApplyDisplaySettings();
        // The renderer drew and presented in the frame; the rest of the frame's time is slept.
        next += m_framePeriod;
        // The deadline normally advances by whole periods, so small sleep errors do not add up.
        // Once a frame runs late it restarts from now, or the loop would rush through frames
        // without sleeping to catch up.
        if (next < Clock::now()) next = Clock::now();
        std::this_thread::sleep_until(next);
    }
    return 0;
}

}  // namespace vela::app
