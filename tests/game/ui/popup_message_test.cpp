// Message boxes from the game's templates: sizes that follow the text (one
// and two buttons, the taller button's size copied, the minimum height),
// buttons that only run their action, Dispose and its close callback, and
// the utility's current box that the back key closes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/text/font.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/object_pool.h"
#include "engine/ui/text.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "ui_kit_fixture.h"

namespace vela {
namespace {

using Type = PopupMessageUtility::MessageType;

// Must stay short enough for one line: the growth test asserts that its height plus the padding is
// still under the template's minimum.
const char* kShort = "Leave the game?";
// Long enough that its wrapped height passes three times that of a one-line message, which takes
// the background above the minimum in both the no-button and the one-button box.
const char* kLongMessage =
    "The storm has cut the ferry line. If you go back now, the night you spent on the island will be lost and the "
    "keeper's log stays closed. Go back to the title anyway?";
// Wraps to two lines inside the button's label width.
const char* kLongLabel = "Restart from the last checkpoint";

class PopupMessageTest : public testing::UIKitFixture {
protected:
    // Looked up again on each call, not cached, because the font test adds a utility of its own to
    // the scene and Get must then return that one.
    PopupMessageUtility& utility() { return PopupMessageUtility::Get(); }

    static orin::ui::RectTransform* RectOf(const orin::Component* c) {
        return c->gameObject()->GetComponent<orin::ui::RectTransform>();
    }
    static float Height(const orin::Component* c) { return RectOf(c)->sizeDelta().y; }
    static orin::Vec2 Size(const orin::Component* c) { return RectOf(c)->sizeDelta(); }
    static float BackgroundHeight(const PopupMessage* box) { return box->backgroundImageRect->sizeDelta().y; }
    // The height a label needs at a width, measured on its own.
    static float PreferredHeight(orin::ui::Text* text, float width) {
        // The label is narrowed or widened in place, measured and put back to its old size, so a
        // test can measure between two checks without disturbing the layout that SetupElement
        // left. The result is an independent figure to hold against the height the box chose.
        orin::ui::RectTransform* rect = RectOf(text);
        const orin::Vec2 keep = rect->sizeDelta();
        rect->SetSizeDelta({width, 0});
        const float h = orin::ui::LayoutUtility::GetPreferredHeight(rect);
        rect->SetSizeDelta(keep);
        return h;
    }
};

TEST_F(PopupMessageTest, TheTemplatesComeWithTheirLayoutValues) {
    for (Type type : {Type::NoButton, Type::OneButton, Type::TwoButton}) {
        PopupMessage* box = utility().CreateMessage(type);
        ASSERT_NE(box, nullptr);
        EXPECT_GT(box->defaultMessageHeight, 0);
        EXPECT_GT(box->contentPadding, 0);
        EXPECT_TRUE(box->mainText);
        EXPECT_TRUE(box->backgroundImageRect);
        // The enum values double as button counts: NoButton is 0, OneButton 1 and TwoButton 2.
        // Renumbering them would break this check and the cast of 3 used further down as a type
        // that does not exist.
        EXPECT_EQ(box->buttons.size(), static_cast<std::size_t>(type));
        for (const auto& b : box->buttons) EXPECT_TRUE(b && b->text) << "each button with its own label";
        box->Dispose();
    }
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(PopupMessageTest, ANoButtonBoxGrowsWithItsTextFromTheMinimum) {
    PopupMessage* box = utility().CreateMessage(Type::NoButton);
    // Read before the first setup, so the last check compares against the template's own width and
    // not one that a setup has already written.
    const float width = box->backgroundImageRect->sizeDelta().x;

    box->SetupElement(kShort);
    const float oneLine = Height(box->mainText.Get());
    EXPECT_EQ(Size(box->mainText.Get()).x, box->mainTextMaxWidth);
    EXPECT_FLOAT_EQ(oneLine, PreferredHeight(box->mainText.Get(), box->mainTextMaxWidth));
    // Guards the next check: if one line plus padding already reached the minimum, the box would
    // have grown and the clamp to the default height would go untested.
    ASSERT_LT(oneLine + box->contentPadding, box->defaultMessageHeight);
    EXPECT_FLOAT_EQ(BackgroundHeight(box), box->defaultMessageHeight) << "never below the default";

    box->SetupElement(kLongMessage);
    const float h = Height(box->mainText.Get());
    EXPECT_GT(h, 3 * oneLine) << "the long message wraps";
    // With no button there is neither a button height nor contentSpacing in the sum, just the text
    // and the padding.
    EXPECT_FLOAT_EQ(BackgroundHeight(box), h + box->contentPadding);
    EXPECT_FLOAT_EQ(box->backgroundImageRect->sizeDelta().x, width) << "the width is the template's";
}

TEST_F(PopupMessageTest, AOneButtonBoxMakesRoomForItsButton) {
    PopupMessage* box = utility().CreateMessage(Type::OneButton);
    UIExtension::Button* button = box->buttons[0].Get();

    box->SetupElement(kShort, "OK", [] {});
    // The height of a one-line label, kept as the yardstick for the wrapped label below.
    const float labelLine = Height(button->text.Get());
    // The button is as wide as the widest label allowed plus padding, even for "OK"; its width
    // does not shrink to the text. The height does follow the label.
    EXPECT_EQ(Size(button), orin::Vec2(box->buttonTextMaxWidth + box->buttonPadding.x, labelLine + box->buttonPadding.y));
    EXPECT_FLOAT_EQ(BackgroundHeight(box), box->defaultMessageHeight)
        << "a short message and label stay at the minimum";

    // A one-line message with a long label: the button grows, and so does
    // the background, never below the minimum.
    box->SetupElement(kShort, kLongLabel, [] {});
    const float label = Height(button->text.Get());
    EXPECT_FLOAT_EQ(label, PreferredHeight(button->text.Get(), box->buttonTextMaxWidth));
    // One unit of slack, since two wrapped lines need not measure exactly twice a single line.
    EXPECT_GE(label, 2 * labelLine - 1) << "the label wraps";
    EXPECT_FLOAT_EQ(Height(button), label + box->buttonPadding.y);
    const float expected = Height(box->mainText.Get()) + Height(button) + box->contentSpacing + box->contentPadding;
    EXPECT_FLOAT_EQ(BackgroundHeight(box), std::max(box->defaultMessageHeight, expected));
    // Without this the check above could pass on the minimum alone and prove nothing about the
    // sum.
    EXPECT_GT(expected, box->defaultMessageHeight) << "this case does grow the box";

    // The same box goes from a wrapped label back to a short one, so the button has to be measured
    // afresh. No minimum is applied in the expected value because the long message alone is taller
    // than it.
    box->SetupElement(kLongMessage, "OK", [] {});
    EXPECT_FLOAT_EQ(BackgroundHeight(box),
                    Height(box->mainText.Get()) + Height(button) + box->contentSpacing + box->contentPadding);
}

TEST_F(PopupMessageTest, TwoButtonsTakeTheSizeOfTheTallerOne) {
    PopupMessage* box = utility().CreateMessage(Type::TwoButton);
    UIExtension::Button* first = box->buttons[0].Get();
    UIExtension::Button* second = box->buttons[1].Get();
    const float padY = box->buttonPadding.y;

    struct Row {
        const char* name;
        const char* label1;
        const char* label2;
        // Points at the button whose own label decides the common height. With equal labels either
        // would do, and the first is named.
        const UIExtension::Button* taller;  // whose label sets the height
    };
    const Row rows[] = {
        {"second label wraps", "Yes", kLongLabel, second},
        {"first label wraps", kLongLabel, "No", first},
        {"equal labels", "Yes", "No", first},
    };
    // All rows reuse one box. The second row needs the first button to grow and the second to
    // follow, the reverse of the row before, so a size left over from an earlier setup or a copy
    // in one fixed direction would show.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        box->SetupElement(kShort, row.label1, [] {}, row.label2, [] {});
        const float labelHeight = Height(row.taller->text.Get());
        EXPECT_EQ(Size(first), Size(second));
        EXPECT_FLOAT_EQ(Height(first), labelHeight + padY);
        const float expected = Height(box->mainText.Get()) + Height(first) + box->contentSpacing + box->contentPadding;
        EXPECT_FLOAT_EQ(BackgroundHeight(box), std::max(box->defaultMessageHeight, expected));
    }
    EXPECT_GT(Height(box->buttons[0]->text.Get()), 0.0f);
}

TEST_F(PopupMessageTest, AButtonRunsOnlyItsActionAndTheCallerDisposes) {
    PopupMessage* box = utility().CreateMessage(Type::TwoButton);
    std::vector<std::string> log;
    // The last argument is the close callback. It must not run on a press, so "closed" is missing
    // from the log after the first tap.
    box->SetupElement(kShort, "Yes", [&] { log.push_back("yes"); }, "No", [&] { log.push_back("no"); },
                      [&] { log.push_back("closed"); });
    Step();
    Tap(box->buttons[0]->gameObject());
    EXPECT_EQ(log, (std::vector<std::string>{"yes"}));
    EXPECT_TRUE(box->gameObject()->activeInHierarchy()) << "a press does not close the box";

    // Set up again (a reused box): the old actions are gone.
    box->SetupElement(kShort, "Again", [&] { log.push_back("again"); }, "No", [&] {
        // Logged before Dispose, so a close callback left from the first setup would add "closed"
        // after this entry and the comparison of the whole log would fail.
        log.push_back("no, disposed");
        box->Dispose();
    });
    Tap(box->buttons[0]->gameObject());
    Tap(box->buttons[1]->gameObject());
    EXPECT_EQ(log, (std::vector<std::string>{"yes", "again", "no, disposed"}))
        << "the first setup's close callback was replaced by none";
    EXPECT_FALSE(box->gameObject()->activeInHierarchy());
    // Three taps were made, one before the second setup and two after it, so replacing the actions
    // must not lose the click sound.
    EXPECT_GE(ClickSounds(), 3) << "the game's buttons click";
}

TEST_F(PopupMessageTest, DisposeRecyclesThenRunsTheCallbackOnce) {
    PopupMessage* box = utility().CreateMessage(Type::NoButton);
    int calls = 0;
    bool inactiveWhenCalled = false;
    box->SetupElement("Saving...", [&] {
        ++calls;
        // Samples the state at the moment of the call, which is how the test learns the order:
        // deactivate first, call back second.
        inactiveWhenCalled = !box->gameObject()->activeSelf();
    });
    EXPECT_TRUE(box->HasCloseCallback());
    box->Dispose();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(inactiveWhenCalled) << "the box is back in its pool first";
    EXPECT_FALSE(box->HasCloseCallback());
    EXPECT_EQ(box->gameObject()->parent(), orin::ui::ObjectPool::Get().root());
    // A second Dispose on a box already in the pool must be harmless to the caller: the count
    // stays at 1.
    box->Dispose();
    EXPECT_EQ(calls, 1) << "cleared after it ran";

    // A callback that opens the next box from the same pool keeps that box's
    // own callback.
    int second = 0;
    box = utility().CreateMessage(Type::NoButton);
    // The first box is already recycled when this runs, so the next one may be the very same
    // object. Dispose therefore has to let go of its callback before calling it; clearing it
    // afterwards would wipe out the one just set for "Second".
    box->SetupElement("First", [&] {
        PopupMessage* next = utility().CreateMessage(Type::NoButton);
        next->SetupElement("Second", [&] { ++second; });
    });
    box->Dispose();
    PopupMessage* next = utility().currentPopup();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->HasCloseCallback());
    // Close goes through the same path as Dispose: it runs the close callback of the box it
    // closes.
    EXPECT_TRUE(utility().Close());
    EXPECT_EQ(second, 1);
}

TEST_F(PopupMessageTest, TheUtilityPlacesBoxesAndClosesOnlyTheCurrentOne) {
    PopupMessage* first = utility().CreateMessage(Type::OneButton);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->parent(), popupRoot);
    auto* rect = RectOf(first);
    EXPECT_EQ(rect->localPosition(), orin::Vec3(0, 0, 0));
    EXPECT_EQ(rect->localScale(), orin::Vec3(1, 1, 1));
    EXPECT_EQ(utility().currentPopup(), first);

    PopupMessage* second = utility().CreateMessage(Type::OneButton);
    EXPECT_NE(second, first) << "two boxes of one kind at once";
    EXPECT_EQ(utility().currentPopup(), second);
    // Closes the second box and forgets it without falling back to the first, so the next Close
    // returns false although the first is still on screen.
    EXPECT_TRUE(utility().Close());
    EXPECT_FALSE(second->gameObject()->activeSelf());
    EXPECT_TRUE(first->gameObject()->activeSelf()) << "older boxes are their owners' to close";
    EXPECT_FALSE(utility().Close()) << "the current box was forgotten";

    // Disposed by its own button: the back key moves on.
    PopupMessage* third = utility().CreateMessage(Type::OneButton);
    EXPECT_TRUE(third == first || third == second) << "from the pool";
    third->SetupElement(kShort, "OK", [third] { third->Dispose(); });
    Tap(third->buttons[0]->gameObject());
    // Nobody called Close for the third box, yet there is nothing to close: a box that disposed
    // itself no longer counts as current.
    EXPECT_FALSE(utility().Close());

    // One past TwoButton, so no template matches. The call returns null, replaces the current box
    // with null and, as the final check shows, reports no error.
    EXPECT_EQ(utility().CreateMessage(static_cast<Type>(3)), nullptr);
    EXPECT_EQ(utility().currentPopup(), nullptr) << "the missing box is recorded too";
    EXPECT_FALSE(utility().Close());
    first->Dispose();
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(PopupMessageTest, BoxesCarryTheFontOfTheLanguage) {
    // The utility sits under the main canvas, so the font swap reaches it.
    auto* holder = orin::ui::RectTransform::Create("Popups", canvasObject)->gameObject();
    auto* scene = holder->AddComponent<PopupMessageUtility>();
    // Everything below relies on this: a utility elsewhere would make boxes outside the canvas
    // that the font swap walks.
    ASSERT_EQ(&utility(), scene) << "the scene's instance";
    PopupMessage* shown = scene->CreateMessage(Type::TwoButton);

    FontManager& fonts = FontManager::Get();
    fonts.SetLanguageSource([] { return Languages::JPN; });
    // The two-button box is already open here, so its label shows the swap in place, while the
    // boxes made below show that later ones get the font too.
    fonts.ChangeAllFonts();
    EXPECT_EQ(shown->mainText->font().name(), "Boku2-Bold");

    // Every box made from now on, a new instance too, has the new font.
    PopupMessage* a = scene->CreateMessage(Type::OneButton);
    // Made while the first is still in use, so the pool cannot hand out the same object twice and
    // each box is checked in its own right.
    PopupMessage* b = scene->CreateMessage(Type::OneButton);
    for (PopupMessage* box : {a, b}) {
        EXPECT_EQ(box->mainText->font().name(), "Boku2-Bold");
        EXPECT_EQ(box->buttons[0]->text->font().name(), "Boku2-Bold");
    }
    EXPECT_TRUE(errors.empty()) << Errors();
}

}  // namespace
}  // namespace vela
