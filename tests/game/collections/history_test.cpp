// The history tab on the sample game: found, disabled, hinted and locked
// slots, the picture covering its slot, the description panel folded and
// unfolded by taps on its picture (a second tap mid-way reverses without a
// jump), and a grid with gaps in its ids built from the real templates.

#include "tests/game/collections/collections_fixture.h"

#include <cmath>

#include "engine/resources/resources.h"
#include "game/collections/history_cell_view.h"
#include "game/content/data_base_manager.h"
#include "game/content/table_kind.h"
#include "game/content/table_parser.h"
#include "engine/ui/canvas.h"
#include "game/collections/collection_components.h"
#include "game/story/story_host.h"
#include "tests/support/game_world_fixture.h"
#include "tools/vela-content/table_compiler.h"

#include <array>

namespace vela::collections_test {
namespace {

// Checks the history tab's slots, its description panel and its grid over missing ids. The first
// two tests boot the whole game, write history state through DataManager and then open the tab, so
// the cells are filled from that state. The last one uses its own fixture, which loads a small
// table and builds only the tab's template under a canvas. Throughout, row r and slot s stand for
// id 23000 + 2r + s, whether or not a record exists there.
TEST_F(CollectionsTest, HistorySlotsShowFoundDisabledHintedAndLocked) {
    ASSERT_TRUE(EnterGame()) << Errors();
    DataManager::SetHistoryState(23000, true);
    DataManager::SetHistoryState(23001, true);
    DataManager::SetHistoryDisableState(23001, true);
    // A hint without the found state: 23002 must show its hint text yet take no tap. 23003 gets
    // nothing and is the locked case.
    DataManager::SetHistoryHintState(23002, true);
    OpenTab(TabUIType::History);
    HistoryUIComponent* tab = History();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->list()->NumberOfCells(), 5) << "ten entries, two a row";
    // The two found are 23000 and 23001. Being disabled doesn't take an entry out of the count,
    // and a hint doesn't put one in.
    EXPECT_EQ(tab->summaryText->text(), "Entries found 2 / 10");

    auto* first = CellAt<HistoryCellView>(tab, 0);
    auto* second = CellAt<HistoryCellView>(tab, 1);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->contents.size(), 2u);
    // What one slot should show. The pointer leads into the cell's own contents, so it is good
    // only while the list isn't scrolled or refilled, which doesn't happen in this test.
    struct Slot {
        HistoryCellView::ContentInfo* slot;
        int id;
        std::string caption;
        bool interactable;
        bool overlay;
    };
    // The records are looked up to get their text codes, because a found slot shows its title and
    // a hinted one its hint.
    const vela::History* found = DataBaseManager::Ins()->GetHistory(23000);
    const vela::History* disabled = DataBaseManager::Ins()->GetHistory(23001);
    const vela::History* hinted = DataBaseManager::Ins()->GetHistory(23002);
    const Slot slots[] = {
        {&first->contents[0], 23000, Lang(found->titleCode), true, false},
        {&first->contents[1], 23001, Lang(disabled->titleCode), true, true},
        {&second->contents[0], 23002, Lang(hinted->hintCode), false, false},
        {&second->contents[1], 23003, "???", false, false},
    };
    for (const Slot& s : slots) {
        EXPECT_EQ(s.slot->button->text->text(), s.caption) << s.id;
        EXPECT_EQ(s.slot->button->interactable(), s.interactable) << s.id;
        EXPECT_EQ(s.slot->empty_Image->gameObject()->activeSelf(), s.overlay) << s.id;
        EXPECT_TRUE(s.slot->button->gameObject()->activeSelf()) << s.id;
    }
    // The number is the id's distance from 23000, padded to three digits: 23003 gives 003.
    EXPECT_EQ(first->contents[0].index_text->text(), "000");
    EXPECT_EQ(second->contents[1].index_text->text(), "003");

    // The wide picture (311 x 187) fills the slot's height and overflows its width.
    orin::ui::RectTransform* picture = first->contents[0].image->rectTransform();
    // The slot is square, so its width also serves as the height to fill. With a side of 450 the
    // picture would be 450 high and about 748.4 wide.
    const float side = first->contents[0].button->rectTransform()->rect().width;
    EXPECT_FLOAT_EQ(picture->rect().height, side);
    EXPECT_NEAR(picture->rect().width, side * 311.0f / 187.0f, 0.01f);
}

TEST_F(CollectionsTest, HistoryPanelOpensFoldedAndEachTapReversesWithoutAJump) {
    ASSERT_TRUE(EnterGame()) << Errors();
    // Only the second slot of the first row is discovered, so a single cell offers both a slot
    // that must refuse the tap and one that must take it.
    DataManager::SetHistoryState(23001, true);
    DataManager::SetHistoryDisableState(23001, true);
    OpenTab(TabUIType::History);
    auto* row = CellAt<HistoryCellView>(History(), 0);
    ASSERT_NE(row, nullptr);
    TapOn(row->contents[0].button->gameObject());
    // Waits as long as an opening would take before checking that nothing opened; a check right
    // after the tap could miss a panel that appears late.
    Seconds(0.6);
    HistoryDescriptionUIComponent* panel = HistoryInfo();
    EXPECT_FALSE(panel->IsShown()) << "an undiscovered slot takes no tap";
    TapOn(row->contents[1].button->gameObject());  // discovered and disabled: opens all the same
    Seconds(0.6);
    ASSERT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->titleText->text(), Lang(23001)) << "the title's code is the id itself";
    EXPECT_EQ(panel->descriptionText->text(), Lang(DataBaseManager::Ins()->GetHistory(23001)->informationCode));
    EXPECT_FALSE(panel->IsUnfolded());
    EXPECT_FALSE(panel->popoverImage->gameObject()->activeSelf());
    EXPECT_TRUE(panel->tap2descriptionText->gameObject()->activeSelf());
    // Folded, the description has a scale of 0, so its text is set but takes up no visible room.
    EXPECT_EQ(panel->descriptionText->rectTransform()->localScale().x, 0.0f);

    orin::GameObject* area = panel->switchButton->gameObject();
    // Both lambdas read the live value at each call, unlike midAlpha and midScale below, which
    // keep the values from before the second tap.
    auto alpha = [&] { return panel->popoverImage->color().a; };
    auto scale = [&] { return panel->descriptionText->rectTransform()->localScale().x; };
    TapOn(area);
    // The dimming layer comes on and the tap hint goes off at the start of the unfold. When
    // folding, the swap back is checked only once the animation has had time to end.
    EXPECT_TRUE(panel->popoverImage->gameObject()->activeSelf());
    EXPECT_FALSE(panel->tap2descriptionText->gameObject()->activeSelf());
    Seconds(0.1);
    const float midAlpha = alpha();
    const float midScale = scale();
    // Proves that the sample was taken mid-way. Near either end, a fold that jumped to its own
    // starting value could pass the checks below.
    ASSERT_GT(midAlpha, 0.05f);
    ASSERT_LT(midAlpha, 0.8f);
    // The second tap, mid-way: the fold starts from where the unfold got.
    TapOn(area);
    // The margins leave room for the frames the tap itself takes. The closeness check alone would
    // also accept an unfold that simply went on: from 0.3 it allows 0.15 to 0.45, and the check on
    // the direction cuts that to about 0.3.
    EXPECT_NEAR(alpha(), midAlpha, 0.15f) << "no jump in the dimming layer";
    EXPECT_NEAR(scale(), midScale, 0.2f) << "no jump in the description's scale";
    EXPECT_LE(alpha(), midAlpha + 1e-4f) << "turned back";
    Seconds(0.4);
    EXPECT_FALSE(panel->IsUnfolded());
    EXPECT_FALSE(panel->popoverImage->gameObject()->activeSelf());
    EXPECT_TRUE(panel->tap2descriptionText->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(scale(), 0.0f);
    // Unfolded to the end.
    TapOn(area);
    Seconds(0.4);
    EXPECT_NEAR(alpha(), HistoryDescriptionUIComponent::DIM_ALPHA, 1e-4f);
    EXPECT_FLOAT_EQ(scale(), 1.0f);

    // Each Show starts folded; the back key closes the panel.
    panel->Show(23001);
    EXPECT_FALSE(panel->popoverImage->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(scale(), 0.0f);
    PressBack();
    EXPECT_FALSE(panel->IsShown());
    Seconds(0.6);
    EXPECT_FALSE(panel->IsActive());
    EXPECT_EQ(Game()->currentSelectedTabUI(), TabUIType::History);
}

// The real tab and row templates over a grid whose ids have gaps: 23000,
// 23001, 23002, 23005 and 23007 make four rows of two; slots without a
// record are hidden, and the last record still has its slot.
class HistoryGridTest : public test_support::GameWorldFixture {
protected:
    // Builds the tab without the game around it. Fatal assertions can't be used in a constructor,
    // so a template that fails to load is recorded with ADD_FAILURE, and an early return leaves
    // tab null for the test to catch. The table is loaded first because the tab reads it when it
    // is set up.
    HistoryGridTest() : GameWorldFixture({"vela_history_grid_", "history-tests", &RegisterCollectionComponents}) {
        LoadCsv(TableKind::History,
                "num,imageCode,informationCode,titleCode,hintCode\n"
                "23000,0,1,1,1\n23001,0,1,1,1\n23002,0,1,1,1\n23005,0,1,1,1\n23007,0,1,1,1\n");
        // Stands in for the sprite lookup that the full game would provide. The lambda captures
        // nothing, so it holds no reference to this fixture.
        StoryHost::Get().getSprite = [](std::string_view raw) { return SpriteFromAtlases(raw, {"Achievement", "ImagesNotAlpha"}); };
        orin::GameObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<orin::ui::RectTransform>();
        canvas->AddComponent<orin::ui::Canvas>();
        const orin::TemplateRef tpl = orin::Resources::Get().Load<orin::Template>("Prefabs/GameUI/HistoryTab");
        if (!tpl) {
            ADD_FAILURE() << JoinedErrors();
            return;
        }
        orin::GameObject* go = tpl->Instantiate(canvas);
        tab = go ? go->GetComponent<HistoryUIComponent>() : nullptr;
        if (!tab) return;
        // No game screen drives the tab here, so its start is done by hand: set up, appear, then
        // two steps before anything is read.
        tab->Initialize();
        tab->OnComponentAppears();
        Step(2);
    }

    // Takes the CSV through the real table compiler and parser, so the tab reads it as it would a
    // built table. Each compile error becomes a test failure with its own text.
    void LoadCsv(TableKind kind, std::string_view csv) {
        const tool::CompileResult compiled = tool::CompileTable(kind, csv, "test.csv");
        for (const tool::Diagnostic& d : compiled.errors) ADD_FAILURE() << d.ToString();
        ParseTable(kind, TableBuffer::Own(compiled.bytes), "test.bytes");
    }

    HistoryUIComponent* tab = nullptr;
};

TEST_F(HistoryGridTest, GapsHideTheirSlotsAndTheLastEntryKeepsItsOwn) {
    ASSERT_NE(tab, nullptr) << JoinedErrors();
    // The rows come from the id range and not the record count: 23007 - 23000 + 1 = 8 slots make
    // four rows, where five records would make only three.
    ASSERT_EQ(tab->list()->NumberOfCells(), 4);
    tab->list()->SetScrollPosition(0.0f);
    Step();
    // Row by row: which of the two slots are shown.
    const std::pair<int, std::array<bool, 2>> rows[] = {
        {0, {true, true}}, {1, {true, false}}, {2, {false, true}}, {3, {false, true}},
    };
    for (const auto& [index, shown] : rows) {
        tab->list()->JumpToDataIndex(index);
        Step();
        auto* row = dynamic_cast<HistoryCellView*>(tab->list()->GetCellViewAtDataIndex(index));
        ASSERT_NE(row, nullptr) << index;
        // A row carries the id of its first slot even when that slot is hidden: row 3 has 23006,
        // which has no record.
        EXPECT_EQ(row->id, 23000 + 2 * index);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(row->contents[i].button->gameObject()->activeSelf(), shown[i]) << "row " << index << " slot " << i;
        }
    }
    auto* last = dynamic_cast<HistoryCellView*>(tab->list()->GetCellViewAtDataIndex(3));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->contents[1].index_text->text(), "007");
    // No history state was set for this id, so the slot shows as locked, though it is present and
    // numbered.
    EXPECT_EQ(last->contents[1].button->text->text(), "???");
    // The summary is a format string, and a placeholder left in it would mean that the counts were
    // not filled in.
    EXPECT_EQ(tab->summaryText->text().find("{0}"), std::string::npos);
    // Laying out the slots without a record must not leave an error that names the history table.
    EXPECT_EQ(JoinedErrors().find("Table.History"), std::string::npos) << JoinedErrors();
}

}  // namespace
}  // namespace vela::collections_test
