#pragma once
// The scripted front end's interpreter: runs a script of player actions and
// checks, one command a line, on a game session in fixed 1/60 s frames (as
// fast as the machine goes). A failed check or a bad line prints the line,
// what was expected and what was found, and ends the run. Made by main for
// one script; draws through the renderer it is given only for `shot`, which
// may be made only at the first `shot` (a script that takes no screenshot
// never starts a renderer).
//
//   tap PATH                 tap-text TEXT            tap-chat
//   wait SECONDS             frames N                 until-text TEXT [TIMEOUT]
//   key back                 focus lost|gained        expect-text PATH TEXT
//   expect-log TEXT          shot FILE.png            quit
//   type TEXT                tap-at X Y
// Blank lines and lines starting with '#' are skipped.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace orin::render {
class Renderer;
}

namespace vela::app {

class GameSession;

class ScriptRunner {
public:
    // What a run ends with, as the process's exit status.
    enum class Result : int { Passed = 0, Failed = 1, BadScript = 2 };

    // Makes the renderer at the first `shot`: nullptr with `error` when it
    // cannot (then that `shot` fails with it, and so does every later one).
    using RendererSource = std::function<orin::render::Renderer*(std::string& error)>;

    // `renderer` may be nullptr (then `shot` fails); messages go to `out`.
    ScriptRunner(GameSession& session, orin::render::Renderer* renderer, std::ostream& out);
    ScriptRunner(GameSession& session, RendererSource renderer, std::ostream& out);

    // Runs the script to its end or its first failure; a script that does
    // not quit itself quits (and saves) at its end.
    Result Run(std::istream& script, std::string_view scriptName);
    // One line; Passed when the run goes on.
    Result RunLine(std::string_view line);

    // How long until-text waits when the line gives no timeout.
    static constexpr double kDefaultTimeout = 10.0;

private:
    Result Fail(std::string_view expected, std::string_view found);
    Result Bad(std::string_view why);
    bool Quit();
    std::string LastLogLines(std::size_t n) const;
    std::string ScreenTexts() const;

    GameSession& m_session;
    orin::render::Renderer* m_renderer;
    RendererSource m_rendererSource;
    std::string m_rendererError;
    std::ostream& m_out;
    std::string m_scriptName = "script";
    int m_lineNo = 0;
    std::string m_line;
    bool m_quit = false;
};

}  // namespace vela::app
