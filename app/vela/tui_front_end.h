#pragma once
// The terminal front end: the game as lines of text. New chat rows are
// printed as they arrive (speaker names, lines, pictures and animations as
// short descriptions); whenever the texts or buttons outside the chat change,
// the screen's texts are printed with the buttons a tap would press now:
// the choices numbered first, then the other buttons, and the title bar's
// and tab bar's buttons under fixed letters (BarKeys). Buttons are labelled
// with their visible text, or an icon's name from the string table. The
// player answers with a line: a number or letter presses that button, an
// empty line (Enter) taps the chat, "b" is the back key, "q" quits (saving;
// "s" is kept free for skipping). Made by
// main; runs the game in real time at 60 frames a second, sleeping on the
// input between frames.

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ref.h"

namespace orin {
class GameObject;
}

namespace vela::app {

class GameSession;

class TuiFrontEnd {
public:
    TuiFrontEnd(GameSession& session, int inputFd, std::ostream& out);

    // Runs until the player quits, the game quits or the input ends; the
    // exit status.
    int Run();

    // Prints what changed since the last call (tests and Run).
    void Refresh();
    // Acts on one line the player typed; false when it ends the run.
    bool Handle(std::string_view line);

    // How a button is listed: its texts, or for an icon button its object's
    // name in words, with the number it shows ("Ticket 20").
    static std::string ButtonName(std::string_view objectName, std::string_view label);
    // ButtonName in the game's language: an icon button the game names
    // (the bars' buttons, play, pause, close) gets that name from the
    // string table; the store button adds its ticket count.
    static std::string ButtonLabel(std::string_view objectName, std::string_view label);
    // The fixed letters of the title bar's and tab bar's buttons.
    static constexpr std::string_view BarKeys = "othacpm";

private:
    GameSession& m_session;
    int m_in;
    std::ostream& m_out;
    int m_lastRowIndex = -1;
    std::string m_lastScreen;  // what was printed last, trailing dots cut
    std::vector<orin::Ref<orin::GameObject>> m_buttons;
    std::vector<std::pair<char, orin::Ref<orin::GameObject>>> m_keyed;
    std::string m_pending;
};

}  // namespace vela::app
