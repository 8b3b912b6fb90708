// The achievements tab on the sample game: earned, hinted and locked cells,
// the information panel opened by a tap, the back key, the kept scroll
// position, the tab bar's marks of what is new in each collection, and the
// language's font on rows made at run time.

#include "tests/game/collections/collections_fixture.h"

#include "game/collections/achievement_cell_view.h"
#include "game/collections/collection_new_mark.h"
#include "game/content/data_base_manager.h"
#include "engine/text/font.h"
#include "game/collections/character_info_add_item.h"
#include "game/collections/history_cell_view.h"
#include "game/core/define.h"
#include "game/localisation/font_manager.h"

#include <functional>

namespace vela::collections_test {
namespace {

// Plays the collection tabs in the running sample game and reads what they show. A test enters the
// game, unlocks entries through DataManager, opens a tab and looks at its cells by row; panels
// slide, so their final position is read only after enough time has been stepped. The "what is
// new" flags are followed from the unlock to the opening of the tab that clears them. This helper
// gives a missing image or sprite a printable name, so a comparison fails with readable text
// instead of following a null pointer, and the view it returns does not own its characters.
std::string_view SpriteName(orin::ui::Image* image) {
    return image && image->sprite() ? std::string_view(image->sprite()->name) : std::string_view("(none)");
}

TEST_F(CollectionsTest, AchievementCellsShowEarnedHintedAndLockedAndOnlyEarnedOpen) {
    ASSERT_TRUE(EnterGame()) << Errors();
    DataManager::SetAchievementState(2000, true);      // earned, hint never revealed
    DataManager::SetAchievementHintState(2001, true);  // hinted only
    OpenTab(TabUIType::Achievement);
    AchievementUIComponent* tab = Achievements();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(Game()->currentSelectedTabUI(), TabUIType::Achievement);
    EXPECT_EQ(tab->list()->NumberOfCells(), 11);

    struct Row {
        int row;
        int id;
        std::string index;
        std::string title;
        std::string_view sprite;
        bool interactable;
    };
    const Achievement* first = DataBaseManager::Ins()->GetAchievement(2000);
    const Achievement* second = DataBaseManager::Ins()->GetAchievement(2001);
    // Stops the test if either record is absent, since both are dereferenced while the expected
    // rows are built.
    ASSERT_TRUE(first && second);
    // The title depends on the state: an earned entry shows its information text, a hinted one its
    // hint, and any other two question marks. The index has three digits and starts at 000, so id
    // 2001 shows "001".
    const Row rows[] = {
        {0, 2000, "000", Lang(first->informationCode), "ach_first_ferry", true},
        {1, 2001, "001", Lang(second->HintCode), "ui_ic_locked_00", false},
        {2, 2002, "002", "??", "ui_ic_locked_00", false},
    };
    for (const Row& r : rows) {
        auto* cell = CellAt<AchievementCellView>(tab, r.row);
        ASSERT_NE(cell, nullptr) << r.row;
        EXPECT_EQ(cell->id, r.id);
        EXPECT_EQ(cell->index_text->text(), r.index);
        EXPECT_EQ(cell->title->text(), r.title) << r.row;
        EXPECT_EQ(SpriteName(cell->image.Get()), r.sprite) << r.row;
        EXPECT_EQ(cell->button->interactable(), r.interactable) << r.row;
    }
    // Without these two checks the loop could pass on blank or placeholder text, as an empty hint
    // would equal an empty title.
    EXPECT_FALSE(rows[1].title.empty());
    EXPECT_NE(rows[0].title, "??");
    EXPECT_EQ(CellAt<AchievementCellView>(tab, 0)->image->color().a, 1.0f) << "an earned picture is white";
    EXPECT_LT(CellAt<AchievementCellView>(tab, 2)->image->color().a, 1.0f) << "a lock keeps the template's tint";
    EXPECT_EQ(tab->summaryText->text(), "Achievements earned 1 / 11");

    // A tap on a locked cell opens nothing; one on the earned cell slides the panel in.
    TapOn(CellAt<AchievementCellView>(tab, 2)->gameObject());
    // The wait is as long as the one used for a real opening below, so a panel opened by the
    // locked cell would have had time to appear.
    Seconds(0.6);
    AchievementInfoUI* info = AchievementInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->IsShown());
    TapOn(CellAt<AchievementCellView>(tab, 0)->gameObject());
    // The panel counts as shown from the tap itself, while it is still sliding. Its position is
    // therefore compared with 0 only after another 0.6 s.
    EXPECT_TRUE(info->IsShown());
    Seconds(0.6);
    EXPECT_FLOAT_EQ(info->rectTransform()->anchoredPosition().x, 0.0f);
    EXPECT_EQ(info->m_text->text(), Lang(first->informationCode));
    EXPECT_EQ(info->m_description->text(), Lang(first->discriptionCode));
    EXPECT_TRUE(info->m_Image->gameObject()->activeSelf());
    EXPECT_EQ(SpriteName(info->m_Image.Get()), "ach_first_ferry");

    // The back key closes the top panel and leaves the tab where it is.
    PressBack();
    // IsShown and IsActive differ during the way out: closing ends the first at once, and the
    // second lasts until the slide is over. Code that needs to know whether the panel is still on
    // screen has to ask the second.
    EXPECT_FALSE(info->IsShown());
    EXPECT_TRUE(info->IsActive()) << "sliding out";
    Seconds(0.6);
    EXPECT_FALSE(info->IsActive());
    EXPECT_EQ(Game()->currentSelectedTabUI(), TabUIType::Achievement);
}

// The order of the two openings matters, because both use the same panel. The first leaves a
// picture switched on, and only then can the second show that an entry without one switches it
// off.
TEST_F(CollectionsTest, AnAchievementWithoutPictureOpensItsPanelWithoutOne) {
    ASSERT_TRUE(EnterGame()) << Errors();
    DataManager::SetAchievementState(2000, true);
    DataManager::SetAchievementState(2010, true);  // imageCode 0
    OpenTab(TabUIType::Achievement);
    AchievementUIComponent* tab = Achievements();
    AchievementInfoUI* info = AchievementInfo();
    TapOn(CellAt<AchievementCellView>(tab, 0)->gameObject());
    Seconds(0.6);
    ASSERT_TRUE(info->m_Image->gameObject()->activeSelf());
    info->Close();
    Seconds(0.6);

    // Row 10 is the last of the 11 and may have no cell while it is out of sight, so the list is
    // scrolled to its end and given a frame before the cell is fetched.
    tab->list()->SetScrollPosition(tab->list()->ScrollSize());
    Frames(1);
    auto* last = CellAt<AchievementCellView>(tab, 10);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->id, 2010);
    EXPECT_EQ(last->index_text->text(), "010");
    TapOn(last->gameObject());
    Seconds(0.6);
    EXPECT_TRUE(info->IsShown());
    EXPECT_FALSE(info->m_Image->gameObject()->activeSelf()) << "the last panel's picture is not left on";
    EXPECT_EQ(info->m_text->text(), Lang(DataBaseManager::Ins()->GetAchievement(2010)->informationCode));
}

TEST_F(CollectionsTest, ComingBackRestoresTheScrollAndShowsTheStateOfThatMoment) {
    ASSERT_TRUE(EnterGame()) << Errors();
    OpenTab(TabUIType::Achievement);
    AchievementUIComponent* tab = Achievements();
    // The list must be able to scroll past 400, or the position set next could not be reached and
    // finding it again would prove nothing.
    ASSERT_GT(tab->list()->ScrollSize(), 400.0f);
    tab->list()->SetScrollPosition(400.0f);
    Frames(1);
    auto* cell = CellAt<AchievementCellView>(tab, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title->text(), "??");

    OpenTab(TabUIType::Chat);
    EXPECT_FALSE(tab->gameObject()->activeSelf());
    // Earned while the tab is switched off, so the two question marks seen before have to be
    // replaced when the tab is opened again.
    DataManager::SetAchievementState(2003, true);
    OpenTab(TabUIType::Achievement);
    EXPECT_FLOAT_EQ(tab->list()->ScrollPosition(), 400.0f);
    // Fetched again instead of reusing the earlier pointer, which may no longer be the view that
    // stands for row 3.
    cell = CellAt<AchievementCellView>(tab, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title->text(), Lang(DataBaseManager::Ins()->GetAchievement(2003)->informationCode))
        << "newly earned while away";
    EXPECT_TRUE(cell->button->interactable());
}

TEST_F(CollectionsTest, TabBarDotsMarkWhatIsNewUntilTheTabIsShown) {
    ASSERT_TRUE(EnterGame()) << Errors();
    struct Case {
        TabUIType tab;
        // Kept as functions because each has its own moment in the loop: the unlock runs after the
        // dot was seen to be off, and the flag is read once before the tab opens and once after.
        std::function<void()> unlock;
        std::function<bool()> flag;
    };
    const Case cases[] = {
        {TabUIType::Achievement, [] { DataManager::SetAchievementState(2004, true); },
         [] { return DataManager::AchievementUpdated(); }},
        {TabUIType::History, [] { DataManager::SetHistoryState(23004, true); }, [] { return DataManager::HistoryUpdated(); }},
        {TabUIType::CharacterList, [] { DataManager::SetCharacterInfoAddList(3); },
         [] { return DataManager::CharacterInfoUpdated(); }},
    };
    for (const Case& c : cases) {
        auto* mark = Game()->GetTabButton(c.tab)->GetComponent<CollectionNewMark>();
        ASSERT_NE(mark, nullptr);
        Frames(1);
        EXPECT_FALSE(mark->dot->activeSelf()) << static_cast<int>(c.tab);
        c.unlock();
        EXPECT_TRUE(c.flag());
        // The flag is true straight after the unlock, but the dot is given a frame to follow it.
        Frames(1);
        EXPECT_TRUE(mark->dot->activeSelf()) << static_cast<int>(c.tab);
        OpenTab(c.tab);
        EXPECT_FALSE(c.flag()) << "shown: the flag is cleared";
        EXPECT_FALSE(mark->dot->activeSelf());
        // Returns to a tab that is not a collection, so the next entry is unlocked while its own
        // tab is out of view.
        OpenTab(TabUIType::Chat);
    }
    // A note already in the list raises nothing again.
    DataManager::SetCharacterInfoAddList(3);
    // The loop has already added note 3 and cleared its flag by opening the character list, so a
    // raised flag here could only come from adding the note again.
    EXPECT_FALSE(DataManager::CharacterInfoUpdated());
}

}  // namespace
}  // namespace vela::collections_test

namespace vela::collections_test {
namespace {

// The language is chosen on entering the game, before the test opens a tab, and the unlocks come
// before that too. Three kinds of rows are then compared with the font manager's current font:
// achievement cells, history rows and the profile's notes.
TEST_F(CollectionsTest, RowsMadeAtRunTimeTakeTheLanguagesFont) {
    ASSERT_TRUE(EnterGame("ja_JP.UTF-8")) << Errors();
    const std::string font = FontManager::Get().CurrentFontName();
    // Needed for the comparisons below to mean anything: if the current font were this one, a row
    // that had never been given the language's font could pass as well.
    ASSERT_NE(font, "NotoSansKR-Medium") << "Japanese has a font of its own";
    DataManager::SetCharacterState(1, true);
    DataManager::SetCharacterInfoAddList(1);
    OpenTab(TabUIType::Achievement);
    auto* cell = CellAt<AchievementCellView>(Achievements(), 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title->font().name(), font);
    EXPECT_EQ(cell->index_text->font().name(), font);
    OpenTab(TabUIType::History);
    auto* row = CellAt<HistoryCellView>(History(), 0);
    ASSERT_NE(row, nullptr);
    // This text sits deeper than the others, on the button of the row's second entry, so the font
    // has to reach nested texts and not only those the row holds directly.
    EXPECT_EQ(row->contents[1].button->text->font().name(), font);
    OpenTab(TabUIType::CharacterList);
    Profile()->Show(Characters()->characterInfo[1]);
    ASSERT_FALSE(Profile()->m_addInfoItemList.empty());
    EXPECT_EQ(Profile()->m_addInfoItemList[0]->m_text->font().name(), font) << "note rows from the pool";
    EXPECT_EQ(Profile()->m_addInfoItemList[1]->lockText->font().name(), font);
}

}  // namespace
}  // namespace vela::collections_test
