/*
 * Plays the screens that close a stretch of story: the end panel for endings and dreams, the short
 * dream interlude and the death screen. Each is opened with an outcome id whose texts and picture
 * come from the content tables, then tapped at chosen moments. Early taps are logged as ignored,
 * and the accepted one shuts out further taps before the flow moves on to the credits, the next
 * chapter or back to the game. The steps of a screen show its own order, and app->calls shows what
 * reached the game.
 */
#include <string>
#include <vector>

#include "game/content/data_base_manager.h"
#include "game/outcomes/death_ui_component.h"
#include "game/outcomes/dream2_ui_component.h"
#include "game/outcomes/end_ui_component.h"
#include "game/outcomes/ending_credit_ui_component.h"
#include "game/ui/transition_component.h"
#include "tests/game/outcomes/outcomes_fixture.h"

namespace vela::outcomes_test {
namespace {

using Steps = std::vector<std::string>;

class OutcomeScreensTest : public OutcomesFixture {};

// Taps open 5 s after Show: 3 s of fade-out, 1 s of fade-in and 1 s of delay. The taps at 3.1 s
// and 4.6 s are therefore ignored, and the one at 5.2 s starts the closing fade.
TEST_F(OutcomeScreensTest, EndingFadesShowsWaitsThenRollsTheCredits) {
    auto* end = Build<EndUIComponent>("EndUI");
    auto* credits = Build<EndingCreditUIComponent>("EndCreditUI");
    ASSERT_TRUE(end && credits);
    // The panels are built separately, so the link is made by hand; the end panel calls Show on it
    // when the closing fade is done.
    end->endCreditUIComponent = credits;
    end->Initialize();
    credits->Initialize();
    EXPECT_FALSE(end->IsShown());

    int completed = -1;
    end->Show(6011, EndUIComponent::TYPE_END, [&completed](int type) { completed = type; });
    Seconds(2.9);
    EXPECT_FALSE(end->IsShown()) << "the story stays visible under the 3 s fade-out";
    Seconds(0.2);
    ASSERT_TRUE(end->IsShown());
    EXPECT_EQ(end->subTitleText->text(), Lang(6111));
    EXPECT_EQ(end->continueText->text(), Lang(0));
    EXPECT_FALSE(end->continueText->enabled());
    ASSERT_TRUE(end->endImage->sprite());
    const orin::Vec2 size = end->endImage->rectTransform()->sizeDelta();
    EXPECT_FLOAT_EQ(size.x, 912.0f);
    // The width is fixed at 912 and the height follows the sprite's proportions.
    EXPECT_NEAR(size.y, 912.0f * end->endImage->sprite()->height() / end->endImage->sprite()->width(), 0.01);

    Tap(end);  // during the fade-in
    Seconds(1.5);
    Tap(end);  // during the delay
    EXPECT_FALSE(end->interactable);
    Seconds(0.6);
    EXPECT_TRUE(end->interactable);
    EXPECT_TRUE(end->continueText->enabled());
    Tap(end);
    Tap(end);  // the first tap closed the panel to taps
    EXPECT_FALSE(end->interactable);
    // Outlasts the 1 s closing fade, after which the completion callback has its type and the
    // credits have begun their own fade-out.
    Seconds(1.1);
    EXPECT_EQ(completed, EndUIComponent::TYPE_END);
    EXPECT_EQ(end->steps(), (Steps{"FadeOut 3", "ImgShowDelayProc", "FadeIn 1", "TapIgnored", "TapIgnored",
                                   "Interactable", "Tap", "FadeOut 1", "TapIgnored", "EndCredit.Show"}));
    EXPECT_EQ(credits->steps().front(), "FadeOut 1");
    EXPECT_EQ(JoinedErrors(), "");
}

// Even when no question appears, the review step is passed through before the 1 s fade-in that
// leads to the next chapter. The tap hides the panel at once, but NextChapterStart comes after
// that fade.
TEST_F(OutcomeScreensTest, DreamAsksForAReviewThenStartsTheNextChapter) {
    auto* end = Build<EndUIComponent>("EndUI");
    ASSERT_TRUE(end);
    end->Initialize();
    DataManager::Id(40000100);  // the dream of chapter 3 already moved on to chapter 4
    end->Show(6003, EndUIComponent::TYPE_DREAM, {});
    Seconds(3.1 + 1.0 + 1.1);
    ASSERT_TRUE(end->interactable);
    Tap(end);
    EXPECT_FALSE(end->IsShown()) << "chapter 4 asks nothing: the panel hides at once";
    EXPECT_TRUE(app->calls.empty());
    Seconds(1.1);
    EXPECT_EQ(app->calls, (Steps{"NextChapterStart"}));
    EXPECT_EQ(end->steps(), (Steps{"FadeOut 3", "ImgShowDelayProc", "FadeIn 1", "Interactable", "Tap",
                                   "RequestReview 40000100", "ReviewDone", "FadeIn 1", "NextChapterStart"}));
}

// With the progress at 30000100 a question does appear, and the flow stops until one of its
// buttons is pressed.
TEST_F(OutcomeScreensTest, DreamIntoChapterThreeWaitsForTheAnswer) {
    auto* end = Build<EndUIComponent>("EndUI");
    ASSERT_TRUE(end);
    end->Initialize();
    DataManager::Id(30000100);
    end->Show(6002, EndUIComponent::TYPE_DREAM, {});
    Seconds(5.2);
    Tap(end);
    // Twice the length of the fade that normally precedes the next chapter, so the missing call is
    // due to the open question and not to timing.
    Seconds(2.0);
    EXPECT_TRUE(app->calls.empty()) << "the next chapter waits for the question";
    PopupMessage* box = PopupMessageUtility::Get().currentPopup();
    ASSERT_TRUE(box);
    // Pressing the second button stores the answer as More and releases the flow, which still
    // takes its 1 s fade.
    box->buttons.at(1)->onClick.Invoke();
    Seconds(1.1);
    EXPECT_EQ(app->calls, (Steps{"NextChapterStart"}));
    EXPECT_EQ(DataManager::GetGameReviewCheck(), DataManager::GameReview::More);
}

// Without a record there is no subtitle and the error is logged, but the taps and the next chapter
// work as usual. The saved id must stay as it was, since there is no record to take another from.
TEST_F(OutcomeScreensTest, MissingEndRecordIsReportedAndTheFlowGoesOn) {
    auto* end = Build<EndUIComponent>("EndUI");
    ASSERT_TRUE(end);
    end->Initialize();
    DataManager::Id(40000100);
    end->Show(6999, EndUIComponent::TYPE_DREAM, {});
    Seconds(5.2);
    EXPECT_NE(JoinedErrors().find("id:6999 / Table.End is none !!"), std::string::npos) << JoinedErrors();
    EXPECT_EQ(end->subTitleText->text(), "");
    Tap(end);
    Seconds(1.1);
    EXPECT_EQ(app->calls, (Steps{"NextChapterStart"}));
    EXPECT_EQ(DataManager::Id(), 40000100);
}

// Each panel ignores a type it does not handle: 13 is the interlude's type, given here to the end
// panel. Waiting 4 s outlasts the 3 s fade-out, so a panel that was merely late would be caught.
TEST_F(OutcomeScreensTest, OtherTypesDoNothing) {
    auto* end = Build<EndUIComponent>("EndUI");
    auto* dream = Build<Dream2UIComponent>("Dream2UI");
    ASSERT_TRUE(end && dream);
    end->Initialize();
    dream->Initialize();
    end->Show(6006, 13, {});
    dream->Show(6011, 4, {});
    Seconds(4.0);
    EXPECT_FALSE(end->IsShown());
    EXPECT_FALSE(dream->IsShown());
    EXPECT_TRUE(end->steps().empty());
}

// InitUI fills in and shows the screen, but the countdown to taps starts with LazyInitUI. A tap
// 0.9 s after that call is still ignored; at 1.1 s the screen accepts one and leads back once.
TEST_F(OutcomeScreensTest, DeathWaitsForTheDelayThenLeadsBackOnce) {
    auto* death = Build<DeathUIComponent>("DeathUI");
    ASSERT_TRUE(death);
    death->Initialize();
    death->InitUI(6021);
    Step();
    EXPECT_TRUE(death->IsShown());
    EXPECT_EQ(death->titleText->text(), Lang(6021)) << "the title's code is the outcome id";
    EXPECT_EQ(death->subtitleText->text(), Lang(6121));
    EXPECT_FALSE(death->continueText->enabled());
    Tap(death);  // under the fade-in, before LazyInitUI
    death->LazyInitUI();
    Seconds(0.9);
    Tap(death);
    EXPECT_TRUE(app->calls.empty());
    Seconds(0.2);
    EXPECT_TRUE(death->interactable);
    EXPECT_TRUE(death->continueText->enabled());
    Tap(death);
    Tap(death);
    EXPECT_EQ(app->calls, (Steps{"MoveDeathToGameScene"}));
    EXPECT_FALSE(death->continueText->enabled());
    EXPECT_EQ(death->steps(), (Steps{"InitUI 6021", "TapIgnored", "LazyInitUI", "TapIgnored", "Interactable", "Tap",
                                     "MoveDeathToGameScene", "TapIgnored"}));
}

// Unlike the end panel, the interlude is shown and open to taps as soon as Show returns, and the
// tap hides it and runs the callback directly.
TEST_F(OutcomeScreensTest, DreamInterludePlaysItsSoundAndReturnsAtTheFirstTap) {
    auto* dream = Build<Dream2UIComponent>("Dream2UI");
    ASSERT_TRUE(dream);
    dream->Initialize();
    int completed = -1;
    dream->Show(6006, Dream2UIComponent::TYPE_DREAM2, [&completed](int type) { completed = type; });
    EXPECT_TRUE(dream->IsShown()) << "no fade";
    EXPECT_TRUE(dream->interactable) << "no delay";
    EXPECT_EQ(dream->contentText->text(), Lang(6106));
    EXPECT_EQ(dream->subTitleText->text(), "");
    EXPECT_EQ(dream->continueText->text(), "");
    ASSERT_TRUE(dream->endImage->sprite());
    const float width = dream->rectTransform()->size().x;
    // The picture spans the whole panel here rather than a fixed width.
    EXPECT_FLOAT_EQ(dream->endImage->rectTransform()->sizeDelta().x, width);
    Step();
    Tap(dream);
    EXPECT_FALSE(dream->IsShown());
    EXPECT_EQ(completed, 13);
    EXPECT_EQ(dream->steps(), (Steps{"ImgShowDelayProc", "EFM_Play efm_dream_chime", "Tap"}));

    // A dream interlude without a sound plays none.
    LoadCsv("End", "num,subtitleCode,imageCode,resetID,bgm\n6007,6106,1006,40000410,\"  \"\n");
    // The bgm field holds just spaces, which must count as no sound, so no EFM_Play step follows
    // the picture.
    dream->Show(6007, Dream2UIComponent::TYPE_DREAM2, {});
    EXPECT_EQ(dream->steps().back(), "ImgShowDelayProc");
}

// The End row leads to SourceList number 99999, whose row exists but names a picture that cannot
// be loaded. The error gives that number, the image keeps its earlier size, and the screen still
// opens to taps so the player is not stuck.
TEST_F(OutcomeScreensTest, MissingPictureIsReportedAndKeepsTheSize) {
    LoadCsv("SourceList", "Num,Image\n99999,Images/no_such_picture\n");
    LoadCsv("End", "num,subtitleCode,imageCode,resetID,bgm\n6008,6106,99999,40000410,\n");
    auto* dream = Build<Dream2UIComponent>("Dream2UI");
    ASSERT_TRUE(dream);
    dream->Initialize();
    const orin::Vec2 before = dream->endImage->rectTransform()->sizeDelta();
    dream->Show(6008, Dream2UIComponent::TYPE_DREAM2, {});
    EXPECT_NE(JoinedErrors().find("SourceList: 99999 is null!!"), std::string::npos) << JoinedErrors();
    EXPECT_EQ(dream->endImage->rectTransform()->sizeDelta().x, before.x);
    EXPECT_EQ(dream->endImage->rectTransform()->sizeDelta().y, before.y);
    EXPECT_TRUE(dream->interactable);
}

}  // namespace
}  // namespace vela::outcomes_test
