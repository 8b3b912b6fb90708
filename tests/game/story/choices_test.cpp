// Choices: the option layout, the ticket badges and costs by type, and
// presses through the real chat tab (tickets taken or not, the free first
// chapter, the shortage box and its store button, the story moving on), and
// the options' pulse while the row is in view.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chat_cell_fixture.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/story/select_cell.h"
#include "game/story/select_cell_cost.h"
#include "game/ui/button.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"

namespace vela::cells_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A stop after a choice: a blank whose next id is 0.
const std::string kStop = "0,0,0,0,0,0,0,0,,0,0,,0,0,,0,0,,0";

class ChoicesFixture : public CellsFixture {
protected:
    ChoicesFixture() {
        AddNodes({
            {90000400, "0,4,0,0,0,\"90000410,90000420,90000430,90000440\",0,0,\"0,2\",0,0,,0,0,,0,0,,0", "Yes;please/No"},
            {90000500, "0,13,0,0,0,\"90000510,90000520,90000530\",0,0,\"0,1,2\",0,0,,0,0,,0,0,,0", "North/South/Stay"},
            {90000600, "0,4,0,0,0,\"90000610,90000620,90000630,90000640\",0,0,,0,0,,0,0,,0,0,,0", "Left/Right"},
            {90000700, "0,14,0,0,0,\"90000710,90000720,90000730,90000740\",0,0,\"3,x,4\",0,0,,0,0,,0,0,,0",
             "One/Two/Three/Four/Five"},
            {10090400, "0,4,0,0,0,\"10090410,10090420,10090430,10090440\",0,0,\"0,2\",0,0,,0,0,,0,0,,0", "Go/Wait"},
        });
        std::vector<Node> stops;
        for (int base : {90000410, 90000510, 90000610, 90000710, 10090410}) {
            for (int k = 0; k < 4; ++k) stops.push_back({base + 10 * k, kStop, "stop"});
        }
        AddNodes(stops);
    }

    static std::vector<std::string> Badges(const SelectCell& cell) {
        std::vector<std::string> shown;
        for (const auto& ref : cell.buttons) {
            SelectCellCost* badge = ref->gameObject()->GetComponentInChildren<SelectCellCost>(true);
            if (!badge) {
                shown.push_back("?");
                continue;
            }
            shown.push_back(badge->gameObject()->activeSelf() ? badge->m_text->text() : "");
        }
        return shown;
    }
};

class ChoicesTest : public ChoicesFixture {};

TEST_F(ChoicesTest, OptionsStackWithHalfTheSpacingAroundEach) {
    SelectCell* cell = Instantiate<SelectCell>("ChatCell_Select_2");
    ASSERT_NE(cell, nullptr);
    float height = 0.0f;
    cell->SetData(90000400, height);

    const float half = cell->contentPaddingHeight * 0.5f;
    orin::ui::Text& first = *cell->buttons[0]->text;
    orin::ui::Text& second = *cell->buttons[1]->text;
    EXPECT_EQ(first.text(), "Yes\nplease");
    EXPECT_EQ(second.text(), "No");
    const float line = LineHeight(first);
    EXPECT_FLOAT_EQ(first.rectTransform()->sizeDelta().y, 2.0f * line);
    EXPECT_FLOAT_EQ(second.rectTransform()->sizeDelta().y, line);

    const float h0 = cell->buttons[0]->rectTransform()->sizeDelta().y;
    const float h1 = cell->buttons[1]->rectTransform()->sizeDelta().y;
    EXPECT_FLOAT_EQ(h0, 2.0f * line + cell->textPadding.y);
    EXPECT_EQ(cell->buttons[1]->rectTransform()->sizeDelta(),
              second.rectTransform()->sizeDelta() + cell->textPadding);
    EXPECT_EQ(cell->buttons[0]->rectTransform()->anchoredPosition(),
              (orin::Vec2{cell->defaultAnchorPositionX, -(half + h0 * 0.5f)}));
    EXPECT_EQ(cell->buttons[1]->rectTransform()->anchoredPosition(),
              (orin::Vec2{cell->defaultAnchorPositionX, -(half + h0 + half + h1 * 0.5f)}));
    EXPECT_FLOAT_EQ(height, 3.0f * half + h0 + h1);
    for (const auto& b : cell->buttons) EXPECT_TRUE(b->Interactable());

    // Five texts on four buttons: the fifth is not shown but adds its half spacing.
    SelectCell* four = Instantiate<SelectCell>("ChatCell_Select_4");
    ASSERT_NE(four, nullptr);
    four->SetData(90000700, height);
    float sum = 0.0f;
    for (const auto& b : four->buttons) sum += b->rectTransform()->sizeDelta().y;
    EXPECT_FLOAT_EQ(height, 6.0f * four->contentPaddingHeight * 0.5f + sum);
    EXPECT_EQ(four->buttons[3]->text->text(), "Four");
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(ChoicesTest, BadgesAndCostsFollowTheCostTypes) {
    struct Row {
        const char* tpl;
        int node;
        std::vector<std::string> badges;
        std::vector<int> costs;  // by option position
    };
    const Row rows[] = {
        {"ChatCell_Select_2", 90000400, {"", "-10"}, {0, 10}},
        {"ChatCell_Select_3", 90000500, {"", "-5", "-10"}, {0, 5, 10}},
        // No cost list: no badges, and every option costs the basic 5.
        {"ChatCell_Select_2", 90000600, {"", ""}, {5, 5}},
        // A piece that is not a number is dropped; the list is shorter than the options.
        {"ChatCell_Select_4", 90000700, {"-20", "-20", "", ""}, {20, 20, 5, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.node);
        SelectCell* cell = Instantiate<SelectCell>(row.tpl);
        ASSERT_NE(cell, nullptr);
        float height = 0.0f;
        cell->SetData(row.node, height);
        EXPECT_THAT(Badges(*cell), ElementsAreArray(row.badges));
        for (std::size_t p = 0; p < row.costs.size(); ++p) {
            EXPECT_EQ(cell->OptionCost(static_cast<int>(p)), row.costs[p]) << "option " << p;
        }
    }
    // Cost types beyond the table cost nothing; the position comes from the callback index.
    SelectCell* three = Instantiate<SelectCell>("ChatCell_Select_3");
    ASSERT_NE(three, nullptr);
    float height = 0.0f;
    three->SetData(90000500, height);
    EXPECT_EQ(three->OptionPosition(4), 2);
    SelectCell* two = Instantiate<SelectCell>("ChatCell_Select_2");
    two->SetData(90000400, height);
    EXPECT_EQ(two->OptionPosition(1), 1);
    two->m_costList = {7, -1};
    EXPECT_EQ(two->OptionCost(0), 0);
    EXPECT_EQ(two->OptionCost(1), 0);
}

// One press through the real chat tab.
struct PressCase {
    const char* name;
    int node;
    int clearCount;
    int balance;
    int option;  // button position
    bool shortage;
    int balanceAfter;
    std::vector<bool> counter;  // the ticket counter's updates (animate flags)
    int next;                   // the node the story goes on with
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class ChoicePressTest : public ChoicesFixture, public ::testing::WithParamInterface<PressCase> {
protected:
    SelectCell* ShowChoice(int node) {
        StartAt(node);
        SelectCell* cell = nullptr;
        const int frames = StepUntil([&] {
            if (chat->m_SaveChatDataList.empty() || chat->m_SaveChatDataList.back().id != node) return false;
            cell = dynamic_cast<SelectCell*>(list().GetCellViewAtDataIndex(chat->ChatDataLastIndex()));
            return cell != nullptr;
        });
        EXPECT_GE(frames, 0) << "the choice row never appeared: " << JoinedErrors();
        return cell;
    }
    static bool AllInteractable(const SelectCell& cell, bool value) {
        for (const auto& b : cell.buttons) {
            if (b->Interactable() != value) return false;
        }
        return true;
    }
};

TEST_P(ChoicePressTest, PressingAnOption) {
    const PressCase& c = GetParam();
    DataManager::ClearCount(c.clearCount);
    SetTickets(c.balance);
    SelectCell* cell = ShowChoice(c.node);
    ASSERT_NE(cell, nullptr);

    cell->buttons[static_cast<std::size_t>(c.option)]->Press();
    Step(3);
    PopupMessage* box = cell->shortageBox();
    EXPECT_EQ(box != nullptr, c.shortage);
    EXPECT_EQ(DataManager::GetTicketAmount(), c.balanceAfter);
    EXPECT_THAT(recorder->counterUpdates, ElementsAreArray(c.counter));
    if (c.shortage) {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(PopupMessageUtility::Get().currentPopup(), box);
        EXPECT_EQ(box->mainText->text(), "Not enough tickets.");
        EXPECT_EQ(box->buttons[0]->text->text(), "Store");
        EXPECT_EQ(box->buttons[1]->text->text(), "Close");
        EXPECT_TRUE(AllInteractable(*cell, false));
        EXPECT_EQ(DataManager::Id(), c.node) << "the choice stays";

        // Close: the options are pressable again, no store.
        box->buttons[1]->Press();
        EXPECT_FALSE(box->gameObject()->activeInHierarchy());
        EXPECT_TRUE(AllInteractable(*cell, true));
        EXPECT_EQ(recorder->storeShown, 0);

        // Again, closed by the back key (the message boxes' own close): the
        // options come back all the same.
        cell->buttons[static_cast<std::size_t>(c.option)]->Press();
        box = cell->shortageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(AllInteractable(*cell, false));
        EXPECT_TRUE(PopupMessageUtility::Get().Close());
        EXPECT_FALSE(box->gameObject()->activeInHierarchy());
        EXPECT_TRUE(AllInteractable(*cell, true)) << "no option is left dead";
        EXPECT_EQ(cell->shortageBox(), nullptr);
        EXPECT_EQ(recorder->storeShown, 0);

        // Again, then the store button: the store opens through the game screen.
        cell->buttons[static_cast<std::size_t>(c.option)]->Press();
        box = cell->shortageBox();
        ASSERT_NE(box, nullptr);
        box->buttons[0]->Press();
        EXPECT_EQ(recorder->storeShown, 1);
        EXPECT_TRUE(AllInteractable(*cell, true));
        EXPECT_EQ(cell->shortageBox(), nullptr);
        EXPECT_EQ(DataManager::GetTicketAmount(), c.balance);
        Step(30);
        EXPECT_EQ(DataManager::Id(), c.node);
        EXPECT_EQ(chat->m_SaveChatDataList.back().id, c.node);
        return;
    }
    if (!c.counter.empty()) {
        EXPECT_THAT(recorder->counterBalance, ElementsAre(c.balanceAfter));
    }
    EXPECT_GE(StepUntil([&] { return DataManager::Id() == c.next; }, 120), 0) << DataManager::Id();
    Step(10);
    EXPECT_EQ(DataManager::Id(), c.next);
    for (const SavedChatData& entry : chat->m_SaveChatDataList) EXPECT_NE(entry.id, c.node) << "the choice row goes";
}

INSTANTIATE_TEST_SUITE_P(
    Costs, ChoicePressTest,
    ::testing::Values(
        // Two options of types 0 and 2 outside chapter 1.
        PressCase{"FreeOptionTakesNothing", 90000400, 0, 9, 0, false, 9, {false}, 90000410},
        PressCase{"NineTicketsAreShortOfTen", 90000400, 0, 9, 1, true, 9, {}, 0},
        PressCase{"TenTicketsLeaveNone", 90000400, 0, 10, 1, false, 0, {true}, 90000430},
        // Three options of types 0, 1 and 2: the third takes 10.
        PressCase{"ThirdOfThreeTakesTen", 90000500, 0, 12, 2, false, 2, {true}, 90000530},
        // No cost list: 5 each.
        PressCase{"UnlistedCostIsBasic", 90000600, 0, 5, 0, false, 0, {true}, 90000610},
        PressCase{"UnlistedCostShortOfBasic", 90000600, 0, 4, 1, true, 4, {}, 0},
        // Chapter 1 before the first clear: free, but a short balance still opens the box.
        PressCase{"FirstChapterIsFree", 10090400, 0, 10, 1, false, 10, {}, 10090430},
        PressCase{"FirstChapterStillNeedsTheBalance", 10090400, 0, 9, 1, true, 9, {}, 0},
        PressCase{"FirstChapterAfterAClearCosts", 10090400, 1, 10, 1, false, 0, {true}, 10090430}),
    [](const ::testing::TestParamInfo<PressCase>& row) { return std::string(row.param.name); });

TEST_F(ChoicesTest, OptionsPulseFromGreyWhileInView) {
    SelectCell* cell = Instantiate<SelectCell>("ChatCell_Select_2");
    ASSERT_NE(cell, nullptr);
    float height = 0.0f;
    cell->SetData(90000400, height);
    orin::ui::Graphic* graphic = cell->buttons[0]->targetGraphic();
    ASSERT_NE(graphic, nullptr);
    const orin::Color normal = cell->buttons[0]->colorOnNormal;

    cell->active = true;
    cell->OnVisibilityChanged();
    EXPECT_EQ(graphic->color(), SelectCell::PULSE_FROM);
    // Grey to the normal colour in a second and back, without end.
    const auto between = [&] { return graphic->color().r > 0.55f && graphic->color().r < 0.97f; };
    Step(30);
    EXPECT_TRUE(between()) << graphic->color().r;
    Step(31);
    EXPECT_NEAR(graphic->color().r, normal.r, 0.03f);
    Step(30);
    EXPECT_TRUE(between()) << graphic->color().r;
    Step(30);
    EXPECT_NEAR(graphic->color().r, SelectCell::PULSE_FROM.r, 0.03f);
    Step(15);
    EXPECT_TRUE(orin::tween::IsTweening(graphic));

    // Out of view: the pulses end where their loop ends.
    cell->active = false;
    cell->OnVisibilityChanged();
    EXPECT_FALSE(orin::tween::IsTweening(graphic));
    const orin::Color ended = graphic->color();
    EXPECT_TRUE(ended == normal || ended == SelectCell::PULSE_FROM);
    Step(30);
    EXPECT_EQ(graphic->color(), ended);

    // Back in view: from grey again.
    cell->active = true;
    cell->OnVisibilityChanged();
    EXPECT_EQ(graphic->color(), SelectCell::PULSE_FROM);
    EXPECT_TRUE(orin::tween::IsTweening(graphic));
}

TEST_F(ChoicesTest, AChoiceRowInTheChatPulses) {
    StartAt(90000400);
    SelectCell* cell = nullptr;
    ASSERT_GE(StepUntil([&] {
                  cell = chat->m_SaveChatDataList.empty()
                             ? nullptr
                             : dynamic_cast<SelectCell*>(list().GetCellViewAtDataIndex(chat->ChatDataLastIndex()));
                  return cell != nullptr;
              }),
              0);
    orin::ui::Graphic* graphic = cell->buttons[1]->targetGraphic();
    EXPECT_TRUE(orin::tween::IsTweening(graphic));
    EXPECT_LT(graphic->color().r, 1.0f);
}

}  // namespace
}  // namespace vela::cells_test
