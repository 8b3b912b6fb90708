/*
 * Plays a game session from a terminal. Run steps the session by real time, lets Refresh print
 * what is new, then waits for input until the next frame is due and gives each finished line to
 * Handle. Refresh also stores the buttons it listed in m_buttons and m_keyed, where Handle looks
 * up a typed number or letter, so a Refresh has to come before a press can work. Handle itself
 * steps no frame; the steps in Run carry the game on. After the loop, Run gives a requested quit
 * up to 60 more frames.
 */
#include "app/vela/tui_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ostream>

#include "app/vela/game_session.h"
#include "app/vela/ui_snapshot.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"
#include "game/story/select_cell.h"
#include "game/story/story_skip.h"

namespace vela::app {

std::string TuiFrontEnd::ButtonName(std::string_view objectName, std::string_view label) {
    const bool number = !label.empty() && std::all_of(label.begin(), label.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == ' ';
    });
    if (!label.empty() && !number) return std::string(label);
    // An icon button: its object's name in words ("CharacterListButton" ->
    // "Character List"), with the count it shows, if any ("Ticket 20").
    std::string_view name = objectName;
    for (std::string_view suffix : {"Button", "Btn"}) {
        // The size test keeps a name that is nothing but the suffix, so "Button" stays "Button"
        // while "PlayBtn" becomes "Play".
        if (name.size() > suffix.size() && name.ends_with(suffix)) name.remove_suffix(suffix.size());
    }
    std::string words;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_') {
            words += ' ';
            continue;
        }
        const bool upper = c >= 'A' && c <= 'Z';
        // A blank goes in only where a capital follows a small letter, so a run of capitals stays
        // together: "HUDMenu" is unchanged.
        const bool afterLower = i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z';
        if (upper && afterLower) words += ' ';
        words += c;
    }
    if (words.empty()) words = std::string(objectName);
    if (number) words += " " + std::string(label);
    return words;
}

namespace {

// Texts of the terminal's own labels.
constexpr int kChatTabTxt = 9041;
constexpr int kPlayTxt = 9042;
constexpr int kPauseTxt = 9043;
constexpr int kTicketsTxt = 9044;
constexpr int kCloseTxt = 9045;
constexpr int kSkipTxt = 9320;
constexpr int kChosenBeforeTxt = 9323;

std::string Lang(int code) { return std::string(StringTable::Get().Lang(code).content); }

// The same test as in ButtonName, and the two have to agree: ButtonLabel passes on what it takes
// for a count, and ButtonName must put that after the name instead of returning it alone.
bool OnlyANumber(std::string_view label) {
    return !label.empty() && std::all_of(label.begin(), label.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == ' ';
    });
}

// The game screen's bar buttons in the order of TuiFrontEnd::BarKeys.
std::vector<orin::GameObject*> BarButtons() {
    std::vector<orin::GameObject*> out;
    GameUIComponent* game = GameUIComponent::Get();
    auto of = [](const auto& ref) -> orin::GameObject* {
        const auto* b = ref.Get();
        return b ? b->gameObject() : nullptr;
    };
    if (!game) return out;
    // A button that is not there leaves a nullptr in its place, because Refresh turns a position
    // in this list into the key at the same position in BarKeys. Dropping or reordering an entry
    // would shift the letters.
    out = {of(game->m_settingButton),
           of(game->m_storeButton),
           of(game->tabNavigationHistoryButton),
           of(game->tabNavigationAchievementButton),
           of(game->tabNavigationChatButton),
           of(game->tabNavigationCharacterListButton),
           of(game->tabNavigationTimelineButton)};
    return out;
}

}  // namespace

// A label with words in it wins, then the string table's text for a known object name, and last
// the object's name through ButtonName. A number on a known button is shown as a ticket count:
// "20" puts the tickets text and 20 in brackets after the name.
std::string TuiFrontEnd::ButtonLabel(std::string_view objectName, std::string_view label) {
    if (!label.empty() && !OnlyANumber(label)) return std::string(label);
    struct Named {
        std::string_view object;
        int code;
    };
    static constexpr Named kNamed[] = {
        {"SettingButton", Define::SETTING},       {"StoreButton", Define::STORE},
        {"AchievementButton", Define::ACHIEVEMENT}, {"HistoryButton", Define::ALBUM},
        {"ChatButton", kChatTabTxt},              {"CharacterListButton", Define::CHARACTER},
        {"TimelineButton", Define::TIME_LINE},    {"PlayBtn", kPlayTxt},
        {"PauseBtn", kPauseTxt},                  {"CloseButton", kCloseTxt},
        {"SkipBtn", kSkipTxt},
    };
    for (const Named& n : kNamed) {
        if (n.object != objectName) continue;
        std::string name = Lang(n.code);
        // With no text in the string table, the loop ends and ButtonName makes the words.
        if (name.empty()) break;
        if (!label.empty()) name += " (" + Lang(kTicketsTxt) + ": " + std::string(label) + ")";
        return name;
    }
    return ButtonName(objectName, label);
}

TuiFrontEnd::TuiFrontEnd(GameSession& session, int inputFd, std::ostream& out)
    : m_session(session), m_in(inputFd), m_out(out) {}

void TuiFrontEnd::Refresh() {
    // Rows are printed once, in log order; a row laid out again later keeps
    // its first print.
    for (const auto& [index, line] : m_session.chatLog()) {
        if (index <= m_lastRowIndex) continue;
        m_out << "  " << line << '\n';
        m_lastRowIndex = index;
    }
    UiSnapshot snap(m_session.world());
    std::string screen;
    GameUIComponent* game = GameUIComponent::Get();
    const orin::ui::Text* counter = game ? game->m_ticketCountText.Get() : nullptr;
    for (std::size_t i = 0; i < snap.panelTexts().size(); ++i) {
        const std::string& t = snap.panelTexts()[i];
        // The ticket count says what it counts.
        if (counter && snap.panelTextObjects()[i] == counter) {
            screen += "| " + Lang(kTicketsTxt) + ": " + t + '\n';
        } else {
            screen += "| " + t + '\n';
        }
    }
    // Choices first, so their numbers start at 1 whatever else is on screen;
    // the bars' buttons keep their letters.
    const std::vector<orin::GameObject*> bar = BarButtons();
    // Refs, not plain pointers, as the lists are kept until the next Refresh and Handle tests an
    // entry before it taps it.
    std::vector<orin::Ref<orin::GameObject>> buttons;
    std::vector<std::pair<char, orin::Ref<orin::GameObject>>> keyed;
    std::string numbered;
    std::string lettered;
    for (int pass = 0; pass < 2; ++pass) {
        for (const PressableButton& b : snap.buttons()) {
            const auto at = std::find(bar.begin(), bar.end(), b.object);
            if (at != bar.end()) {
                // Bar buttons are met in both passes but listed only in the second, so none
                // appears twice.
                if (pass == 1) {
                    const char key = BarKeys[static_cast<std::size_t>(at - bar.begin())];
                    lettered += "  " + std::string(1, key) + ") " + ButtonLabel(b.object->name(), b.label) + '\n';
                    keyed.emplace_back(key, b.object);
                }
                continue;
            }
            // The first pass takes the buttons in the chat, the second those outside it.
            if (b.inChat != (pass == 0)) continue;
            std::string label = ButtonLabel(b.object->name(), b.label);
            // An answer taken in an earlier play-through says so.
            if (const orin::GameObject* mark = b.object->Find(SelectCell::CHOSEN_MARK); mark && mark->activeSelf()) {
                label += " [" + Lang(kChosenBeforeTxt) + "]";
            }
            // The number is the place in `buttons` plus one, which Handle undoes: after two
            // answers in the chat, the next button is 3 and sits at index 2.
            numbered += "  " + std::to_string(buttons.size() + 1) + ") " + label + '\n';
            buttons.emplace_back(b.object);
        }
    }
    screen += numbered + lettered;
    // Dots that come and go at the end of a line are an animation
    // ("Loading..."), not a new screen worth printing again.
    std::string key;
    key.reserve(screen.size());
    for (std::size_t at = 0; at < screen.size();) {
        std::size_t end = screen.find('\n', at);
        if (end == std::string::npos) end = screen.size();
        // "Loading." and "Loading..." both come to "Loading" in the key, while `screen` keeps its
        // dots for printing.
        std::size_t cut = end;
        while (cut > at && screen[cut - 1] == '.') --cut;
        key.append(screen, at, cut - at);
        key += '\n';
        at = end + 1;
    }
    if (key != m_lastScreen) {
        m_out << "----\n" << screen << "[number or letter: press, Enter: tap the chat, s: skip, b: back, q: quit]\n";
        m_lastScreen = std::move(key);
    }
    // Replaced even when nothing was printed, since a screen that reads the same may by now have
    // other objects behind it.
    m_buttons = std::move(buttons);
    m_keyed = std::move(keyed);
    m_out.flush();
}

// Returns false only for q, which ends Run's loop; a line it does not know prints a message and
// play goes on. Blanks at the ends do not count, so a line of nothing but blanks acts as Enter.
bool TuiFrontEnd::Handle(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line == "q") {
        m_session.RequestQuit();
        return false;
    }
    if (line == "b") {
        m_session.BackKey();
        return true;
    }
    if (line == "s") {
        // The fast-forward, as the game screen's control switches it.
        GameUIComponent* game = GameUIComponent::Get();
        ChatUIComponent* chat = game ? game->chatUIComponent.Get() : nullptr;
        if (chat && chat->gameObject()->activeInHierarchy() && game->focused() &&
            game->currentSelectedTabUI() == TabUIType::Chat) {
            StorySkip::Toggle(*chat);
            // Read after the toggle, so ">>" means that skipping is now on.
            m_out << (StorySkip::Get().Skipping() ? ">> " : "|| ") << Lang(kSkipTxt) << '\n';
        } else {
            m_out << "? no chat to skip\n";
        }
        return true;
    }
    if (line.empty()) {
        GameUIComponent* game = GameUIComponent::Get();
        ChatUIComponent* chat = game ? game->chatUIComponent.Get() : nullptr;
        if (chat && chat->gameObject()->activeInHierarchy()) {
            m_session.TapObject(*chat->gameObject());
        } else {
            m_session.TapAt({540.0f, 960.0f});  // the title and other full-screen taps
        }
        return true;
    }
    // The letters q, b and s are dealt with above, so a bar key using one of them would never get
    // here. m_keyed holds only the bar buttons found by the last Refresh, so a letter in BarKeys
    // can still have no button.
    if (line.size() == 1 && BarKeys.find(line.front()) != std::string_view::npos) {
        for (const auto& [key, button] : m_keyed) {
            if (key == line.front() && button) {
                m_session.TapObject(*button.Get());
                return true;
            }
        }
        m_out << "? no button " << line << '\n';
        return true;
    }
    std::size_t number = 0;
    for (char c : line) {
        // The bound is tested before the next digit goes in, so the number stays at 10009 or less
        // and cannot overflow, however long the line is.
        if (c < '0' || c > '9' || number > 1000) {
            m_out << "? " << line << '\n';
            return true;
        }
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    // Zero is refused first, because number - 1 would wrap to a huge index.
    if (number == 0 || number > m_buttons.size() || !m_buttons[number - 1]) {
        m_out << "? no button " << line << '\n';
        return true;
    }
    m_session.TapObject(*m_buttons[number - 1].Get());
    return true;
}

int TuiFrontEnd::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool inputOpen = true;
    bool running = true;
    while (running && !m_session.quit()) {
        const auto now = Clock::now();
        // Capped, so that after a long stall the game moves on by 0.1 s and does not leap over the
        // lost time.
        const double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
        last = now;
        m_session.Step(dt);
        Refresh();
        // Sleep on the input until the next frame is due.
        const auto next = now + std::chrono::microseconds(16667);
        // Cut down to whole milliseconds, so a frame of 16.667 ms waits 16 at most. When the step
        // and printing took longer than a frame this is negative, and the max below turns it into
        // no wait.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        pollfd p{m_in, POLLIN, 0};
        // poll is both the sleep and the watch for input, and returns early when some arrives. At
        // the end of input it would return at once every time, so from then on usleep keeps the
        // pace.
        const int ready = inputOpen ? ::poll(&p, 1, static_cast<int>(std::max<long long>(0, wait))) : 0;
        if (!inputOpen) ::usleep(static_cast<useconds_t>(std::max<long long>(0, wait) * 1000));
        if (ready > 0) {
            char buf[256];
            const ssize_t got = ::read(m_in, buf, sizeof buf);
            // poll has reported the input ready, so a read of 0 bytes means its end. A read broken
            // off by a signal (EINTR) is left for the next round.
            if (got == 0 || (got < 0 && errno != EINTR)) {
                // The input ended: the game quits the way "q" does.
                inputOpen = false;
                m_session.RequestQuit();
            } else if (got > 0) {
                m_pending.append(buf, static_cast<std::size_t>(got));
            }
            std::size_t nl;
            // One read may bring several lines or part of one: from "1\nb" the line "1" is handled
            // and "b" waits in m_pending for its newline. Lines handled in one go share the button
            // lists of the last Refresh.
            while ((nl = m_pending.find('\n')) != std::string::npos) {
                // A copy, because the erase that follows would pull the text from under a view
                // into m_pending.
                const std::string line = m_pending.substr(0, nl);
                m_pending.erase(0, nl + 1);
                if (!Handle(line)) {
                    running = false;
                    break;
                }
            }
        }
    }
    // The frames that dispatch the quit, so the game saves.
    for (int i = 0; i < 60 && !m_session.quit(); ++i) m_session.Step();
    m_out << "bye\n";
    m_out.flush();
    return 0;
}

}  // namespace vela::app
