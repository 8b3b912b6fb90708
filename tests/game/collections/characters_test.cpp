// The characters tab on the sample game: who is listed and in which cell,
// met, unmet and re-locked characters, the profile panel with its affinity
// only after the first clear, its note rows, a second Show without a Close,
// the content height of long profiles in the longest language, and the main
// character's offer to choose a title on the achievements tab.

#include "tests/game/collections/collections_fixture.h"

#include "engine/ui/object_pool.h"
#include "game/collections/character_info_add_item.h"
#include "game/collections/main_character_info_cell_view.h"
#include "game/collections/sub_character_info_cell_view.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"

namespace vela::collections_test {
namespace {

// Drives the characters tab and its profile panel through the booted sample game and compares what
// the widgets show with the progress written beforehand. A test first calls EnterGame; the first
// two then set progress through DataManager's static setters, before OpenTab taps the tab bar and
// waits out the slide. Cells are fetched by list row with CellAt, which gives null when no cell
// view of the wanted type is there, and the list must first be scrolled to a row further down. The
// same profile panel is filled again by each Show, so row pointers taken from it last only until
// the next Show or close.
TEST_F(CollectionsTest, CharacterCellsFollowTypeAndProgress) {
    ASSERT_TRUE(EnterGame()) << Errors();
    // Sample characters: 0 main, 1-3 with affinity, 4-5 without, 6 never listed.
    DataManager::SetCharacterState(1, true);
    // The value returns at the end of the test as the bar's value. Character 2 gets no state at
    // all, which makes it the unmet row that would otherwise have a bar.
    DataManager::SetCharacterStat(1, 72);
    DataManager::SetCharacterState(3, true);
    // Being met and being locked are separate flags: the lock set after the state must add the
    // mark without taking back the name or the tap.
    DataManager::SetCharacterLock(3);
    DataManager::SetCharacterState(4, true);
    OpenTab(TabUIType::CharacterList);
    CharacterListUIComponent* tab = Characters();
    ASSERT_NE(tab, nullptr);
    // Seven sample characters less the unlisted one leave rows 0 to 5, so in this data a row's
    // index equals the character's id.
    ASSERT_EQ(tab->list()->NumberOfCells(), 6) << "type 3 is not listed";
    for (const auto& entry : tab->characterInfo) EXPECT_NE(entry.id, 6);
    EXPECT_FLOAT_EQ(tab->list()->GetRowSize(0), 600.0f) << "the main character's tall cell";
    EXPECT_FLOAT_EQ(tab->list()->GetRowSize(1), static_cast<float>(tab->subCharacterCellFixedHeight));
    // Makes sure the two heights really differ; otherwise a list that gave every row one height
    // could pass the two checks above.
    EXPECT_LT(tab->subCharacterCellFixedHeight, 600);

    auto* main = CellAt<MainCharacterInfoCellView>(tab, 0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->nameText->text(), Lang(1000));
    EXPECT_EQ(main->setTitleText->text(), Lang(Define::SET_TITLE));
    EXPECT_EQ(main->titleText->text(), "");
    EXPECT_TRUE(main->button->interactable()) << "the main character is always met";

    // The row loop starts from the far end of the list, so its first jump has to travel back up to
    // row 1.
    tab->list()->SetScrollPosition(tab->list()->ScrollSize());
    Frames(1);
    // What one cell should show. The row is the index in the list and the id is the character's;
    // they agree in this data but are used separately, one to find the cell and the other to check
    // what it was filled with.
    struct Row {
        int row;
        int id;
        std::string name;
        bool interactable;
        bool slider;
        bool relock;
    };
    const Row rows[] = {
        {1, 1, Lang(1001), true, true, false},   // met, affinity 72
        {2, 2, "???", false, false, false},      // not met: no bar even with affinity
        {3, 3, Lang(1003), true, true, true},    // met and re-locked: the mark, still opens
        {4, 4, Lang(1004), true, false, false},  // type 2: no bar
        {5, 5, "???", false, false, false},
    };
    for (const Row& r : rows) {
        // The jump and the frame after it bring the row into view before its cell is asked for; a
        // row without a cell view would give null and end the test at the assertion.
        tab->list()->JumpToDataIndex(r.row);
        Frames(1);
        auto* cell = CellAt<SubCharacterInfoCellView>(tab, r.row);
        ASSERT_NE(cell, nullptr) << r.row;
        EXPECT_EQ(cell->characterInfo.id, r.id);
        EXPECT_EQ(cell->nameText->text(), r.name) << r.id;
        EXPECT_EQ(cell->button->interactable(), r.interactable) << r.id;
        EXPECT_EQ(cell->statSlider->gameObject()->activeSelf(), r.slider) << r.id;
        EXPECT_EQ(cell->m_lock->activeSelf(), r.relock) << r.id;
        // The placeholder name marks the unmet rows, here 2 and 5. Their picture must be the
        // default one too, so that it doesn't give away who is missing.
        if (r.name == "???") {
            EXPECT_EQ(cell->thumbnail->sprite()->name, "default") << r.id;
        }
    }
    // The loop ended on row 5, so row 1 is brought back and its cell fetched anew instead of
    // reusing a pointer from the loop.
    tab->list()->JumpToDataIndex(1);
    Frames(1);
    // The bar takes the raw affinity, 72, and not a fraction such as 0.72.
    EXPECT_FLOAT_EQ(CellAt<SubCharacterInfoCellView>(tab, 1)->statSlider->value(), 72.0f);
    EXPECT_EQ(CellAt<SubCharacterInfoCellView>(tab, 1)->statText->text(), "");
    // Four are met: 1, 3 and 4 from the setup above, plus the main character, who needs no state.
    // The re-locked 3 still counts, and the total of 6 leaves out the unlisted character.
    EXPECT_EQ(tab->summaryText->text(), "Characters met 4 / 6");
}

// Follows one character from the list to the profile and back. With a clear count of 0 the list
// shows the bar but the profile doesn't; after the count becomes 1 the same tap shows it. In
// between, the note rows are checked against the object pool, first over a repeated Show and then
// over a close.
TEST_F(CollectionsTest, ProfileShowsAffinityOnlyAfterTheFirstClearAndItsNoteRows) {
    ASSERT_TRUE(EnterGame()) << Errors();
    DataManager::SetCharacterState(1, true);
    DataManager::SetCharacterStat(1, 40);
    DataManager::SetCharacterInfoAddList(1);  // Juno has notes 1 (icon) and 2 (text): 1 revealed
    DataManager::ClearCount(0);
    OpenTab(TabUIType::CharacterList);
    CharacterListUIComponent* tab = Characters();
    auto* juno = CellAt<SubCharacterInfoCellView>(tab, 1);
    ASSERT_NE(juno, nullptr);
    EXPECT_TRUE(juno->statSlider->gameObject()->activeSelf()) << "the list shows the bar before a clear";
    TapOn(juno->gameObject());
    // Waits for the panel to finish sliding in, so that the position check below reads its resting
    // place.
    Seconds(0.6);
    CharacterInfoUIComponent* profile = Profile();
    ASSERT_TRUE(profile->IsShown());
    EXPECT_FLOAT_EQ(profile->rectTransform()->anchoredPosition().x, 0.0f);
    EXPECT_EQ(profile->titleText->text(), Lang(1001));
    EXPECT_EQ(profile->informationText->text(), Lang(1201));
    EXPECT_FALSE(profile->statSlider->gameObject()->activeSelf()) << "no affinity before the first clear";

    ASSERT_EQ(profile->m_addInfoItemList.size(), 3u) << "two notes and the empty row";
    // These pointers are borrowed from the panel's list. They are read only before the second Show
    // below, which hands the rows back to the pool and may give them out in another order.
    CharacterInfoAddItem* revealed = profile->m_addInfoItemList[0].Get();
    CharacterInfoAddItem* locked = profile->m_addInfoItemList[1].Get();
    CharacterInfoAddItem* empty = profile->m_addInfoItemList[2].Get();
    ASSERT_TRUE(revealed && locked && empty);
    // One note was revealed, so the first row has its text and icon on and its lock off, while the
    // second is the reverse.
    EXPECT_TRUE(revealed->m_text->gameObject()->activeSelf());
    EXPECT_EQ(revealed->m_text->text(), Lang(1300));
    EXPECT_TRUE(revealed->m_icon->gameObject()->activeSelf()) << "a note of type 0 has its icon";
    EXPECT_EQ(revealed->m_icon->sprite()->name, "note_cafe");
    EXPECT_FALSE(revealed->m_lock->activeSelf());
    EXPECT_FALSE(locked->m_text->gameObject()->activeSelf());
    EXPECT_FALSE(locked->m_icon->gameObject()->activeSelf());
    EXPECT_TRUE(locked->m_lock->activeSelf());
    EXPECT_FALSE(empty->gameObject()->activeSelf());
    // The rows stack under one another.
    const float y0 = revealed->rectTransform()->anchoredPosition().y;
    const float y1 = locked->rectTransform()->anchoredPosition().y;
    const float y2 = empty->rectTransform()->anchoredPosition().y;
    // Positions go down as rows go further down the panel, so the upper minus the lower is
    // positive. It must equal the upper row's height exactly: less would overlap, more would leave
    // a gap.
    EXPECT_FLOAT_EQ(y0 - y1, revealed->rectTransform()->rect().height);
    EXPECT_FLOAT_EQ(y1 - y2, locked->rectTransform()->rect().height);

    // A second Show without a Close recycles the rows first.
    orin::ui::ObjectPool& pool = orin::ui::ObjectPool::Get();
    // Taken while the panel holds its three rows. A Show that spawned new rows without returning
    // the old ones would raise the count from 3 to 6.
    const int spawned = pool.CountSpawned(profile->addInfoItemPrefab);
    profile->Show(tab->characterInfo[1]);
    EXPECT_EQ(profile->m_addInfoItemList.size(), 3u);
    EXPECT_EQ(pool.CountSpawned(profile->addInfoItemPrefab), spawned);

    // The back key closes it and returns the rows; after the first clear the bar shows.
    PressBack();
    // Closing has two stages: IsShown turns false and the rows go back at once, while IsActive
    // turns false only after the slide out.
    EXPECT_FALSE(profile->IsShown());
    EXPECT_TRUE(profile->m_addInfoItemList.empty());
    EXPECT_EQ(pool.CountSpawned(profile->addInfoItemPrefab), 0);
    Seconds(0.6);
    EXPECT_FALSE(profile->IsActive());
    EXPECT_EQ(Game()->currentSelectedTabUI(), TabUIType::CharacterList);
    DataManager::ClearCount(1);
    TapOn(CellAt<SubCharacterInfoCellView>(tab, 1)->gameObject());
    Seconds(0.6);
    ASSERT_TRUE(profile->statSlider->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(profile->statSlider->value(), 40.0f);
    EXPECT_EQ(profile->statText->text(), Lang(Define::FAVOR));
    EXPECT_EQ(profile->maxText->text(), Lang(Define::MAX));

    // Gil (type 2) never shows the bar.
    profile->Show(tab->characterInfo[4]);
    EXPECT_FALSE(profile->statSlider->gameObject()->activeSelf());
    ASSERT_EQ(profile->m_addInfoItemList.size(), 2u) << "one note and the empty row";
}

// Fills the panel directly for each listed character, without taps, and measures the layout from
// top to bottom: text, notes header, note rows, end of the scrolled content. Nobody is met here,
// as Show doesn't depend on the cell being open to a tap.
TEST_F(CollectionsTest, LongProfilesInGermanNeverOverlapTheirNotesAndScrollToTheEnd) {
    ASSERT_TRUE(EnterGame("de_DE.UTF-8")) << Errors();
    OpenTab(TabUIType::CharacterList);
    CharacterInfoUIComponent* profile = Profile();
    CharacterListUIComponent* tab = Characters();
    for (const auto& entry : tab->characterInfo) {
        profile->Show(entry);
        Frames(1);
        orin::ui::Text* text = profile->informationText.Get();
        orin::ui::RectTransform* textRect = text->rectTransform();
        // Positions are negative below the top edge, so the sign is turned to get a distance down.
        // A text at -200 with a height of 500 ends at 700.
        const float textBottom = -textRect->anchoredPosition().y + textRect->rect().height;
        EXPECT_GE(textRect->rect().height + 0.5f, text->preferredHeight()) << "the whole text has room, " << entry.id;
        const float notesTop = -profile->m_addInfoItemRootRect->anchoredPosition().y;
        EXPECT_GT(notesTop, textBottom) << "the notes start under the text, " << entry.id;
        // Starts from the end of the notes header, so the content must hold the header even if no
        // row reaches below it.
        float lastBottom = notesTop + profile->notesHeaderHeight;
        for (const auto& item : profile->m_addInfoItemList) {
            orin::ui::RectTransform* r = item->rectTransform();
            // A row's position is relative to the notes' root, so the root's distance is added:
            // with the notes at 700, a row at -80 with a height of 60 ends at 840.
            lastBottom = std::max(lastBottom, notesTop - r->anchoredPosition().y + r->rect().height);
            // Only a text that really shows needs room. The hierarchy is asked because the empty
            // row switches off the whole row and not its text.
            if (item->m_text->gameObject()->activeInHierarchy()) {
                EXPECT_GE(r->rect().height + 0.5f, item->m_text->preferredHeight()) << entry.id;
            }
        }
        EXPECT_GE(profile->m_contentRect->rect().height, lastBottom) << "scrolls to the last row, " << entry.id;
    }
}

TEST_F(CollectionsTest, TheMainCharactersTitleButtonOffersTheAchievementsTab) {
    ASSERT_TRUE(EnterGame()) << Errors();
    OpenTab(TabUIType::CharacterList);
    auto* main = CellAt<MainCharacterInfoCellView>(Characters(), 0);
    ASSERT_NE(main, nullptr);
    // No: the box goes, the tab stays.
    TapOn(main->setTitleButton->gameObject());
    PopupMessage* box = PopupMessageUtility::Get().currentPopup();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->buttons.size(), 2u);
    // Button 1 is the refusal and button 0 the consent. The click is invoked directly, so the
    // box's own layout plays no part in this test.
    box->buttons[1]->onClick.Invoke();
    Frames(1);
    EXPECT_FALSE(box->gameObject()->activeInHierarchy()) << "disposed";
    EXPECT_EQ(Game()->currentSelectedTabUI(), TabUIType::CharacterList);
    EXPECT_FALSE(Profile()->IsShown()) << "the title button is not the profile's";
    // Yes: to the achievements tab.
    TapOn(main->setTitleButton->gameObject());
    // Fetched again, since the second tap may have brought up a different box from the one just
    // closed.
    box = PopupMessageUtility::Get().currentPopup();
    ASSERT_NE(box, nullptr);
    box->buttons[0]->onClick.Invoke();
    Seconds(0.6);
    EXPECT_FALSE(box->gameObject()->activeInHierarchy()) << "disposed";
    EXPECT_EQ(Game()->currentSelectedTabUI(), TabUIType::Achievement);
}

}  // namespace
}  // namespace vela::collections_test
