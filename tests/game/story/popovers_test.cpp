// The four overlays on their shipped templates, owned by the real chat tab:
// sizes and placements from their pictures and texts, the monologue's pulse,
// the scroll position they leave the chat log in when they close, and the
// animation overlay driving the walk (one end per activation, a missing
// picture or clip never hanging it).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat_cell_fixture.h"
#include "engine/anim/animator.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/list_view.h"
#include "engine/ui/text.h"
#include "game/story/animation_popover_ui_component.h"
#include "game/story/chat_ui_component.h"
#include "game/story/focused_chat_popover_ui_component.h"
#include "game/story/image_popover_ui_component.h"
#include "game/story/monolog_popover_ui_component.h"

namespace vela::cells_test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kLong =
    "The storm has been building over the island since the ferry left, and nobody on the pier wants to say what "
    "they saw in the water last night, not even the harbour master who keeps the logbook.";

class PopoversTest : public CellsFixture {
protected:
    PopoversTest() {
        AddNodes({
            {90000100, "1,1,901,400,0,90000101,0,0,,0,0,,0,0,,0,0,,0", "A line of the log"},
            {90000800, "0,2,901,400,0,0,0,0,,0,0,,0,0,,0,0,,0", "Thinking aloud"},
            {90000810, "0,2,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0", "Alone;again"},
            {90000820, "0,2,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0", kLong},
            {90000900, "1,11,901,400,0,0,18,0,902,0,0,,0,0,,0,0,,0", "Look;here"},
            {90000910, "1,11,901,400,0,0,18,0,904,0,0,,0,0,,0,0,,0", "Over there"},
            {90000920, "1,11,901,400,0,0,0,0,,0,0,,0,0,,0,0,,0", kLong},
            {90001000, "0,9,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0", "wide"},
            {90001010, "0,9,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0", "nowhere"},
            {90001100, "0,3,0,0,0,90001190,0,0,,0,0,,0,0,,0,0,,0.1", "anim_lamp_lit"},
            {90001110, "0,3,0,0,0,90001190,0,0,,0,0,,0,0,,0,0,,0.1", "anim_missing"},
            // A choice holds the walk: a second advance shows as a second choice row. Its
            // wait keeps the animation overlay up past the clip's end.
            {90001190, "0,4,0,0,0,\"90001191,90001191,90001191,90001191\",0,0,,0,0,,0,0,,0,0,,3", "Stay/Stay"},
            {90001191, "0,0,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0", ""},
        });
        // A node whose line is missing from the line table.
        LoadCsv(TableKind::ChatData, std::string(kNodeHeader) + "90001020,0,9,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0\n");
    }

    // A log long enough to scroll, laid out at the bottom.
    void FillLog(int rows = 40) {
        for (int i = 0; i < rows; ++i) chat->AddSaveChatDataList(SavedChatData(90000100, false));
        chat->ResizeScrollRect(true);
        ASSERT_GT(list().ScrollSize(), 500.0f);
        ASSERT_FLOAT_EQ(list().ScrollPosition(), list().ScrollSize());
    }
    int Rows(int id) const {
        int n = 0;
        for (const SavedChatData& e : log()) n += e.id == id ? 1 : 0;
        return n;
    }
    bool AtBottom() { return list().ScrollSize() - list().ScrollPosition() < 1.0f; }

    static orin::Vec2 SizeOf(orin::ui::RectTransform* r) { return r->sizeDelta(); }
    static float ScaleOf(orin::ui::RectTransform* r) { return r->localScale().x; }
};

TEST_F(PopoversTest, AMonologueSitsBelowItsSpeakerOrInTheMiddle) {
    MonologPopoverUIComponent* monolog = Overlay("MonologPopover", chat->monologPopoverUIComponent);
    ASSERT_NE(monolog, nullptr);
    EXPECT_FALSE(monolog->IsShown());
    orin::ui::Text& text = *monolog->text;
    orin::ui::RectTransform* textRect = text.rectTransform();
    const orin::Vec2 box = monolog->defaultTextRectSize;

    monolog->Activate(90000800);
    EXPECT_TRUE(monolog->IsShown());
    ASSERT_TRUE(monolog->thumbnailImage->gameObject()->activeSelf());
    ASSERT_NE(monolog->thumbnailImage->sprite(), nullptr);
    EXPECT_EQ(monolog->thumbnailImage->sprite()->name, "face_juno");
    EXPECT_EQ(textRect->anchorMin(), (orin::Vec2{0.5f, 1.0f}));
    EXPECT_EQ(textRect->anchorMax(), (orin::Vec2{0.5f, 1.0f}));
    EXPECT_EQ(textRect->anchoredPosition(), (orin::Vec2{0.0f, -140.0f}));
    EXPECT_EQ(text.text(), "Thinking aloud");
    // One line still gets the whole default height.
    EXPECT_LT(LineHeight(text), box.y);
    EXPECT_FLOAT_EQ(SizeOf(textRect).y, box.y);
    EXPECT_FLOAT_EQ(SizeOf(textRect).x, text.preferredWidth());
    EXPECT_EQ(SizeOf(monolog->backgroundImageRectTransform.Get()),
              (orin::Vec2{box.x + monolog->contentPadding.x, 2.0f * box.y + monolog->contentSpace + monolog->contentPadding.y}));

    // Without a speaker picture: the picture hides and the text sits in the middle, at the left.
    monolog->Activate(90000810);
    EXPECT_FALSE(monolog->thumbnailImage->gameObject()->activeSelf());
    EXPECT_EQ(textRect->anchorMin(), (orin::Vec2{0.0f, 0.5f}));
    EXPECT_EQ(textRect->anchorMax(), (orin::Vec2{0.0f, 0.5f}));
    EXPECT_EQ(textRect->anchoredPosition(), (orin::Vec2{0.0f, 0.0f}));
    EXPECT_EQ(text.text(), "Alone\nagain");

    // A long line is as wide as the box and as high as it needs.
    monolog->Activate(90000820);
    EXPECT_FLOAT_EQ(SizeOf(textRect).x, box.x);
    const float h = SizeOf(textRect).y;
    EXPECT_GT(h, box.y);
    EXPECT_FLOAT_EQ(SizeOf(monolog->backgroundImageRectTransform.Get()).y,
                    2.0f * h + monolog->contentSpace + monolog->contentPadding.y);

    // Without resizing, the text box keeps its size.
    monolog->resizeElementsOnActive = false;
    textRect->SetSizeDelta({123.0f, 45.0f});
    monolog->Activate(90000800);
    EXPECT_EQ(SizeOf(textRect), (orin::Vec2{123.0f, 45.0f}));
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(PopoversTest, AMonologuePulsesUntilItCloses) {
    FillLog();
    MonologPopoverUIComponent* monolog = Overlay("MonologPopover", chat->monologPopoverUIComponent);
    ASSERT_NE(monolog, nullptr);
    orin::ui::RectTransform* panel = monolog->backgroundImageRectTransform.Get();
    orin::ui::RectTransform* picture = monolog->thumbnailImage->rectTransform();
    const float f = monolog->animationScaleFactor;

    monolog->Activate(90000800);
    Step(1);
    Step(15);  // 0.25 s: the panel is on its way out, the picture just starts
    EXPECT_GT(ScaleOf(panel), 1.0f);
    EXPECT_NEAR(ScaleOf(picture), 1.0f, 1e-4);
    Step(15);  // 0.5 s: the panel is out
    EXPECT_NEAR(ScaleOf(panel), f, 1e-3);
    EXPECT_GT(ScaleOf(picture), 1.0f);
    Step(15);  // 0.75 s: the picture is out, the panel starts back
    EXPECT_NEAR(ScaleOf(picture), f, 1e-3);
    EXPECT_NEAR(ScaleOf(panel), f, 1e-3);
    Step(45);  // 1.5 s: both back, and again
    EXPECT_NEAR(ScaleOf(panel), 1.0f, 2e-3);
    EXPECT_NEAR(ScaleOf(picture), 1.0f, 2e-3);
    Step(30);
    EXPECT_GT(ScaleOf(panel), 1.0f);
    EXPECT_TRUE(monolog->animationSequence().IsActive());

    // Closing stops the pulse and lays the log out at the bottom.
    list().SetScrollPosition(0.0f);
    ASSERT_FALSE(AtBottom());
    monolog->Inactivate();
    EXPECT_FALSE(monolog->IsShown());
    EXPECT_FALSE(monolog->animationSequence().IsActive());
    EXPECT_TRUE(AtBottom());
    // Closing a closed overlay changes nothing.
    list().SetScrollPosition(0.0f);
    monolog->Inactivate();
    EXPECT_FLOAT_EQ(list().ScrollPosition(), 0.0f);
}

TEST_F(PopoversTest, AFocusLineSizesItsPictureAndBubble) {
    FocusedChatPopoverUIComponent* focus = Overlay("FocusedChatPopover", chat->focusedChatPopoverUIComponent);
    ASSERT_NE(focus, nullptr);
    focus->imageFixedHeight = 120.0f;
    orin::ui::Image& profile = *focus->profileImage;
    orin::ui::Text& text = *focus->text;

    // A square picture named by Param.
    focus->Activate(90000900, true);
    EXPECT_TRUE(focus->IsShown());
    EXPECT_TRUE(focus->SnapToBottomOnInactive);
    ASSERT_NE(profile.sprite(), nullptr);
    EXPECT_EQ(profile.sprite()->name, "prof_juno");
    EXPECT_EQ(SizeOf(profile.rectTransform()), (orin::Vec2{120.0f, 120.0f}));
    // The line as it stands: no ";" break.
    EXPECT_EQ(text.text(), "Look;here");
    EXPECT_LT(SizeOf(text.rectTransform()).x, focus->textMaxWidth);
    EXPECT_FLOAT_EQ(SizeOf(text.rectTransform()).x, text.preferredWidth());
    EXPECT_EQ(SizeOf(focus->chatBackground.Get()), SizeOf(text.rectTransform()) + focus->textPadding);

    // Twice as wide as high.
    focus->Activate(90000910, false);
    EXPECT_FALSE(focus->SnapToBottomOnInactive);
    EXPECT_EQ(profile.sprite()->name, "wide");
    EXPECT_EQ(SizeOf(profile.rectTransform()), (orin::Vec2{240.0f, 120.0f}));

    // No Param: the picture stays; a long line wraps at the maximum width.
    focus->Activate(90000920, false);
    EXPECT_EQ(profile.sprite()->name, "wide");
    EXPECT_FLOAT_EQ(SizeOf(text.rectTransform()).x, focus->textMaxWidth);
    EXPECT_GE(SizeOf(text.rectTransform()).y, 2.0f * LineHeight(text));
    EXPECT_EQ(SizeOf(focus->chatBackground.Get()), SizeOf(text.rectTransform()) + focus->textPadding);

    // A line missing from the table shows the registry's text for it, in both text overlays.
    focus->Activate(90001020, false);
    EXPECT_EQ(text.text(), "id:90001020 / Not Contain in Table.ChatLanguage!!");
    MonologPopoverUIComponent* monolog = Overlay("MonologPopover", chat->monologPopoverUIComponent);
    ASSERT_NE(monolog, nullptr);
    monolog->Activate(90001020);
    EXPECT_EQ(monolog->text->text(), "id:90001020 / Not Contain in Table.ChatLanguage!!");
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(PopoversTest, ClosingAnOverlayKeepsOrRestoresTheScroll) {
    FillLog();
    ImagePopoverUIComponent* image = Overlay("ImagePopover", chat->imagePopoverUIComponent);
    FocusedChatPopoverUIComponent* focus = Overlay("FocusedChatPopover", chat->focusedChatPopoverUIComponent);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(image->contentImage->preserveAspect());
    EXPECT_FALSE(image->IsShown());

    // Opened with the last row in view: closing scrolls to the bottom.
    image->Activate(90001000, true);
    ASSERT_TRUE(image->IsShown());
    const orin::Vec2 overlay = image->RectTransform()->size();
    EXPECT_EQ(image->contentImage->sprite()->name, "wide");
    EXPECT_EQ(SizeOf(image->contentImage->rectTransform()), (orin::Vec2{overlay.x, 200.0f * overlay.y / 400.0f}));
    list().SetScrollPosition(200.0f);
    image->Inactivate();
    EXPECT_FALSE(image->IsShown());
    EXPECT_TRUE(AtBottom());

    // Opened with the log scrolled up: closing keeps the place.
    list().SetScrollPosition(200.0f);
    image->Activate(90001000, false);
    image->Inactivate();
    EXPECT_FLOAT_EQ(list().ScrollPosition(), 200.0f);
    focus->Activate(90000900, false);
    focus->Inactivate();
    EXPECT_FLOAT_EQ(list().ScrollPosition(), 200.0f);
    focus->Activate(90000900, true);
    focus->Inactivate();
    EXPECT_TRUE(AtBottom());

    // No sprite, or no line at all: the picture overlay stays hidden.
    image->Activate(90001010, true);
    EXPECT_FALSE(image->IsShown());
    image->Activate(90001020, true);
    EXPECT_FALSE(image->IsShown());
    EXPECT_THAT(errors, IsEmpty());
}

class AnimationOverlayTest : public PopoversTest {
protected:
    AnimationOverlayTest() { overlay = Overlay("AnimationPopover", chat->animationPopoverUIComponent); }

    AnimationPopoverUIComponent* overlay = nullptr;
};

TEST_F(AnimationOverlayTest, TheWalkGoesOnOnceWhenTheClipEnds) {
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->IsShown());
    StartAt(90001100);
    ASSERT_GE(StepUntil([&] { return overlay->IsShown(); }, 60), 0);
    // The placeholder, fitted into the overlay (square: as wide as the overlay).
    orin::ui::Image& content = *overlay->contentImage;
    ASSERT_NE(content.sprite(), nullptr);
    EXPECT_EQ(content.sprite()->name, "bg__factory_00");
    const orin::Vec2 area = overlay->RectTransform()->size();
    ASSERT_LE(area.x, area.y);
    EXPECT_EQ(SizeOf(content.rectTransform()), (orin::Vec2{area.x, area.x}));
    EXPECT_TRUE(overlay->endPending());
    EXPECT_EQ(overlay->index, 90001100);

    orin::anim::Animator& animator = *overlay->animator;
    ASSERT_GE(StepUntil([&] { return animator.CurrentStateName() == "anim_lamp_lit"; }, 60), 0) << JoinedErrors();
    Step(20);
    EXPECT_EQ(DataManager::Id(), 90001100) << "still playing";
    EXPECT_EQ(content.sprite()->name, animator.CurrentSprite());

    // Twelve frames at eight a second, then the clip's end moves the walk on.
    ASSERT_GE(StepUntil([&] { return DataManager::Id() == 90001190; }, 180), 0);
    EXPECT_FALSE(overlay->endPending());
    EXPECT_TRUE(overlay->IsShown()) << "up through the next node's wait";
    Seconds(4.0);
    EXPECT_EQ(DataManager::Id(), 90001190);
    EXPECT_EQ(Rows(90001190), 1) << "one advance only";
    EXPECT_FALSE(overlay->IsShown()) << "the next node closed it";
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(AnimationOverlayTest, AMissingPictureEndsItAtOnceAndTheClipsEndIsIgnored) {
    ASSERT_NE(overlay, nullptr);
    hidden.insert("bg__factory_00");
    StartAt(90001100);
    const int frames = StepUntil([&] { return DataManager::Id() == 90001190; }, 60);
    ASSERT_GE(frames, 0);
    EXPECT_LT(frames, 20) << "no clip was waited for";
    // The clip still plays while the overlay is up; its end is not a second one.
    orin::anim::Animator& animator = *overlay->animator;
    EXPECT_GE(StepUntil([&] { return animator.CurrentStateName() == "anim_lamp_lit"; }, 60), 0);
    EXPECT_GE(StepUntil([&] { return animator.CurrentStateName() == "Idle"; }, 150), 0);
    Seconds(3.0);
    EXPECT_EQ(DataManager::Id(), 90001190);
    EXPECT_EQ(Rows(90001190), 1);
}

TEST_F(AnimationOverlayTest, AClipThatCannotLoadEndsItToo) {
    ASSERT_NE(overlay, nullptr);
    StartAt(90001110);
    ASSERT_GE(StepUntil([&] { return DataManager::Id() == 90001190; }, 120), 0) << "the walk hung";
    Seconds(4.0);
    EXPECT_EQ(DataManager::Id(), 90001190);
    EXPECT_EQ(Rows(90001190), 1);
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.front(), HasSubstr("anim_missing"));
}

TEST_F(AnimationOverlayTest, OneEndPerActivationAndOnlyWhileShown) {
    ASSERT_NE(overlay, nullptr);
    // Hidden: an end changes nothing.
    DataManager::Id(90001100);
    overlay->OnAnimationEnd();
    Step(10);
    EXPECT_EQ(DataManager::Id(), 90001100);

    overlay->Activate(90001100, true);
    overlay->Activate(90001100, false);
    EXPECT_TRUE(overlay->SnapToBottomOnInactive) << "a later activation keeps an earlier snap";
    overlay->OnAnimationEnd();
    overlay->OnAnimationEnd();
    ASSERT_GE(StepUntil([&] { return DataManager::Id() == 90001190; }, 60), 0);
    Seconds(4.0);
    EXPECT_EQ(DataManager::Id(), 90001190);
    EXPECT_EQ(Rows(90001190), 1);
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_FALSE(overlay->SnapToBottomOnInactive) << "closing clears the snap";
}

}  // namespace
}  // namespace vela::cells_test
