// The chat cells on their shipped templates: the template vocabulary, the
// bubble layout with and without adjustImageRectWidth, the text rules of a
// line (";" breaks, data breaks dropped, "{0}" with Insert), picture sizes and
// path formats, the speaker row, and an animation played inside a cell.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "chat_cell_fixture.h"
#include "engine/anim/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/story/animation_cell.h"
#include "game/story/animation_popover_ui_component.h"
#include "game/story/chat_cell_text.h"
#include "game/story/chat_cell_view.h"
#include "game/story/chat_cell_view_prefab.h"
#include "game/story/focused_chat_popover_ui_component.h"
#include "game/story/image_cell.h"
#include "game/story/image_popover_ui_component.h"
#include "game/story/monolog_popover_ui_component.h"
#include "game/story/normal_dialog_cell.h"
#include "game/story/select_cell.h"
#include "game/story/thumbnail_cell.h"

namespace vela::cells_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Long enough to wrap in both dialog templates that use it, and free of ";", which would add a
// line break of its own.
constexpr const char* kLong =
    "The storm has been building over the island since the ferry left, and nobody on the pier wants to say what "
    "they saw in the water last night.";

// Gives each test the same small set of nodes and character values. The tests fill cells through
// SetData and compare sizes, texts and sprites, while `errors` and `asked` collect the reported
// content errors and the requested picture paths.
class ChatCellsTest : public CellsFixture {
protected:
    ChatCellsTest() {
        // Each node is an id, a comma-separated row and a text. The third and fourth fields are
        // the codes of the face and the name, as 903 and 999 show in the speaker test. The ninth
        // field is the Insert value, used with 16 in the seventh: 2 in node 90000140, a non-number
        // in 90000160, and a 3 with blanks around it in 90000170.
        AddNodes({
            {90000100, "1,1,901,400,0,90000200,0,0,,0,0,,0,0,,0,0,,0.5", "Hi there"},
            {90000110, "1,1,901,400,0,90000200,0,0,,0,0,,0,0,,0,0,,0.5", kLong},
            {90000120, "1,1,901,400,0,90000200,0,0,,0,0,,0,0,,0,0,,0.5", "Yes;please"},
            {90000130, "1,1,901,400,0,90000200,0,0,,0,0,,0,0,,0,0,,0.5", "one\ntwo"},
            {90000140, "1,1,901,400,0,90000200,16,0,2,0,0,,0,0,,0,0,,0.5", "{0} points"},
            {90000150, "1,1,901,400,0,90000200,0,0,,0,0,,0,0,,0,0,,0.5", "{0} points"},
            {90000160, "1,1,901,400,0,90000200,16,0,x,0,0,,0,0,,0,0,,0.5", "{0} points"},
            {90000170, "1,1,901,400,0,90000200,16,0, 3 ,0,0,,0,0,,0,0,,0.5", "{{0}} is {0}"},
            {90000175, "1,1,901,400,0,90000200,16,0,3,0,0,,0,0,,0,0,,0.5", "{1} stays {0}"},
            {90000180, "0,1,0,0,0,90000200,0,0,,0,0,,0,0,,0,0,,0.5", "Hello"},
            {90000190, "2,1,901,400,0,90000200,0,0,,0,0,,0,0,,0,0,,0.5", "Hi there"},
            {90000200, "1,6,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0.5", "wide"},
            {90000210, "1,6,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0.5", "tall"},
            {90000220, "1,6,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0.5", "nowhere"},
            {90000230, "1,7,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0.5", "art_radio"},
            {90000240, "1,3,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0.5", "anim_lamp_lit"},
            {90000250, "1,6,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0.5", "img_island_view"},
            {90000300, "1,1,903,999,0,0,0,0,,0,0,,0,0,,0,0,,0.5", "Who is there?"},
        });
        // Three different values, so the number in a finished text tells which character it came
        // from.
        DataManager::SetCharacterStat(0, 5);
        DataManager::SetCharacterStat(2, 77);
        DataManager::SetCharacterStat(3, 41);
    }

    // This is sizeDelta, which equals the real size only where the anchors do not stretch.
    // Stretched parts can read 0 here and still be wide.
    static orin::Vec2 SizeOf(orin::ui::RectTransform* rect) { return rect->sizeDelta(); }
};

TEST_F(ChatCellsTest, EveryTemplateNameLoadsWithItsCellClass) {
    struct Row {
        int value;
        const char* name;
        const std::type_info& cell;
    };
    // The first column is the number the name is looked up by, so the order of the names is part
    // of what is tested.
    const Row rows[] = {
        {0, "ChatCell_Blank", typeid(ChatCellView)},
        {1, "ChatCell_Animation_Center", typeid(AnimationCell)},
        {2, "ChatCell_Animation_Left", typeid(AnimationCell)},
        {3, "ChatCell_Animation_Right", typeid(AnimationCell)},
        {4, "ChatCell_Artifact_Center", typeid(ImageCell)},
        {5, "ChatCell_Artifact_Left", typeid(ImageCell)},
        {6, "ChatCell_Artifact_Right", typeid(ImageCell)},
        {7, "ChatCell_Image_Center", typeid(ImageCell)},
        {8, "ChatCell_Image_Left", typeid(ImageCell)},
        {9, "ChatCell_Image_Right", typeid(ImageCell)},
        {10, "ChatCell_Thumbnail_Center", typeid(ThumbnailCell)},
        {11, "ChatCell_Thumbnail_Left", typeid(ThumbnailCell)},
        {12, "ChatCell_Thumbnail_Right", typeid(ThumbnailCell)},
        {13, "ChatCell_MonologDialog_Center", typeid(NormalDialogCell)},
        {14, "ChatCell_MonologDialog_Left", typeid(NormalDialogCell)},
        {15, "ChatCell_MonologDialog_Right", typeid(NormalDialogCell)},
        {16, "ChatCell_NormalDialog_Center", typeid(NormalDialogCell)},
        {17, "ChatCell_NormalDialog_Left", typeid(NormalDialogCell)},
        {18, "ChatCell_NormalDialog_Right", typeid(NormalDialogCell)},
        {19, "ChatCell_Select_2", typeid(SelectCell)},
        {20, "ChatCell_Select_3", typeid(SelectCell)},
        {21, "ChatCell_Select_4", typeid(SelectCell)},
        {22, "ChatCell_SystemMessage_1", typeid(NormalDialogCell)},
        {23, "ChatCell_SystemMessage_2", typeid(NormalDialogCell)},
    };
    // A template added to the vocabulary fails here until it gets a row of its own.
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(kChatCellViewPrefabCount));
    for (const Row& row : rows) {
        EXPECT_EQ(ChatCellViewPrefabName(row.value), row.name);
        ChatCellView* cell = Instantiate<ChatCellView>(row.name);
        ASSERT_NE(cell, nullptr) << row.name;
        // Compares the exact class of the object: a class derived from the expected one does not
        // pass, so a plain ChatCellView row really means no special cell.
        EXPECT_TRUE(typeid(*cell) == row.cell) << row.name << " is " << typeid(*cell).name();
        EXPECT_EQ(cell->gameObject()->name(), row.name);
    }
    // The valid numbers run from 0 to 23; one past either end gives an empty name.
    EXPECT_EQ(ChatCellViewPrefabName(24), "");
    EXPECT_EQ(ChatCellViewPrefabName(-1), "");

    // The option buttons carry their callback indexes: 0, 1 on two options, from 2 on the others.
    for (const auto& [name, count] : {std::pair{"ChatCell_Select_2", 2}, {"ChatCell_Select_3", 3}, {"ChatCell_Select_4", 4}}) {
        SelectCell* choice = Instantiate<SelectCell>(name);
        ASSERT_NE(choice, nullptr);
        // The number in a choice template's name is its number of buttons, and a choice needs one
        // for each option.
        EXPECT_EQ(choice->buttons.size(), static_cast<std::size_t>(count)) << name;
    }

    EXPECT_NE(Instantiate<MonologPopoverUIComponent>("MonologPopover"), nullptr);
    EXPECT_NE(Instantiate<FocusedChatPopoverUIComponent>("FocusedChatPopover"), nullptr);
    EXPECT_NE(Instantiate<ImagePopoverUIComponent>("ImagePopover"), nullptr);
    EXPECT_NE(Instantiate<AnimationPopoverUIComponent>("AnimationPopover"), nullptr);
    EXPECT_THAT(errors, IsEmpty());
}

// A side is added to the centre template: 0 centre, 1 left, 2 right, so Image_Center at 7 plus 2
// gives Image_Right at 9. The side must be checked first, because plain addition would run into
// the neighbouring group: NormalDialog_Center at 16 plus 3 is Select_2.
TEST_F(ChatCellsTest, SidesComeInRunsOfThree) {
    using P = eChatCellViewPrefab;
    EXPECT_EQ(ChatCellViewPrefabAt(P::ChatCell_Image_Center, 0), P::ChatCell_Image_Center);
    EXPECT_EQ(ChatCellViewPrefabAt(P::ChatCell_Image_Center, 2), P::ChatCell_Image_Right);
    EXPECT_EQ(ChatCellViewPrefabAt(P::ChatCell_Thumbnail_Center, 1), P::ChatCell_Thumbnail_Left);
    EXPECT_EQ(ChatCellViewPrefabAt(P::ChatCell_NormalDialog_Center, 2), P::ChatCell_NormalDialog_Right);
    EXPECT_EQ(ChatCellViewPrefabAt(P::ChatCell_NormalDialog_Center, 3), std::nullopt);
    // One below Artifact_Center is Animation_Right, a real template of the wrong kind, so the
    // result has to be empty.
    EXPECT_EQ(ChatCellViewPrefabAt(P::ChatCell_Artifact_Center, -1), std::nullopt);
    // Templates without sides accept side 0 only, and return themselves for it.
    EXPECT_EQ(ChatCellViewPrefabAt(P::ChatCell_Blank, 1), std::nullopt);
    EXPECT_EQ(ChatCellViewPrefabAt(P::ChatCell_SystemMessage_1, 0), P::ChatCell_SystemMessage_1);
}

// Checks the chain of sizes: the text is measured first, the bubble adds its padding to the text,
// and the height reported for the cell adds the content padding to the bubble.
TEST_F(ChatCellsTest, BubblesFollowTheirText) {
    struct Row {
        const char* tpl;
        int node;
        bool adjust;
        bool wraps;
    };
    const Row rows[] = {
        {"ChatCell_NormalDialog_Left", 90000100, true, false},
        {"ChatCell_NormalDialog_Left", 90000110, true, true},
        {"ChatCell_NormalDialog_Right", 90000190, true, false},
        {"ChatCell_NormalDialog_Left", 90000100, false, false},
        {"ChatCell_MonologDialog_Left", 90000110, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.tpl) + " " + std::to_string(row.node));
        NormalDialogCell* cell = Instantiate<NormalDialogCell>(row.tpl);
        ASSERT_NE(cell, nullptr);
        cell->adjustImageRectWidth = row.adjust;
        // Starts at a value no cell can have, so a SetData that left the height alone would be
        // noticed.
        float height = -1.0f;
        cell->SetData(row.node, height);

        orin::ui::Text& text = *cell->text;
        const orin::Vec2 textSize = SizeOf(text.rectTransform());
        const orin::Vec2 bubble = SizeOf(cell->imageTransform.Get());
        const float oneLine = LineHeight(text);
        if (row.wraps) {
            // A wrapped text takes the full maximum width, even if its longest line comes out a
            // little shorter.
            EXPECT_FLOAT_EQ(textSize.x, cell->maxWidth);
            EXPECT_GE(textSize.y, 2.0f * oneLine);
        } else {
            EXPECT_LT(textSize.x, cell->maxWidth);
            // A text that fits on one line gets exactly its preferred width, so the bubble closes
            // tightly around it.
            EXPECT_FLOAT_EQ(textSize.x, text.preferredWidth());
            EXPECT_FLOAT_EQ(textSize.y, oneLine);
        }
        // Without the adjustment the bubble's width is not taken from the text, and its sizeDelta
        // reads 0.
        EXPECT_FLOAT_EQ(bubble.x, row.adjust ? textSize.x + cell->textPadding.x : 0.0f);
        EXPECT_FLOAT_EQ(bubble.y, textSize.y + cell->textPadding.y);
        EXPECT_FLOAT_EQ(height, bubble.y + cell->contentPaddingHeight);
        EXPECT_EQ(cell->id, row.node);
    }

    // A centred bubble keeps the width its template gives it; a system line's
    // strip keeps its anchors' width.
    for (const char* tpl : {"ChatCell_NormalDialog_Center", "ChatCell_SystemMessage_1"}) {
        NormalDialogCell* centre = Instantiate<NormalDialogCell>(tpl);
        ASSERT_NE(centre, nullptr);
        // Read before SetData, since the template's own width is what has to survive it.
        const float width = SizeOf(centre->imageTransform.Get()).x;
        float height = 0.0f;
        centre->SetData(90000180, height);
        EXPECT_FLOAT_EQ(SizeOf(centre->imageTransform.Get()).x, width) << tpl;
        EXPECT_GT(height, centre->textPadding.y) << tpl;
    }
    EXPECT_THAT(errors, IsEmpty());
}

// Cells are reused for other lines, so no size of the long line may remain. Short, long and short
// again must give the first height and bubble once more; measuring against the width left by the
// previous line would break that.
TEST_F(ChatCellsTest, ARecycledBubbleShrinksBackToItsNewLine) {
    NormalDialogCell* cell = Instantiate<NormalDialogCell>("ChatCell_NormalDialog_Left");
    ASSERT_NE(cell, nullptr);
    float shortHeight = 0.0f;
    cell->SetData(90000100, shortHeight);
    const orin::Vec2 shortBubble = SizeOf(cell->imageTransform.Get());
    float longHeight = 0.0f;
    cell->SetData(90000110, longHeight);
    EXPECT_GT(longHeight, shortHeight);
    float again = 0.0f;
    cell->SetData(90000100, again);
    EXPECT_FLOAT_EQ(again, shortHeight);
    // The whole size is compared, because a leftover width would not show in the height.
    EXPECT_EQ(SizeOf(cell->imageTransform.Get()), shortBubble);
    EXPECT_EQ(cell->text->text(), "Hi there");
}

TEST_F(ChatCellsTest, ALineBecomesItsRowText) {
    struct Row {
        int node;
        const char* text;
        int lines;
    };
    const Row rows[] = {
        {90000120, "Yes\nplease", 2},              // ";" is the line break
        {90000130, "onetwo", 1},                   // a break inside the data is dropped
        {90000140, "77 points", 1},                // Insert 2: character 2's affinity
        {90000150, "5 points", 1},                 // no Insert: character 0's
        {90000170, "{0} is 41", 1},                // doubled braces stand for one
        {90000175, "{1} stays {0}", 1},            // a hole with no value: the line as it stands
    };
    NormalDialogCell* cell = Instantiate<NormalDialogCell>("ChatCell_NormalDialog_Left");
    ASSERT_NE(cell, nullptr);
    for (const Row& row : rows) {
        // The text is checked twice, first from the function alone and then as the cell shows it,
        // so a failure tells which of the two is wrong.
        EXPECT_EQ(ChatCellText(row.node), row.text) << row.node;
        float height = 0.0f;
        cell->SetData(row.node, height);
        EXPECT_EQ(cell->text->text(), row.text) << row.node;
        // The height also shows that a break is a real line: "Yes;please" must be two line
        // heights, while the dropped break in "onetwo" leaves one.
        EXPECT_FLOAT_EQ(SizeOf(cell->text->rectTransform()).y,
                        static_cast<float>(row.lines) * LineHeight(*cell->text))
            << row.node;
    }
    EXPECT_THAT(errors, IsEmpty());

    // An Insert value that is not a number is reported and inserts character 0.
    EXPECT_EQ(ChatCellText(90000160), "5 points");
    // The report is matched letter for letter and ends with the node's id. It is the first one in
    // this test, as the check above found none.
    EXPECT_THAT(errors, ElementsAre("CheckCondition vlaue wrong!!!/ID:90000160"));

    // Blanks as no-break spaces keep a line from wrapping between words.
    cell->m_nbsp = true;
    float height = 0.0f;
    cell->SetData(90000100, height);
    // The bytes C2 A0 are the no-break space in UTF-8. The escape ends at the "t" of "there"
    // because that is no hex digit; a word starting with a to f would have to go into a separate
    // literal.
    EXPECT_EQ(cell->text->text(), "Hi\xC2\xA0there");
}

// A picture is scaled until its longer side reaches the maximum, with the other side following.
// Under 300, the wide one becomes 300 by 150 and the tall one 150 by 300. A missing picture gets
// 100 by 100 and no sprite.
TEST_F(ChatCellsTest, PicturesFitTheirMaximumWithTheirProportions) {
    struct Row {
        const char* tpl;
        int node;
        float maxSide;  // 0: the template's own maximum
        const char* asked;
        orin::Vec2 size;
        bool sprite;
    };
    // The paths show the three formats: "Images/" and "Artifacts/" followed by the name, and for
    // an animation a folder of its own with the still "_000". The island view keeps the
    // proportions 374 to 249, so a width of 600 gives a height of about 399.5.
    const Row rows[] = {
        {"ChatCell_Image_Left", 90000200, 300, "Images/wide", {300, 150}, true},
        {"ChatCell_Image_Left", 90000210, 300, "Images/tall", {150, 300}, true},
        {"ChatCell_Image_Right", 90000220, 300, "Images/nowhere", {100, 100}, false},
        {"ChatCell_Artifact_Center", 90000230, 300, "Artifacts/art_radio", {300, 300}, true},
        {"ChatCell_Image_Center", 90000250, 0, "Images/img_island_view", {600, 249.0f / 374.0f * 600.0f}, true},
        {"ChatCell_Animation_Left", 90000240, 0, "Images/Animations/anim_lamp_lit/anim_lamp_lit_000", {320, 320}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asked);
        ImageCell* cell = Instantiate<ImageCell>(row.tpl);
        ASSERT_NE(cell, nullptr);
        if (row.maxSide > 0) cell->imageMaxWidth = cell->imageMaxHeight = row.maxSide;
        // Cleared after the template is loaded, so the list holds only what SetData asks for, and
        // that must be a single path.
        asked.clear();
        float height = 0.0f;
        cell->SetData(row.node, height);
        EXPECT_THAT(asked, ElementsAre(row.asked));
        orin::ui::Image* picture = cell->Picture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->sprite() != nullptr, row.sprite);
        // Compared with a tolerance because the scaled side comes from a division.
        EXPECT_NEAR(SizeOf(picture->rectTransform()).x, row.size.x, 1e-3);
        EXPECT_NEAR(SizeOf(picture->rectTransform()).y, row.size.y, 1e-3);
        EXPECT_FLOAT_EQ(height, picture->rectTransform()->sizeDelta().y + cell->contentPaddingHeight);
    }
    // A missing picture is no content error.
    EXPECT_THAT(errors, IsEmpty());

    // Recycled from a picture onto a missing one: no sprite left behind.
    ImageCell* cell = Instantiate<ImageCell>("ChatCell_Image_Left");
    ASSERT_NE(cell, nullptr);
    float height = 0.0f;
    cell->SetData(90000200, height);
    // The second node has no picture, so the sprite and the size of the first must both be
    // replaced, not just left as they were.
    cell->SetData(90000220, height);
    EXPECT_EQ(cell->Picture()->sprite(), nullptr);
    EXPECT_EQ(SizeOf(cell->Picture()->rectTransform()), (orin::Vec2{100, 100}));
}

TEST_F(ChatCellsTest, ASpeakerRowIsAlwaysOneHundredHigh) {
    ThumbnailCell* row = Instantiate<ThumbnailCell>("ChatCell_Thumbnail_Left");
    ASSERT_NE(row, nullptr);
    // Initialize is the step that clears the face. SetData does not when the new face is missing,
    // as the second half of the test shows.
    row->Initialize(chat);
    EXPECT_EQ(row->thumbnailImage->sprite(), nullptr);

    float height = 0.0f;
    row->SetData(90000100, height);
    EXPECT_FLOAT_EQ(height, 100.0f);
    ASSERT_NE(row->thumbnailImage->sprite(), nullptr);
    EXPECT_EQ(row->thumbnailImage->sprite()->name, "face_juno");
    EXPECT_EQ(row->text->text(), "Juno");
    EXPECT_THAT(errors, IsEmpty());

    // Face and name missing from the content: both reported, the view keeps them.
    height = 0.0f;
    row->SetData(90000300, height);
    EXPECT_FLOAT_EQ(height, 100.0f);
    EXPECT_THAT(errors, ElementsAre("Thumnail null !!/ id:90000300/thumnail:903",
                                    "Name is null !!/ id:90000300/nameCode:999"));
    EXPECT_EQ(row->thumbnailImage->sprite()->name, "face_juno");
    EXPECT_EQ(row->text->text(), "Juno");

    // Taken again from its template, the view starts without a face.
    row->Initialize(chat);
    EXPECT_EQ(row->thumbnailImage->sprite(), nullptr);
}

// SetData gives the cell its node and still picture, and PlayAnimation then starts the clip that
// belongs to the node. The animator is followed by the names of its states: Idle, the clip, and
// Idle again.
TEST_F(ChatCellsTest, AnAnimationCellPlaysItsClipInPlace) {
    AnimationCell* cell = Instantiate<AnimationCell>("ChatCell_Animation_Center");
    ASSERT_NE(cell, nullptr);
    orin::anim::Animator& animator = *cell->animator;

    // Showing no node, it plays nothing.
    cell->PlayAnimation("");
    // Half a second at 60 frames, time enough for a clip started by mistake to leave Idle.
    Step(30);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");

    float height = 0.0f;
    cell->SetData(90000240, height);
    cell->PlayAnimation("");
    // StepUntil returns the number of frames it took, or a negative number if the state was not
    // reached within 120, so 0 is a valid result.
    const int frames = StepUntil([&] { return animator.CurrentStateName() == "anim_lamp_lit"; }, 120);
    ASSERT_GE(frames, 0) << JoinedErrors();
    Step(10);
    // The frames of a clip are numbered with three digits, so this prefix fits any of 000 to 099
    // and the test does not depend on which one is up after ten steps.
    EXPECT_THAT(std::string(animator.CurrentSprite()), ::testing::StartsWith("anim_lamp_lit_0"));
    ASSERT_NE(cell->Picture()->sprite(), nullptr);
    // The picture must follow the animator; a cell that kept its still from SetData would differ
    // from it once the clip has moved on.
    EXPECT_EQ(cell->Picture()->sprite()->name, animator.CurrentSprite());
    // The clip's end event reaches the cell and changes nothing; the state goes back to Idle.
    EXPECT_GE(StepUntil([&] { return animator.CurrentStateName() == "Idle"; }, 240), 0);
    EXPECT_THAT(errors, IsEmpty());
}

}  // namespace
}  // namespace vela::cells_test
