#pragma once
// What a choice asks of the game screen beyond the story player's links: the
// store window, opened from the ticket-shortage box, and the ticket counter,
// refreshed after an option is paid for. The game screen implements it next
// to IGameScreen; the choice cell finds it through StoryHost's game-screen
// link and goes on without it when the screen does not offer it.

namespace vela {

class IChoiceScreen {
public:
    virtual ~IChoiceScreen() = default;
    // The store window's Show().
    virtual void ShowStoreWindow() = 0;
    // The ticket counter's UpdateUI(animate).
    virtual void UpdateTicketCounter(bool animate) = 0;
};

// The ticket counter of the title bar, when the game screen's template
// carries one: the game screen hands UpdateTicketCounter to it.
class ITicketCounter {
public:
    virtual ~ITicketCounter() = default;
    virtual void UpdateUI(bool animate) = 0;
};

// The game screen linked in the current world's StoryHost, if it offers the
// store and the ticket counter.
IChoiceScreen* FindChoiceScreen();

}  // namespace vela
