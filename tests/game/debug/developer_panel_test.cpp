// The developer panel on its real template over the sample game: the keys
// that show it, each refresh step, the node jump with its refusals, the
// chat-log reset, the affinity rows and the row list's size rule.

#include <algorithm>
#include <string>

#include "debug_fixture.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/content/table.h"
#include "game/core/define.h"
#include "game/debug/util_game_helper.h"
#include "game/localisation/string_table.h"

namespace vela::debug_test {
namespace {

class PanelTest : public DebugTest {};

TEST_F(PanelTest, F12TogglesThePanelAndTheBackKeyKeepsItsGameMeaning) {
    ASSERT_TRUE(BootDeveloperGame()) << Errors();
    ASSERT_NE(Panel(), nullptr) << "the boot places the panel when the switch is on";
    EXPECT_FALSE(Panel()->shown());
    EXPECT_FALSE(Panel()->takesInput());

    PressDeveloperKey();
    EXPECT_TRUE(PanelUp());
    // The strip shows on the same key.
    util::GameHelper* strip = world.FindObjectOfType<util::GameHelper>(true);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->canvas->enabled());

    // The back key is the game's: the quit question opens, the panel stays.
    PressBack();
    EXPECT_TRUE(QuitAsked());
    EXPECT_TRUE(PanelUp());

    PressDeveloperKey();
    EXPECT_FALSE(Panel()->shown());
    EXPECT_FALSE(Panel()->takesInput());
    EXPECT_FALSE(strip->canvas->enabled());

    // Drawn without input counts as hidden: the key brings it up whole.
    Panel()->SetShown(true, false);
    PressDeveloperKey();
    EXPECT_TRUE(PanelUp());
}

TEST_F(PanelTest, WithOnlyABackKeyThePressTogglesThePanelAndSkipsTheGame) {
    ASSERT_TRUE(BootDeveloperGame(true, false)) << Errors();
    PressBack();
    EXPECT_TRUE(PanelUp());
    EXPECT_FALSE(QuitAsked()) << "the press that opened the panel also ran the game's back handling";
    PressBack();
    EXPECT_FALSE(Panel()->shown());
    EXPECT_FALSE(QuitAsked());
    // Down and up in one frame are one press too.
    world.input().PushBackKey(true);
    world.input().PushBackKey(false);
    Frames(2);
    EXPECT_TRUE(PanelUp());
    EXPECT_FALSE(QuitAsked());
}

TEST_F(PanelTest, WithTheSwitchOffNoKeyReachesThePanel) {
    ASSERT_TRUE(BootDeveloperGame(false, false)) << Errors();
    EXPECT_EQ(Helper(), nullptr) << "a build without the switch has no developer tools";
    PressBack();
    EXPECT_TRUE(QuitAsked()) << "the back key stays the game's";

    // A panel placed by hand stays inert without the switch.
    GameHelper* placed = GameHelper::Get();
    ASSERT_NE(placed, nullptr) << Errors();
    world.input().SetHasDeveloperKey(true);
    PressDeveloperKey();
    EXPECT_FALSE(placed->ui->shown());
}

TEST_F(PanelTest, RefreshListsTheEventsAndShowsTheNodeAndTheAffinities) {
    ASSERT_TRUE(BootDeveloperGame()) << Errors();
    DataManager::SetEventContains(3002);
    DataManager::SetCharacterStat(1, 37);
    ShowPanel();
    GameHelperUI* panel = Panel();

    // Every event of the table, in table order, held or not.
    std::string expected;
    for (const Events& e : Table::Get().Events) {
        expected += std::to_string(e.num) + (e.num == 3002 ? ":True, " : ":False, ");
    }
    EXPECT_EQ(panel->m_EventsText->text(), expected);
    EXPECT_EQ(panel->m_EventsText->text().substr(0, 24), "10:False, 3001:False, 30");

    EXPECT_EQ(panel->gameIdInputField->text(), std::to_string(DataManager::Id()));

    // One row per character record, with the name and the stored affinity.
    ASSERT_EQ(panel->statViewers.size(), Table::Get().Character.Count());
    const StringTable& strings = StringTable::Get();
    std::size_t i = 0;
    for (const Character& c : Table::Get().Character) {
        Tools::GameHelper::StatViewer* row = panel->statViewers[i++].Get();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->character, c.num);
        EXPECT_EQ(row->text->text(), strings.Lang(c.nameCode).content);
        EXPECT_EQ(row->inputField->text(), std::to_string(DataManager::GetCharacterStat(c.num)));
    }

    // The rows are made once; a second showing updates them.
    DataManager::UnsetEventContains(3002);
    DataManager::SetCharacterStat(1, 12);
    PressDeveloperKey();
    PressDeveloperKey();
    EXPECT_EQ(panel->statViewers.size(), Table::Get().Character.Count());
    EXPECT_EQ(panel->m_EventsText->text().find("3002:True"), std::string::npos);
    for (const auto& ref : panel->statViewers) {
        if (ref->character == 1) {
            EXPECT_EQ(ref->inputField->text(), "12");
        }
    }
}

TEST_F(PanelTest, TheCloseButtonPulsesAndATapOnItHidesThePanel) {
    ASSERT_TRUE(BootDeveloperGame()) << Errors();
    ShowPanel();
    auto* image = Panel()->closeButton->gameObject()->GetComponent<orin::ui::Image>();
    ASSERT_NE(image, nullptr);
    float darkest = 1.0f, lightest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        darkest = std::min(darkest, image->color().r);
        lightest = std::max(lightest, image->color().r);
    }
    EXPECT_LT(darkest, 0.1f) << "the pulse reaches black";
    EXPECT_GT(lightest, 0.9f) << "and comes back to white";

    // A tap where a developer sees the button (input is on).
    const auto c = Panel()->closeButton->gameObject()->GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
    Tap({(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f});
    Frames(1);
    EXPECT_FALSE(Panel()->shown());
    EXPECT_FALSE(Panel()->takesInput());
}

TEST_F(PanelTest, AdoptJumpsToANumberAndDoesNothingWithText) {
    ASSERT_TRUE(BootDeveloperGame()) << Errors();
    ShowPanel();
    const int loads = Count("DoChapterLoad");

    for (const char* text : {"", "abc", "2000O100", "12 34"}) {
        SCOPED_TRACE(text);
        TypeNode(text);
        Press(Panel()->gameIdAdoptionButton.Get());
        Frames(5);
        EXPECT_EQ(Count("DoChapterLoad"), loads) << "no jump was made";
        EXPECT_EQ(DataManager::Chapter(), 1);
        EXPECT_EQ(Message(), "");
    }

    TypeNode("20000200");
    Press(Panel()->gameIdAdoptionButton.Get());
    ASSERT_TRUE(ChapterShown(loads)) << Errors();
    EXPECT_EQ(Chat()->gameObject()->activeInHierarchy(), true);
    EXPECT_TRUE(Table::Get().ChatData.ContainsKey(20000200));
    EXPECT_EQ(DataManager::Chapter(), 2);
    EXPECT_EQ(Message(), "");
}

TEST_F(PanelTest, AJumpToANodeItsChapterLacksIsRefusedAndTheStoryStays) {
    ASSERT_TRUE(BootDeveloperGame()) << Errors();
    Seconds(1.0);
    ShowPanel();

    struct Case {
        const char* node;
        const char* message;  // a part of the panel's message
        bool loads;           // another chapter's tables come in on the way
    } cases[] = {
        {"20009990", "node 20009990 is not in chapter 2", true},
        {"10009990", "node 10009990 is not in chapter 1", true},
        {"170000100", "17 챕터는 없습니다.", false},
        {"990000300", "99 챕터는 없습니다.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        const int loads = Count("ChapterLoaded");
        const int refusals = Count("DebugJump.Refused");
        const int id = DataManager::Id();
        TypeNode(c.node);
        Press(Panel()->gameIdAdoptionButton.Get());
        if (c.loads) {
            // Refused once the chapter is read, then the story's chapter again.
            ASSERT_TRUE(StepUntil([&] { return Count("ChapterLoaded") >= loads + 2 && InGame(); }, 10.0)) << Errors();
        } else {
            Frames(5);
            EXPECT_EQ(Count("ChapterLoaded"), loads) << "nothing was loaded";
        }
        EXPECT_EQ(Count("DebugJump.Refused"), refusals + 1);
        EXPECT_NE(Message().find(c.message), std::string::npos) << Message();
        EXPECT_NE(Message().find("the story stays at " + std::to_string(id)), std::string::npos) << Message();
        // The story goes on from where it was, in its own chapter.
        EXPECT_GE(DataManager::Id(), id);
        EXPECT_EQ(DataManager::Chapter(), 1);
        EXPECT_LT(DataManager::TimeLineChatID(), std::stoi(c.node)) << "a refused jump leaves the route map's reach";
        EXPECT_TRUE(Table::Get().ChatData.ContainsKey(id)) << "the story's own chapter is loaded";
        EXPECT_TRUE(InGame());
    }
    // The chat walks again after the refusals.
    EXPECT_TRUE(StepUntil([&] { return !Chat()->m_SaveChatDataList.empty(); }, 10.0));
}

TEST_F(PanelTest, ResetEmptiesTheStoredChatLogAndRestartsAtTheFirstNode) {
    ASSERT_TRUE(BootDeveloperGame()) << Errors();
    ASSERT_TRUE(StepUntil([this] { return Chat()->m_SaveChatDataList.size() >= 3; }, 20.0));
    DataManager::TryToSaveUserGameData();
    std::vector<SavedChatData> stored;
    DataManager::LoadChatData(stored);
    ASSERT_FALSE(stored.empty());
    ShowPanel();

    // Without a number in the field the button does nothing.
    TypeNode("none");
    Press(Panel()->resetSaveDataButton.Get());
    DataManager::LoadChatData(stored);
    EXPECT_FALSE(stored.empty());

    const int loads = Count("ChapterLoaded");
    TypeNode("123");
    Press(Panel()->resetSaveDataButton.Get());
    DataManager::LoadChatData(stored);
    EXPECT_TRUE(stored.empty());
    ASSERT_TRUE(ChapterShown(loads)) << Errors();
    EXPECT_EQ(DataManager::Id() / 100 * 100, Define::DefaultChatDataID / 100 * 100);
}

TEST_F(PanelTest, AnAffinityEditStoresANumberAndPutsBackTheStatForText) {
    ASSERT_TRUE(BootDeveloperGame()) << Errors();
    ShowPanel();
    GameHelperUI* panel = Panel();
    ASSERT_GE(panel->statViewers.size(), 2u);
    Tools::GameHelper::StatViewer* row = panel->statViewers[1].Get();
    const int character = row->character;

    struct Case {
        const char* typed;
        int stored;
        const char* shown;
    } cases[] = {
        {"42", 42, "42"},
        {"-5", -5, "-5"},     // unclamped, as the store's setter is
        {"abc", -5, "-5"},    // not a number: the stored stat comes back
        {"", -5, "-5"},
        {" 250", 250, " 250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        row->inputField->SetTextWithoutNotify(c.typed);
        row->inputField->onEndEdit.Invoke(c.typed);
        EXPECT_EQ(DataManager::GetCharacterStat(character), c.stored);
        EXPECT_EQ(row->inputField->text(), c.shown);
    }
}

// The row list's size rule, on the real template with as many characters as
// each case needs.
TEST_F(PanelTest, TheRowListGrowsToSixteenHundredAndScrollsFromThere) {
    struct Case {
        int rows;
        float content;
        float view;
        bool scrolls;
    } cases[] = {
        {7, 380.0f, 380.0f, false},
        {32, 1580.0f, 1580.0f, false},
        {33, 1680.0f, 1600.0f, true},
        {40, 1980.0f, 1600.0f, true},
    };
    EXPECT_EQ(GameHelperUI::ContentHeight(0), 0.0f);
    EXPECT_EQ(GameHelperUI::ContentHeight(1), 80.0f);
    EXPECT_EQ(GameHelperUI::ContentHeight(2), 80.0f);
    EXPECT_EQ(GameHelperUI::ContentHeight(3), 180.0f);
    ASSERT_TRUE(BootDeveloperGame()) << Errors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The rows are made once per panel: a fresh panel per case.
        if (GameHelper* old = Helper()) world.DestroyImmediate(old->gameObject());
        auto& characters = Table::Get().Character;
        for (int n = 1000; static_cast<int>(characters.Count()) < c.rows; ++n) {
            Character extra;
            extra.num = n;
            extra.nameCode = 1000;
            characters.TryAdd(extra);
        }
        ASSERT_EQ(static_cast<int>(characters.Count()), c.rows);
        GameHelper* helper = GameHelper::Get();
        ASSERT_NE(helper, nullptr) << Errors();
        Frames(1);
        helper->Show();
        Frames(1);
        GameHelperUI* panel = helper->ui.Get();
        orin::ui::ScrollRect* list = panel->statViewer.Get();
        EXPECT_EQ(list->content()->sizeDelta().x, GameHelperUI::STAT_CONTENT_WIDTH);
        EXPECT_EQ(list->content()->sizeDelta().y, c.content);
        EXPECT_EQ(list->gameObject()->GetComponent<orin::ui::RectTransform>()->rect().height, c.view);
        EXPECT_EQ(list->vertical(), c.scrolls);
        // Two to a line, a line every 100.
        const auto* last = panel->statViewers.back()->gameObject()->GetComponent<orin::ui::RectTransform>();
        EXPECT_EQ(last->anchoredPosition().y, -static_cast<float>((c.rows - 1) / 2) * 100.0f);
        EXPECT_EQ(last->anchoredPosition().x, (c.rows - 1) % 2 == 0 ? 0.0f : 460.0f);
    }
}

}  // namespace
}  // namespace vela::debug_test
