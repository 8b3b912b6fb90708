/*
 * Drives the credits screens and the prologue through story time and compares what they show with
 * what they leave in the saved progress. Screens record their transitions in steps(), while the
 * fixture's app records calls that reach the game, so a test can check both the order of events
 * and the moment each happens. DataManager holds the state that decides the path: a displayed flag
 * or a skip event sends the ending credits straight to the list of endings, otherwise the text
 * rolls first. Restarts change that progress at once but reset the chat only after the cover has
 * closed. The waits run slightly past each fade, such as 1.05 s for a 1 s fade.
 */
#include <string>
#include <vector>

#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/outcomes/credit_ui_component.h"
#include "game/outcomes/ending_credit_ui_component.h"
#include "game/outcomes/prologue_ui_component.h"
#include "tests/game/outcomes/outcomes_fixture.h"

namespace vela::outcomes_test {
namespace {

using Steps = std::vector<std::string>;

// Builds the ending credits on top of the shared outcomes fixture. The two visibility helpers read
// the active flags of the list and the roll, which the tests expect to be shown one at a time.
class EndingCreditsTest : public OutcomesFixture {
protected:
    // May return null when the build fails, so each test asserts the pointer before using it.
    // Initialize runs here, but Show is left to the test, which can still change the progress
    // before the path is chosen.
    EndingCreditUIComponent* MakeCredits() {
        auto* credits = Build<EndingCreditUIComponent>("EndCreditUI");
        if (credits) credits->Initialize();
        return credits;
    }
    bool ListShown(EndingCreditUIComponent* c) { return c->endListRectTransform->gameObject()->activeSelf(); }
    bool RollShown(EndingCreditUIComponent* c) { return c->scrollRect->gameObject()->activeSelf(); }
};

// The full path of a first ending: cover, roll, cover again, list. The displayed flag turns true
// when the roll has run out, not when it starts, and the second screen then reads it to skip the
// roll.
TEST_F(EndingCreditsTest, FirstEndingRollsOnceThenEveryLaterOneGoesToTheList) {
    auto* credits = MakeCredits();
    ASSERT_TRUE(credits);
    ASSERT_EQ(credits->info.size(), 3u) << "one entry per ending of the sample game";
    EXPECT_FALSE(DataManager::DidEndCreditDisplayed());
    credits->Show();
    Seconds(1.05);
    ASSERT_TRUE(credits->IsShown());
    EXPECT_TRUE(RollShown(credits));
    EXPECT_FALSE(ListShown(credits));
    EXPECT_EQ(credits->developerListText->text(), DataBaseManager::Ins()->LoadCreditTextFromDB());
    // The text must be taller than two 1920 screens, otherwise there would be little for the roll
    // to travel through.
    EXPECT_GT(credits->developerListText->rectTransform()->sizeDelta().y, 2.0f * 1920.0f);
    Seconds(2.0);
    EXPECT_TRUE(credits->IsRolling());
    // 3.05 s have passed since Show: 1 s of fade-out, 1 s of fade-in and 1.05 s of a 40 s roll.
    // The position runs from 1 at the top down to 0, so it should be 1 - 1.05 / 40, about 0.974.
    EXPECT_NEAR(credits->scrollRect->verticalNormalizedPosition(), 1.0f - 1.05f / 40.0f, 0.002f) << "linear";
    Seconds(38.9);  // the roll takes creditAutoScrollSpeed seconds after the 1 s fade-in
    EXPECT_TRUE(credits->IsRolling());
    EXPECT_FALSE(DataManager::DidEndCreditDisplayed());
    // The roll ends 42 s after Show. The wait before this one stopped at 41.95 s, and this one
    // reaches 42.15 s, so the flag must flip between them.
    Seconds(0.2);
    EXPECT_TRUE(DataManager::DidEndCreditDisplayed());
    // Reaches 43.15 s, just past the second 1 s fade-out that began at 42 s; the list replaces the
    // roll under that cover.
    Seconds(1.0);
    EXPECT_TRUE(ListShown(credits));
    EXPECT_FALSE(RollShown(credits));
    EXPECT_EQ(credits->steps(), (Steps{"FadeOut 1", "Covered", "Roll", "FadeIn 1", "Rolled", "FadeOut 1", "EndList",
                                       "FadeIn 1"}));

    // A new screen has no memory of the first, so what it does here comes from the flag kept in
    // DataManager.
    auto* second = MakeCredits();
    ASSERT_TRUE(second);
    second->Show();
    Seconds(1.05);
    EXPECT_TRUE(ListShown(second));
    EXPECT_FALSE(RollShown(second));
    EXPECT_EQ(second->steps(), (Steps{"FadeOut 1", "Covered", "EndList", "FadeIn 1"}));
    EXPECT_EQ(JoinedErrors(), "");
}

// The event is used up by the screen that honours it. Because the displayed flag stays false as
// well, the next screen has neither reason to skip and rolls.
TEST_F(EndingCreditsTest, EventTenSkipsTheRollOnce) {
    DataManager::SetEventContains(Define::IS_SHOW_CREDIT_CHECK_EVENT);
    auto* credits = MakeCredits();
    ASSERT_TRUE(credits);
    credits->Show();
    Seconds(1.05);
    EXPECT_TRUE(ListShown(credits));
    EXPECT_FALSE(DataManager::GetEventContains(Define::IS_SHOW_CREDIT_CHECK_EVENT));
    EXPECT_FALSE(DataManager::DidEndCreditDisplayed()) << "a skipped roll is not a displayed one";
    auto* next = MakeCredits();
    ASSERT_TRUE(next);
    next->Show();
    Seconds(1.05);
    EXPECT_TRUE(RollShown(next)) << "the next ending rolls again";
}

// Achievement 2008 belongs to the second entry, so that one shows its own sprite and its two
// neighbours show the lock. The displayed flag is set beforehand to bring up the list without
// waiting for a roll.
TEST_F(EndingCreditsTest, UnearnedEndingsShowTheLockPicture) {
    DataManager::SetAchievementState(2008, true);
    DataManager::DidEndCreditDisplayed(true);
    auto* credits = MakeCredits();
    ASSERT_TRUE(credits);
    ASSERT_TRUE(credits->defaultContentSprite);
    EXPECT_EQ(credits->defaultContentSprite->name, "end_ui_lock");
    credits->Show();
    Seconds(1.05);
    ASSERT_EQ(credits->info.size(), 3u);
    EXPECT_EQ(credits->info[0].target->sprite(), credits->defaultContentSprite);
    EXPECT_EQ(credits->info[1].target->sprite(), credits->info[1].sprite);
    EXPECT_NE(credits->info[1].sprite, nullptr);
    EXPECT_EQ(credits->info[2].target->sprite(), credits->defaultContentSprite);
    EXPECT_EQ(credits->restartButton->text->text(), Lang(Define::RESTART_TXT));
    EXPECT_EQ(credits->checkpoint2_btn->text->text(), Lang(10736));
    EXPECT_EQ(credits->m_MainText->text(), Lang(Define::ENDING_CREDIT_UI_MAIN_TXT));
}

// Progress is wiped within the call itself, while the chat reset waits for the 1 s cover. The
// clear count is the one seeded value that must survive the wipe.
TEST_F(EndingCreditsTest, RestartFromTheBeginningResetsAndEmptiesTheLog) {
    auto* credits = MakeCredits();
    ASSERT_TRUE(credits);
    DataManager::SetEventContains(3001);
    DataManager::SetCharacterStat(1, 40);
    DataManager::ClearCount(1);
    DataManager::SaveChatData(std::vector<SavedChatData>{SavedChatData{}});
    credits->RestartFromBeginning();
    EXPECT_FALSE(DataManager::GetEventContains(3001));
    EXPECT_EQ(DataManager::GetCharacterStat(1), 0);
    EXPECT_EQ(app->calls, (Steps{"NotInteractable"})) << "the chapter changes under the cover";
    Seconds(1.05);
    // The id passed on is the start of the game, 10000100; a checkpoint would pass its own id
    // here.
    EXPECT_EQ(app->calls, (Steps{"NotInteractable", "ResetChatDataPoc 10000100"}));
    EXPECT_EQ(DataManager::ClearCount(), 1) << "the clear count stays";
    std::vector<SavedChatData> log;
    DataManager::LoadChatData(log);
    EXPECT_TRUE(log.empty());
}

// Each index must lead to its own start id, stats and events, with nothing left over from the
// progress before it. Progress is checked right after the call, the chat after the cover.
TEST_F(EndingCreditsTest, CheckpointRestartsSetStatsAndEventsAsListed) {
    struct Case {
        // The argument of GoToEndingRoute; the checkpoint number beside it just labels the case in
        // a failure message.
        int index;
        int checkpoint;
        int resetId;
        std::vector<std::pair<int, int>> stats;
        std::vector<int> events;
    };
    const std::vector<Case> cases = {
        {0, 37, 40000100, {{1, 20}, {2, 20}, {3, 5}}, {3001, 3002, 3003, 3009}},
        {1, 38, 50000100, {{1, 25}, {2, 20}, {3, 10}}, {3001, 3002, 3003, 3009}},
        {2, 39, 60000100, {{1, 30}, {2, 25}, {3, 15}}, {3001, 3002, 3003, 3005, 3009}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkpoint);
        // The app outlives the loop's screens, so calls of the previous case would otherwise be
        // counted in this one.
        app->calls.clear();
        auto* credits = MakeCredits();
        ASSERT_TRUE(credits);
        // Event 3777 and character 4 are in none of the three lists. If either keeps its value,
        // the checkpoint was laid over the old progress instead of a cleared one.
        DataManager::SetEventContains(3777);
        DataManager::SetCharacterStat(4, 12);
        DataManager::SaveChatData(std::vector<SavedChatData>{SavedChatData{}});
        credits->GoToEndingRoute(c.index);
        EXPECT_EQ(DataManager::Id(), c.resetId);
        for (const auto& [character, stat] : c.stats) EXPECT_EQ(DataManager::GetCharacterStat(character), stat);
        EXPECT_EQ(DataManager::GetCharacterStat(4), 0) << "stats reset before the checkpoint's are set";
        for (const int e : c.events) EXPECT_TRUE(DataManager::GetEventContains(e)) << e;
        EXPECT_FALSE(DataManager::GetEventContains(3777));
        EXPECT_EQ(app->calls, (Steps{"NotInteractable"}));
        Seconds(1.05);
        EXPECT_EQ(app->calls, (Steps{"NotInteractable", "ResetChatDataPoc " + std::to_string(c.resetId)}));
        std::vector<SavedChatData> log;
        DataManager::LoadChatData(log);
        EXPECT_TRUE(log.empty());
        // What was set is saved: a fresh read of the save file gives it back.
        DataManager::LoadGameDataFromAutoSavedGameData();
        EXPECT_EQ(DataManager::Id(), c.resetId);
        EXPECT_TRUE(DataManager::GetEventContains(c.events.front()));
    }
}

// Two taps during the fade: the first restart is the one that happens, and
// the progress on disk is the one the screen then plays.
TEST_F(EndingCreditsTest, TheFirstTapOfEitherRestartTakesTheScreensInput) {
    // Each case names two taps and the id that must win. In the last one the second tap would lead
    // to 60000100, yet 40000100 is expected.
    struct Case {
        const char* name;
        std::function<void(EndingCreditUIComponent&)> first, second;
        int playedId;
        bool checkpointEvents;
    };
    const Case cases[] = {
        {"restart, then a checkpoint", [](EndingCreditUIComponent& c) { c.RestartFromBeginning(); },
         [](EndingCreditUIComponent& c) { c.GoToEndingRoute(0); }, 10000100, false},
        {"a checkpoint, then restart", [](EndingCreditUIComponent& c) { c.GoToEndingRoute(0); },
         [](EndingCreditUIComponent& c) { c.RestartFromBeginning(); }, 40000100, true},
        {"restart twice", [](EndingCreditUIComponent& c) { c.RestartFromBeginning(); },
         [](EndingCreditUIComponent& c) { c.RestartFromBeginning(); }, 10000100, false},
        {"two checkpoints", [](EndingCreditUIComponent& c) { c.GoToEndingRoute(0); },
         [](EndingCreditUIComponent& c) { c.GoToEndingRoute(2); }, 40000100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->calls.clear();
        auto* credits = MakeCredits();
        ASSERT_TRUE(credits);
        // An id that neither restart produces goes to disk first, so finding 40000100 there later
        // shows that a checkpoint wrote it.
        DataManager::Id(60000500);
        DataManager::SaveGameDataToAutoSavedGameData();
        c.first(*credits);
        // Puts the second tap inside the 1 s fade, before the chapter has changed.
        Seconds(0.4);
        c.second(*credits);
        // Long enough for a fade started by the second tap to finish too, so a second restart
        // would show up as extra calls.
        Seconds(1.05);
        EXPECT_EQ(app->calls, (Steps{"NotInteractable", "ResetChatDataPoc " + std::to_string(c.playedId)}));
        DataManager::LoadGameDataFromAutoSavedGameData();
        // Event 3009 is in the list of checkpoint 0, which makes it the mark of a checkpoint on
        // disk. After a plain restart its absence is checked, and the id is merely required not to
        // be the checkpoint's.
        if (c.checkpointEvents) {
            EXPECT_EQ(DataManager::Id(), c.playedId) << "the disk holds what the screen plays";
            EXPECT_TRUE(DataManager::GetEventContains(3009));
        } else {
            EXPECT_FALSE(DataManager::GetEventContains(3009));
            EXPECT_NE(DataManager::Id(), 40000100) << "no checkpoint was written under the restart";
        }
    }
}

// Valid indexes are 0 to 2. The values just past each end must leave progress, app and screen
// alone, and the 1.2 s wait would reveal an effect delayed until after a fade.
TEST_F(EndingCreditsTest, IndexOutsideTheThreeDoesNothing) {
    auto* credits = MakeCredits();
    ASSERT_TRUE(credits);
    DataManager::Id(60000500);
    DataManager::SetEventContains(3001);
    for (const int index : {3, -1, 10}) credits->GoToEndingRoute(index);
    Seconds(1.2);
    EXPECT_EQ(DataManager::Id(), 60000500);
    EXPECT_TRUE(DataManager::GetEventContains(3001));
    EXPECT_TRUE(app->calls.empty());
    EXPECT_TRUE(credits->steps().empty());
}

// OnEscClick returns whether the sheet used the key, so it must be false both before opening and
// after closing. Closing clears m_IsVisible at once but keeps the object active until the slide
// has ended.
TEST_F(EndingCreditsTest, CreditsSheetSlidesInAndTheBackKeyClosesItOnlyWhenShown) {
    auto* sheet = Build<CreditUIComponent>("CreditUI");
    ASSERT_TRUE(sheet);
    sheet->Initialize();
    EXPECT_FALSE(sheet->OnEscClick());
    sheet->OnVisibilityChanged(true);
    EXPECT_TRUE(sheet->m_IsVisible);
    Step();
    const float height = sheet->rectTransform()->size().y;
    EXPECT_GT(sheet->rectTransform()->anchoredPosition().y, height * 0.8f) << "it starts above";
    EXPECT_EQ(sheet->titleText->text(), Lang(Define::CREDIT));
    EXPECT_EQ(sheet->contentText->text(), DataBaseManager::Ins()->LoadCreditTextFromDB());
    // The text box is 200 units taller than the text needs.
    EXPECT_NEAR(sheet->contentText->rectTransform()->sizeDelta().y, sheet->contentText->preferredHeight() + 200.0f,
                0.5f);
    Seconds(0.35);
    EXPECT_FLOAT_EQ(sheet->rectTransform()->anchoredPosition().y, 0.0f);
    EXPECT_TRUE(sheet->OnEscClick());
    EXPECT_FALSE(sheet->m_IsVisible);
    EXPECT_TRUE(sheet->gameObject()->activeSelf()) << "hidden when the slide ends";
    Seconds(0.35);
    EXPECT_FALSE(sheet->gameObject()->activeSelf());
    EXPECT_FALSE(sheet->OnEscClick());
}

// The chapter goes on the first line at size 42, the title below it at size 80.
TEST(PrologueTitle, FormatsTheTwoLines) {
    EXPECT_EQ(PrologueUIComponent::FormatTitle("Chapter 1", "The Harbour"),
              "<size=42>Chapter 1</size>\n<size=80>The Harbour</size>");
}

// The sprite is scaled by the larger of the two panel-to-sprite ratios. For 2000x1000 on 1080x1920
// these are 0.54 and 1.92, so 1.92 wins and gives 3840x1920.
TEST(PrologueCover, CoversThePanelKeepingTheProportions) {
    struct Case {
        orin::Vec2 sprite, panel, expected;
    };
    const Case cases[] = {
        {{512, 512}, {1080, 1920}, {1920, 1920}},  // square on a tall panel: the height, overflowing the width
        {{512, 512}, {1920, 1080}, {1920, 1920}},  // square on a wide panel: the width
        {{1080, 1920}, {1080, 1920}, {1080, 1920}},
        {{2000, 1000}, {1080, 1920}, {3840, 1920}},
    };
    for (const Case& c : cases) {
        const orin::Vec2 got = PrologueUIComponent::CoverSize(c.sprite, c.panel);
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
    }
}

// Taps are refused until the 1 s fade-out, the 1 s fade-in and a further delay are over: at 1.1 s
// and 2.6 s they are ignored, at 3.2 s one is taken. That tap closes the panel to more, so the
// callback runs once.
TEST_F(EndingCreditsTest, PrologueTakesOneTapAfterTheFadesAndTheDelay) {
    auto* prologue = Build<PrologueUIComponent>("PrologueUI");
    ASSERT_TRUE(prologue);
    prologue->Initialize();
    int taken = 0;
    prologue->Show(1, [&taken] { ++taken; });
    Seconds(0.5);
    EXPECT_FALSE(prologue->IsShown());
    Seconds(0.6);
    ASSERT_TRUE(prologue->IsShown());
    const Prologue* record = DataBaseManager::Ins()->Prologue(1);
    ASSERT_TRUE(record);
    EXPECT_EQ(prologue->titleText->text(),
              PrologueUIComponent::FormatTitle(Lang(record->titleCode), Lang(record->subtitleCode)));
    EXPECT_FALSE(prologue->continueText->enabled());
    Tap(prologue);
    Seconds(1.5);
    Tap(prologue);
    Seconds(0.6);
    EXPECT_TRUE(prologue->interactable);
    Tap(prologue);
    Tap(prologue);
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(prologue->IsShown()) << "the caller closes it";
    EXPECT_FALSE(prologue->continueText->enabled());
    EXPECT_EQ(prologue->steps(), (Steps{"FadeOut 1", "Covered", "Music_Play bgm_title", "FadeIn 1", "TapIgnored",
                                        "TapIgnored", "Interactable", "Tap", "TapIgnored"}));
}

}  // namespace
}  // namespace vela::outcomes_test
