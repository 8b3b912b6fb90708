// How the terminal front end lists a button: its texts, or for an icon
// button (no text, or only a count) its object's name in words.

#include <gtest/gtest.h>

#include "app/vela/tui_front_end.h"

namespace vela::app::test {
namespace {

TEST(TuiButtonName, TextsOrTheObjectsNameInWords) {
    const struct {
        const char* object;
        const char* label;
        const char* listed;
    } cases[] = {
        {"OptionButton", "Did he say anything to you?", "Did he say anything to you?"},
        {"SettingButton", "", "Setting"},
        {"PauseBtn", "", "Pause"},
        {"CharacterListButton", "", "Character List"},
        {"TicketButton", "20", "Ticket 20"},
        {"TicketButton", "1,250", "Ticket 1,250"},
        {"close_button", "", "close button"},
        {"Button", "", "Button"},
        {"UIButton", "", "UI"},
        {"Yes", "Yes", "Yes"},
        {"NoticeButton", "2 new", "2 new"},  // a text with a number is a text
    };
    for (const auto& c : cases) EXPECT_EQ(TuiFrontEnd::ButtonName(c.object, c.label), c.listed) << c.object;
}

}  // namespace
}  // namespace vela::app::test
