/*
 * Turns each line of a script into input on the game session or a check of what it shows. Run
 * feeds RunLine, which splits off the command word and works on the rest. Taps, keys, typed text
 * and focus changes are followed by one frame, while expect-text and expect-log look at the
 * session as it stands. Fail and Bad print the line kept in m_line and return the result that ends
 * the run. Quit, reached by the command or at the script's end, gives the session up to 60 frames
 * to finish.
 */
#include "app/vela/script_runner.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

#include "app/vela/game_session.h"
#include "app/vela/ui_snapshot.h"
#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"

namespace vela::app {
namespace {

// The carriage return is cut only from the back, where std::getline leaves it when a script has
// CRLF line ends.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The first word of `s`, and `s` moved past it.
std::string_view Word(std::string_view& s) {
    s = Trim(s);
    // From "tap-at 540 960" this gives "tap-at" and leaves "540 960". Both are views into the
    // caller's text and hold only as long as it does. With no blank left the rest becomes empty,
    // which is how callers tell that nothing follows.
    const std::size_t end = s.find_first_of(" \t");
    std::string_view word = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view{} : Trim(s.substr(end));
    return word;
}

// A text argument; surrounding double quotes keep blanks at its ends.
std::string_view TextArg(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

// Takes the text only if all of it is one finite number, zero or more: "1.5" passes, "1.5s" stops
// short of the end, and "-1", "inf" and "nan" fail the last tests. `out` may have been written
// even when the result is false.
bool Number(std::string_view s, double& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size() && std::isfinite(out) && out >= 0.0;
}

// Rounds to the nearest frame: at 1/60 s a frame, 1.5 s is 90 frames, 0.01 s (0.6 of a frame) is 1
// and 0.005 s (0.3) is none.
int FramesFor(double seconds) { return static_cast<int>(std::lround(seconds / GameSession::kFrame)); }

}  // namespace

ScriptRunner::ScriptRunner(GameSession& session, orin::render::Renderer* renderer, std::ostream& out)
    : m_session(session), m_renderer(renderer), m_out(out) {
    // A script plays the desktop game, which has the developer key of its own.
    m_session.world().input().SetHasDeveloperKey(true);
}

// Hands on to the other constructor with no renderer, so the developer key is set here too; the
// source then waits until a `shot` needs it.
ScriptRunner::ScriptRunner(GameSession& session, RendererSource renderer, std::ostream& out)
    : ScriptRunner(session, static_cast<orin::render::Renderer*>(nullptr), out) {
    m_rendererSource = std::move(renderer);
}

ScriptRunner::Result ScriptRunner::Run(std::istream& script, std::string_view scriptName) {
    m_scriptName = std::string(scriptName);
    std::string line;
    // What follows a script's quit is never read, as after a program's end.
    // A script given after an earlier one quit the game still runs its lines
    // against the world as it was left (a test may look at it, or go on).
    const bool quitBefore = m_session.quit();
    m_quit = false;
    while (!m_quit && std::getline(script, line)) {
        ++m_lineNo;
        // A failed or bad line returns before the Quit below, so the session is left as it stands
        // at that line.
        if (Result r = RunLine(line); r != Result::Passed) return r;
        // Catches a game that quit by something other than the quit command, such as a key or a
        // tap. Without quitBefore, a script started on a game that had already quit would end
        // after its first line.
        if (!quitBefore && m_session.quit()) m_quit = true;
    }
    if (!m_quit && !m_session.quit()) Quit();
    return Result::Passed;
}

ScriptRunner::Result ScriptRunner::Fail(std::string_view expected, std::string_view found) {
    m_out << m_scriptName << ':' << m_lineNo << ": " << Trim(m_line) << "\n  expected: " << expected
          << "\n  found: " << found << '\n';
    return Result::Failed;
}

ScriptRunner::Result ScriptRunner::Bad(std::string_view why) {
    m_out << m_scriptName << ':' << m_lineNo << ": " << Trim(m_line) << "\n  " << why << '\n';
    return Result::BadScript;
}

bool ScriptRunner::Quit() {
    // Set before the steps, so Run reads no further line even if the session is still running
    // after 60 frames.
    m_quit = true;
    m_session.RequestQuit();
    for (int i = 0; i < 60 && !m_session.quit(); ++i) m_session.Step();
    return m_session.quit();
}

std::string ScriptRunner::LastLogLines(std::size_t n) const {
    const std::vector<std::string> lines = m_session.ChatLines();
    if (lines.empty()) return "(no chat rows)";
    std::string out;
    // Compared before subtracting because the sizes are unsigned: with 3 rows and n of 5, the
    // difference would wrap to a huge index. With 12 rows it starts at index 7 and gives the last
    // five.
    for (std::size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) {
        out += "\n    " + lines[i];
    }
    return out;
}

std::string ScriptRunner::ScreenTexts() const {
    UiSnapshot snap(m_session.world());
    std::string out;
    for (const std::string& t : snap.panelTexts()) out += "\n    " + t;
    // Listed by the paths tap takes, so one can be copied into the script.
    for (const PressableButton& b : snap.buttons()) {
        out += "\n    [" + b.label + "] " + UiSnapshot::PathOf(m_session.world(), *b.object);
    }
    return out.empty() ? std::string("(nothing on screen)") : out;
}

ScriptRunner::Result ScriptRunner::RunLine(std::string_view line) {
    m_line = std::string(line);
    std::string_view rest = Trim(line);
    if (rest.empty() || rest.front() == '#') return Result::Passed;
    const std::string_view cmd = Word(rest);

    if (cmd == "tap") {
        if (rest.empty()) return Bad("tap needs a path");
        // All of the rest is the path, so it may contain blanks; expect-text, which has a text
        // after its path, ends the path at the first blank.
        orin::GameObject* object = UiSnapshot::FindPath(m_session.world(), rest);
        if (!object || !object->activeInHierarchy()) return Fail(std::string("an active object at ") + std::string(rest), object ? "it is inactive" : "no such object");
        if (!m_session.TapObject(*object)) return Fail("an object with a rect", "no rect");
        m_session.Step();
        return Result::Passed;
    }
    if (cmd == "tap-text") {
        const std::string_view text = TextArg(rest);
        if (text.empty()) return Bad("tap-text needs a text");
        UiSnapshot snap(m_session.world());
        const PressableButton* button = snap.FindButton(text);
        if (!button) return Fail("a pressable button with \"" + std::string(text) + "\"", ScreenTexts());
        m_session.TapObject(*button->object);
        m_session.Step();
        return Result::Passed;
    }
    if (cmd == "tap-chat") {
        GameUIComponent* game = GameUIComponent::Get();
        ChatUIComponent* chat = game ? game->chatUIComponent.Get() : nullptr;
        // Off the game screen (the title) the tap lands mid-screen, as on the chat.
        if (chat && chat->gameObject()->activeInHierarchy()) {
            m_session.TapObject(*chat->gameObject());
        } else {
            m_session.TapAt({540.0f, 960.0f});
        }
        m_session.Step();
        return Result::Passed;
    }
    if (cmd == "wait" || cmd == "frames") {
        double n = 0.0;
        // Word takes the number off `rest` before the second test looks at it, so anything left
        // over, as in "wait 1 2", makes the line bad.
        if (!Number(Word(rest), n) || !rest.empty()) return Bad(std::string(cmd) + " needs one number");
        const int frames = cmd == "wait" ? FramesFor(n) : static_cast<int>(n);
        // The cast drops the fraction, so "frames 2.5" gives 2, which differs from 2.5 and is
        // refused.
        if (cmd == "frames" && static_cast<double>(frames) != n) return Bad("frames needs a whole number");
        m_session.Frames(frames);
        return Result::Passed;
    }
    if (cmd == "until-text") {
        double timeout = kDefaultTimeout;
        std::string_view text = rest;
        // The last word is the timeout if it reads as a number: `until-text Chapter 2` waits 2 s
        // for "Chapter". In `until-text "Chapter 2"` the last word is `2"`, no number, so the
        // whole text is sought for the default time. In `until-text 5` no blank comes before the
        // 5, so it stays the text.
        if (const std::size_t sp = rest.find_last_of(" \t"); sp != std::string_view::npos) {
            double t = 0.0;
            if (Number(rest.substr(sp + 1), t)) {
                timeout = t;
                text = Trim(rest.substr(0, sp));
            }
        }
        text = TextArg(text);
        if (text.empty()) return Bad("until-text needs a text");
        const int maxFrames = FramesFor(timeout);
        for (int i = 0;; ++i) {
            // Looks before it steps, so a text already there passes without a frame, and a timeout
            // of 0 still gets one look; 10 s means up to 600 steps and 601 looks. The snapshot is
            // made anew each round because the step may have changed the screen.
            if (UiSnapshot(m_session.world()).HasText(text)) return Result::Passed;
            for (const std::string& l : m_session.ChatLines()) {
                if (l.find(text) != std::string::npos) return Result::Passed;
            }
            if (i >= maxFrames || m_session.quit()) break;
            m_session.Step();
        }
        return Fail("\"" + std::string(text) + "\" on screen within " + std::to_string(timeout) + " s", ScreenTexts());
    }
    if (cmd == "key") {
        if (rest == "back") {
            m_session.BackKey();
        } else if (rest == "f12") {
            m_session.DeveloperKey();
        } else {
            return Bad("key knows back and f12");
        }
        m_session.Step();
        return Result::Passed;
    }
    if (cmd == "tap-at") {
        // A canvas point (1080 x 1920, y up), for what has no path of its own
        // (a row of an open drop list).
        double x = 0.0, y = 0.0;
        if (!Number(Word(rest), x) || !Number(Word(rest), y) || !rest.empty()) return Bad("tap-at needs X and Y");
        m_session.TapAt({static_cast<float>(x), static_cast<float>(y)});
        m_session.Step();
        return Result::Passed;
    }
    if (cmd == "type") {
        // Typed text for the text field that has the keyboard.
        const std::string_view text = TextArg(rest);
        if (text.empty()) return Bad("type needs a text");
        m_session.world().input().PushText(std::string(text));
        m_session.Step();
        return Result::Passed;
    }
    if (cmd == "focus") {
        if (rest != "lost" && rest != "gained") return Bad("focus lost or focus gained");
        m_session.Focus(rest == "gained");
        m_session.Step();
        return Result::Passed;
    }
    if (cmd == "expect-text") {
        const std::string_view path = Word(rest);
        const std::string_view text = TextArg(rest);
        if (path.empty() || text.empty()) return Bad("expect-text needs a path and a text");
        orin::GameObject* object = UiSnapshot::FindPath(m_session.world(), path);
        if (!object) return Fail("\"" + std::string(text) + "\" at " + std::string(path), "no such object");
        // An inactive object counts as showing nothing, and as the wanted text is never empty the
        // search then fails; the message below tells the two cases apart.
        const std::string shown = object->activeInHierarchy() ? UiSnapshot::TextsOf(*object) : std::string();
        if (shown.find(text) == std::string::npos) {
            return Fail("\"" + std::string(text) + "\" at " + std::string(path),
                        object->activeInHierarchy() ? "\"" + shown + "\"" : std::string("the object is inactive"));
        }
        return Result::Passed;
    }
    if (cmd == "expect-log") {
        const std::string_view text = TextArg(rest);
        if (text.empty()) return Bad("expect-log needs a text");
        // Looks once through the rows the log has now; until-text is the command that waits for a
        // row.
        for (const std::string& l : m_session.ChatLines()) {
            if (l.find(text) != std::string::npos) return Result::Passed;
        }
        return Fail("a chat row with \"" + std::string(text) + "\"", "the last rows:" + LastLogLines(5));
    }
    if (cmd == "shot") {
        if (rest.empty()) return Bad("shot needs a file name");
        if (!m_renderer && m_rendererSource) {
            // The source is called once and then dropped, whatever it returned. Its error stays in
            // a member so that later shots can still report why there is no renderer.
            m_renderer = m_rendererSource(m_rendererError);
            m_rendererSource = nullptr;
            if (!m_renderer && m_rendererError.empty()) m_rendererError = "no renderer";
        }
        if (!m_renderer) {
            return Fail("a screenshot in " + std::string(rest), m_rendererError.empty() ? "no renderer" : m_rendererError);
        }
        std::string error;
        if (!m_renderer->SaveScreenshot(m_session.world(), std::string(rest), error)) {
            return Fail("a screenshot in " + std::string(rest), error);
        }
        return Result::Passed;
    }
    if (cmd == "quit") {
        if (!rest.empty()) return Bad("quit takes nothing");
        if (!Quit()) return Fail("the game to quit", "it is still running after 60 frames");
        return Result::Passed;
    }
    return Bad("unknown command \"" + std::string(cmd) + "\"");
}

}  // namespace vela::app
