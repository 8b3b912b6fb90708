// The one-line text field: a tap gives it the keyboard, typed UTF-8 is
// taken whole characters at a time within its limit and filter, Backspace
// takes off one whole character, Enter ends the editing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/input_field.h"
#include "ui_fixture.h"

namespace orin::ui {
namespace {

using testing::UIFixture;

TEST_F(UIFixture, InputFieldTakesWholeCharactersWithinItsLimitAndEndsOnEnter) {
    RectTransform* rt = Panel("Field", nullptr, {100, 100, 400, 80});
    auto* field = rt->gameObject()->AddComponent<InputField>();
    field->characterLimit = 5;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](std::string v) { changes.push_back(v); });
    field->onEndEdit.AddListener([&](std::string v) { ends.push_back(v); });

    world.input().PushText("ignored");
    Step();
    EXPECT_EQ(field->text(), "") << "no keyboard before a tap";
    Tap({200, 140});
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(world.input().TextEntryActive());

    // A control character and a broken sequence are dropped; the limit
    // counts characters, not bytes.
    world.input().PushText("a\xc3\xa9\x01\xff\xe4\xb8\x96");  // a é U+0001 (bad byte) 世
    world.input().PushText("bcd");
    Step();
    EXPECT_EQ(field->text(), "a\xc3\xa9\xe4\xb8\x96"
                             "bc");
    world.input().PushTextKey(TextEvent::Kind::Backspace);
    world.input().PushTextKey(TextEvent::Kind::Backspace);
    world.input().PushTextKey(TextEvent::Kind::Backspace);
    Step();
    EXPECT_EQ(field->text(), "a\xc3\xa9") << "one whole character a key";
    EXPECT_EQ(changes.size(), 2u) << "once a frame that changed it";

    world.input().PushTextKey(TextEvent::Kind::Enter);
    world.input().PushText("late");
    Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(world.input().TextEntryActive());
    EXPECT_EQ(ends, (std::vector<std::string>{"a\xc3\xa9"}));
    EXPECT_EQ(field->text(), "a\xc3\xa9") << "nothing after Enter";
}

TEST_F(UIFixture, AnIdentifierFieldTakesVisibleAsciiOnlyAndANonInteractableOneNothing) {
    RectTransform* rt = Panel("Field", nullptr, {100, 100, 400, 80});
    auto* field = rt->gameObject()->AddComponent<InputField>();
    field->visibleAsciiOnly = true;
    field->SetTextWithoutNotify("id 42\t\xc3\xa9-x");
    EXPECT_EQ(field->text(), "id42-x");

    field->SetInteractable(false);
    Tap({200, 140});
    EXPECT_FALSE(field->isFocused());
    field->SetInteractable(true);
    Tap({200, 140});
    ASSERT_TRUE(field->isFocused());
    // Hidden while editing: the keyboard goes with it.
    rt->gameObject()->SetActive(false);
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(world.input().TextEntryActive());
}

}  // namespace
}  // namespace orin::ui
