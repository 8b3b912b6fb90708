// The store window and the ticket counter on the game booted headless with
// the real templates, driven by taps: the agreement, the slide, the video
// with its reward and countdown, the failures, the back key during a
// request, the offerwall through the window, and the counter's bump and
// blink.

#include <string>

#include "boot_fixture.h"
#include "engine/services/house_video_player.h"
#include "engine/services/offerwall_providers.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/store/plugin_manager.h"
#include "game/store/reward_ad_cool_time.h"
#include "game/store/store_button.h"
#include "game/store/store_ui_component.h"
#include "game/ui/popup_message_utility.h"
#include "service_wait.h"
#include "threaded_ads_service.h"

namespace vela::store_test {
namespace {

using boot_test::BootOptions;
using UIState = StoreUIComponent::UIState;

// Boots the game for each test, drives it by taps and the back key, and reads the results back
// from the window, the counter and DataManager. `ads` and `offerwall` stay null until UseServices
// runs. After that they are borrowed pointers to services handed over to PluginManager, so they
// may be used only while it keeps those services.
class StoreWindowTest : public boot_test::BootTest {
protected:
    ThreadedAdsService* ads = nullptr;
    orin::services::TestOfferwallService* offerwall = nullptr;
    // The clock in seconds: 20526 whole days plus ten hours, 1773482400. It stands still unless a
    // test adds to it, however many frames run.
    std::int64_t now = 20526LL * 86400 + 10 * 3600;

    void SetUp() override {
        BootOptions options;
        options.deviceLanguage = "en_US.UTF-8";
        // The sample game: the store's texts are its content.
        options.dataDir = boot_test::SampleData();
        // A failed assertion returns from SetUp, so the clock below is set only on a game that has
        // booted.
        ASSERT_TRUE(BootToGame(options)) << Errors();
        // The clock reads the member through `this`, so a later change such as `now += 27` is seen
        // at its next call.
        RewardADCoolTime::Get().SetClock([this] { return now; });
    }

    // Replaces the configured services with threaded stand-ins.
    void UseServices(std::vector<AdPlan> plans, int failConnects = 0) {
        PluginManager::Providers p;
        auto service = std::make_unique<ThreadedAdsService>();
        // The plain pointer is taken before the move below, which leaves `service` empty.
        ads = service.get();
        // The plans go in before Init because the adapter loads a video ahead without any tap, and
        // that first load takes the front plan. With an empty list it ends as a no-fill.
        for (const AdPlan& plan : plans) ads->Queue(plan);
        p.ads = std::move(service);
        orin::services::TestOfferwallSettings s;
        // Short delays, but not zero, so every answer still comes later than the call that asked
        // for it.
        s.connectDelay = s.requestDelay = s.readyDelay = std::chrono::milliseconds(5);
        auto wall = std::make_unique<orin::services::TestOfferwallService>(s);
        wall->FailNextConnects(failConnects);
        offerwall = wall.get();
        p.offerwall = std::move(wall);
        PluginManager::Get().Init(std::move(p));
        // An assertion in a helper leaves only the helper: the test itself goes on after a failure
        // here, with the failure recorded.
        ASSERT_TRUE(PumpUntil(world, [] { return PluginManager::Get().adsAdapter()->initialized(); }));
    }

    StoreUIComponent* Store() const {
        // Gives null when the component is of another type, which the first test checks before it
        // uses the window.
        return dynamic_cast<StoreUIComponent*>(Game()->storeUIComponent.component());
    }
    StoreButton* Counter() const { return Game()->m_storeButton->gameObject()->GetComponent<StoreButton>(); }
    void TapOn(orin::Component* c) {
        // The tap lands at the middle of the component's rectangle and goes through the game's
        // input, so a box on top or a disabled button has its effect. The object must have a
        // RectTransform.
        Tap(c->gameObject()->GetComponent<orin::ui::RectTransform>()->worldCenter());
    }
    // The box on screen (a disposed one waits in its pool).
    PopupMessage* Box() const {
        PopupMessage* box = PopupMessageUtility::Get().currentPopup();
        return box && box->gameObject()->activeInHierarchy() ? box : nullptr;
    }
    // An empty string stands for both no box and a box without its text, so tests can compare the
    // result without checking for null.
    std::string BoxText() const { return Box() && Box()->mainText.Get() ? Box()->mainText->text() : std::string(); }
    // A box grows in over a few frames before its buttons take taps.
    void TapBoxButton(std::size_t i) {
        Seconds(0.4);
        ASSERT_NE(Box(), nullptr);
        // at() throws when the box has fewer buttons than asked for, instead of reading past the
        // end.
        TapOn(Box()->buttons.at(i).Get());
    }
    std::string VideoLabel() const { return Store()->rewardedAdButton->text->text(); }
    static std::string Text(int code) { return std::string(StringTable::Get().Lang(code).content); }

    // Gives the agreement beforehand, so the tap opens the window directly, then steps until the
    // slide has ended. Taps on the window's buttons must wait for that, because its raycaster is
    // off during the slide.
    void OpenStore() {
        DataManager::TicketManagingAgreementState(true);
        TapOn(Counter());
        ASSERT_TRUE(StepUntil([this] { return Store()->uiState() == UIState::Enabled; }, 2.0));
    }
};

TEST_F(StoreWindowTest, FirstUseAsksForTheAgreementThenSlidesTheWindowIn) {
    ASSERT_NE(Store(), nullptr);
    EXPECT_FALSE(Store()->IsShown());
    EXPECT_EQ(VideoLabel(), "Watch a video (+40 tickets)");
    // Kept from before the first opening, so the last check can show that closing brings the
    // window back to exactly the same place.
    const float hidden = Store()->window->anchoredPosition().y;
    EXPECT_GT(hidden, 960.0f) << "the window waits above the screen";
    TapOn(Counter());
    EXPECT_EQ(BoxText(), Text(StoreUIComponent::TXT_AGREEMENT));
    EXPECT_FALSE(Store()->IsShown());
    // "Cancel" closes the box only.
    TapBoxButton(1);
    Frames(2);
    EXPECT_FALSE(Store()->IsShown());
    // Refusing stores nothing, which is why the next tap on the counter asks again.
    EXPECT_FALSE(DataManager::TicketManagingAgreementState());
    TapOn(Counter());
    TapBoxButton(0);
    EXPECT_TRUE(DataManager::TicketManagingAgreementState());
    EXPECT_TRUE(Store()->IsShown());
    EXPECT_FALSE(Game()->focused());
    // The two waits bracket the end of the slide: still Disabled 0.15 s after the tap, Enabled by
    // 0.4 s. A change of the slide's length beyond these limits needs new waits here.
    Seconds(0.15);
    EXPECT_EQ(Store()->uiState(), UIState::Disabled) << "not before the slide ends";
    EXPECT_FALSE(Store()->raycaster->enabled());
    Seconds(0.25);
    EXPECT_EQ(Store()->uiState(), UIState::Enabled);
    EXPECT_TRUE(Store()->raycaster->enabled());
    EXPECT_FLOAT_EQ(Store()->window->anchoredPosition().y, 0.0f);
    EXPECT_EQ(Store()->titleText->text(), Text(Define::STORE));
    EXPECT_EQ(VideoLabel(), "Watch a video (+40 tickets)");
    EXPECT_EQ(Store()->balanceText->text(), std::to_string(DataManager::GetTicketAmount()));
    // The back key slides it out again and gives the focus back.
    PressBack();
    // The focus is back as soon as the key is pressed, while the window needs the following 0.4 s
    // to leave the screen.
    EXPECT_TRUE(Game()->focused());
    Seconds(0.4);
    EXPECT_FALSE(Store()->IsShown());
    EXPECT_EQ(Store()->uiState(), UIState::Disabled);
    EXPECT_FLOAT_EQ(Store()->window->anchoredPosition().y, hidden);
}

TEST_F(StoreWindowTest, TheHouseVideoPlaysAndPaysOnlyForAFullWatch) {
    // The configured desktop default: the house video of the resources.
    ASSERT_TRUE(PumpUntil(world, [] { return PluginManager::Get().adsAdapter()->controller().state() == AdState::Loaded; }))
        << Errors();
    EXPECT_EQ(PluginManager::Get().adsAdapter()->service()->Name(), "house");
    OpenStore();
    const int before = DataManager::GetTicketAmount();
    // Left early with the back key: closed, nothing paid, no pause.
    TapOn(Store()->rewardedAdButton.Get());
    ASSERT_TRUE(PumpUntil(world, [] { return orin::services::HouseVideoPlayer::Find() != nullptr; }));
    Seconds(2.0);
    PressBack();
    // Both conditions matter: the window takes input again and no message is left over it, so
    // leaving early ends silently.
    ASSERT_TRUE(PumpUntil(world, [&] { return Store()->uiState() == UIState::Enabled && !Box(); }));
    EXPECT_EQ(DataManager::GetTicketAmount(), before);
    // An unpaid watch is not counted, so no pause starts and the second half of the test can ask
    // for a video at once.
    EXPECT_EQ(RewardADCoolTime::Get().watchingCount(), 0);
    EXPECT_TRUE(Store()->IsShown()) << "the back key belonged to the video";
    // Watched to the end: paid.
    ASSERT_TRUE(PumpUntil(world, [] { return PluginManager::Get().adsAdapter()->controller().state() == AdState::Loaded; }));
    TapOn(Store()->rewardedAdButton.Get());
    ASSERT_TRUE(PumpUntil(world, [] { return orin::services::HouseVideoPlayer::Find() != nullptr; }));
    orin::services::HouseVideoPlayer* player = orin::services::HouseVideoPlayer::Find();
    // Steps just past the video's end, the point from which its close button must take taps.
    Seconds(player->duration() + 0.2);
    ASSERT_TRUE(player->closeButton()->interactable());
    TapOn(player->closeButton());
    ASSERT_TRUE(PumpUntil(world, [&] { return DataManager::GetTicketAmount() == before + 40; }));
    EXPECT_EQ(BoxText(), "You received 40 tickets!");
    EXPECT_EQ(RewardADCoolTime::Get().watchingCount(), 1);
}

TEST_F(StoreWindowTest, ShowDoesNothingWhileOpenOrWhileTheGameScreenTakesNoInput) {
    DataManager::TicketManagingAgreementState(true);
    // The agreement is already given, so the closed game screen is the only thing left here that
    // can stop Show.
    Game()->SetInteractable(false);
    Store()->Show();
    EXPECT_FALSE(Store()->IsShown());
    Game()->SetInteractable(true);
    OpenStore();
    // A second Show that started the slide again would move the window from this height within the
    // next frames.
    const float y = Store()->window->anchoredPosition().y;
    Store()->Show();
    Frames(3);
    EXPECT_EQ(Store()->uiState(), UIState::Enabled);
    EXPECT_FLOAT_EQ(Store()->window->anchoredPosition().y, y);
    EXPECT_EQ(Box(), nullptr);
}

TEST_F(StoreWindowTest, AFullWatchGrantsTheSettingsAmountAndStartsTheCountdown) {
    // A video watched to its end with a reported reward of 3, chosen to differ from the setting of
    // 40 so that the check can tell which one was paid.
    UseServices({{AdPlan::Video, 0, true, 3}});
    ASSERT_TRUE(PumpUntil(world, [] { return PluginManager::Get().adsAdapter()->controller().state() == AdState::Loaded; }));
    OpenStore();
    const int before = DataManager::GetTicketAmount();
    TapOn(Store()->rewardedAdButton.Get());
    // Checked straight after the tap, before frames are pumped for the service's answer: the
    // window locks itself and shows the wait box first.
    EXPECT_EQ(Store()->uiState(), UIState::OnProcessing);
    EXPECT_EQ(BoxText(), Text(StoreUIComponent::TXT_PLEASE_WAIT));
    ASSERT_TRUE(PumpUntil(world, [&] { return BoxText() != Text(StoreUIComponent::TXT_PLEASE_WAIT); }));
    // The grant is the setting (40), not what the service reported (3).
    EXPECT_EQ(DataManager::GetTicketAmount(), before + 40);
    EXPECT_EQ(BoxText(), "You received 40 tickets!");
    EXPECT_EQ(Game()->m_ticketCountText->text(), std::to_string(before + 40));
    EXPECT_EQ(RewardADCoolTime::Get().watchingCount(), 1);
    // The pause is 30 s and the label starts one second lower. It then falls to 00:28 with frame
    // time alone, since the test's clock has not moved.
    EXPECT_EQ(VideoLabel(), "00:29");
    EXPECT_FALSE(Store()->rewardedAdButton->Interactable());
    // The window stays locked until the player closes the message.
    TapBoxButton(0);
    EXPECT_EQ(Store()->uiState(), UIState::Enabled);
    Seconds(1.0);
    EXPECT_EQ(VideoLabel(), "00:28");
}

TEST_F(StoreWindowTest, OpeningDuringAPauseCountsDownFromOneSecondLessToThePressableButton) {
    RewardADCoolTime::Get().UpdateCoolTime();  // 30 s from now
    // 27 of the 30 seconds pass before the window opens, so 3 are left and the first label is
    // 00:02.
    now += 27;
    OpenStore();
    // Opened with 3 s left: 00:02, 00:01, 00:00, then the button.
    const std::string first = VideoLabel();
    EXPECT_TRUE(first == "00:02" || first == "00:01") << first;  // the slide took a frame or two
    EXPECT_FALSE(Store()->rewardedAdButton->Interactable());
    ASSERT_TRUE(StepUntil([this] { return VideoLabel() == "00:00"; }, 3.0));
    // Reaching 00:00 does not free the button yet; that takes one more second.
    EXPECT_FALSE(Store()->rewardedAdButton->Interactable());
    Seconds(1.0);
    EXPECT_TRUE(Store()->rewardedAdButton->Interactable());
    EXPECT_EQ(VideoLabel(), "Watch a video") << "the label without its unfilled amount";
    EXPECT_FALSE(Store()->IsCountingDown());
}

TEST_F(StoreWindowTest, NoFillAndOtherFailuresShowTheirMessages) {
    struct Case {
        AdPlan plan;
        std::string message;
    };
    // Starts with no plans because each case queues its own just before its tap.
    UseServices({});
    // Load errors 3 and 9 both count as no-fill and share one message. Another code, such as 2,
    // gives the general error text with the code in brackets, and a failure to show is worded the
    // same way, here with [0].
    const Case cases[] = {
        {{AdPlan::LoadError, 3}, std::string(StoreUIComponent::NO_FILL_MESSAGE)},
        {{AdPlan::LoadError, 9}, std::string(StoreUIComponent::NO_FILL_MESSAGE)},
        {{AdPlan::LoadError, 2}, Text(StoreUIComponent::TXT_SERVICE_ERROR) + " [2]"},
        {{AdPlan::ShowError, 0}, Text(StoreUIComponent::TXT_SERVICE_ERROR) + " [0]"},
    };
    OpenStore();
    for (const Case& c : cases) {
        ads->Queue(c.plan);
        TapOn(Store()->rewardedAdButton.Get());
        // Waits for a box that has buttons and no longer shows the wait text, so the wait box
        // itself cannot be taken for the answer.
        ASSERT_TRUE(PumpUntil(world, [&] { return Box() && Box()->buttons.size() > 0 &&
                                                  BoxText() != Text(StoreUIComponent::TXT_PLEASE_WAIT); }));
        EXPECT_EQ(BoxText(), c.message);
        EXPECT_EQ(Store()->uiState(), UIState::OnProcessing);
        TapBoxButton(0);
        EXPECT_EQ(Store()->uiState(), UIState::Enabled);
        // A failure starts no pause, so the next case can tap the same button straight away.
        EXPECT_EQ(RewardADCoolTime::Get().watchingCount(), 0);
    }
}

TEST_F(StoreWindowTest, TheBackKeyDuringAVideoRequestGivesItUp) {
    UseServices({});
    // The load ahead was a no-fill: the tap asks again, and the back key
    // comes before the video.
    ASSERT_TRUE(PumpUntil(world, [] { return PluginManager::Get().adsAdapter()->controller().state() == AdState::FailedLoadNoFill; }));
    // A longer delay than the usual 5 ms leaves time to press the back key before the load
    // answers.
    ads->shared()->delay = std::chrono::milliseconds(60);
    ads->Queue({AdPlan::Video});
    OpenStore();
    TapOn(Store()->rewardedAdButton.Get());
    ASSERT_EQ(Store()->uiState(), UIState::OnProcessing);
    PressBack();
    EXPECT_EQ(Store()->uiState(), UIState::Enabled);
    EXPECT_TRUE(Store()->IsShown()) << "the first back closes the box, not the window";
    PressBack();
    Seconds(0.4);
    EXPECT_FALSE(Store()->IsShown());
    // 200 ms of real time covers the 60 ms load and a further 60 ms for a show, so a video that
    // was still coming would have been counted by now.
    PumpFor(world, 200);
    EXPECT_EQ(ads->shows(), 0) << "no video over a closed window";
    EXPECT_EQ(Box(), nullptr);
}

TEST_F(StoreWindowTest, OfferwallConnectFailureThenSuccessThroughTheWindow) {
    UseServices({}, /*failConnects=*/1);
    // Lets the first connect, delayed by 5 ms, fail before the offerwall button is tapped.
    PumpFor(world, 30);
    OpenStore();
    TapOn(Store()->offerwallButton.Get());
    // Without a connection the error comes at once, with no wait box before it.
    EXPECT_EQ(BoxText(), Text(StoreUIComponent::TXT_SERVICE_ERROR));
    TapBoxButton(0);
    EXPECT_EQ(Store()->uiState(), UIState::Enabled);
    // Only one failure was set, so a later connect gets through without a new service.
    ASSERT_TRUE(PumpUntil(world, [&] { return offerwall->IsConnected(); }));
    TapOn(Store()->offerwallButton.Get());
    EXPECT_EQ(BoxText(), Text(StoreUIComponent::TXT_PLEASE_WAIT));
    ASSERT_TRUE(PumpUntil(world, [&] { return offerwall->contentShown(); }));
    const int before = DataManager::GetTicketAmount();
    offerwall->CompleteOffer(12);
    offerwall->Dismiss();
    ASSERT_TRUE(PumpUntil(world, [&] { return DataManager::GetTicketAmount() == before + 12; }));
    // Tickets from the offerwall bring no message box: the window is simply free again, with its
    // balance brought up to date.
    EXPECT_EQ(Store()->uiState(), UIState::Enabled);
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(Store()->balanceText->text(), std::to_string(before + 12));
}

TEST_F(StoreWindowTest, ClosingTheWaitBoxCancelsAPendingOfferwall) {
    UseServices({});
    ASSERT_TRUE(PumpUntil(world, [&] { return offerwall->IsConnected(); }));
    OpenStore();
    TapOn(Store()->offerwallButton.Get());
    PressBack();
    EXPECT_EQ(Store()->uiState(), UIState::Enabled);
    // The request itself is not withdrawn from the service: its content still becomes ready. The
    // frames pumped next give the adapter the chance to show it, which it must not take.
    ASSERT_TRUE(PumpUntil(world, [&] { return offerwall->IsContentReady(OfferwallAdapter::PLACEMENT_NAME); }));
    PumpFor(world, 30);
    EXPECT_FALSE(offerwall->contentShown());
}

TEST_F(StoreWindowTest, CurrencyWithTheStoreClosedReachesTheCounter) {
    UseServices({});
    ASSERT_TRUE(PumpUntil(world, [&] { return offerwall->IsConnected(); }));
    const int before = DataManager::GetTicketAmount();
    // The service reports currency with no request from the window, so the grant cannot depend on
    // the store being open.
    offerwall->PushCurrency(25);
    ASSERT_TRUE(PumpUntil(world, [&] { return Game()->m_ticketCountText->text() == std::to_string(before + 25); }));
    EXPECT_EQ(offerwall->noticesShown(), 1);
    EXPECT_FALSE(Store()->IsShown());
}

TEST_F(StoreWindowTest, TheCounterBlinksRedBelowFortyAndBumpsWhenPaidFor) {
    struct Case {
        int balance;
        bool blinks;
    };
    // 39 and 40 lie on the two sides of the limit. The order also switches the blink on, off, on
    // and off again, so a blink that was never stopped would show.
    for (const Case c : {Case{39, true}, Case{40, false}, Case{0, true}, Case{200, false}}) {
        // The call takes a difference, not a new balance: to reach 40 from 39 it passes 1.
        DataManager::AdjustTicketAmount(c.balance - DataManager::GetTicketAmount());
        // Without a bump the number on the counter changes at once.
        Game()->UpdateTicketCounter(false);
        EXPECT_EQ(Counter()->IsBlinking(), c.blinks) << c.balance;
        EXPECT_EQ(Game()->m_ticketCountText->text(), std::to_string(c.balance));
    }
    // White at 200, red-ward after the blink's delay at 39.
    EXPECT_EQ(Game()->m_ticketCountText->color(), orin::Color::White());
    DataManager::AdjustTicketAmount(39 - 200);
    Game()->UpdateTicketCounter(true);
    EXPECT_TRUE(Counter()->IsBumping());
    EXPECT_EQ(Game()->m_ticketCountText->text(), "200") << "the number changes at the top of the bump";
    Seconds(0.15);
    EXPECT_EQ(Game()->m_ticketCountText->text(), "39");
    Seconds(1.0);
    const orin::Color c = Game()->m_ticketCountText->color();
    // White has green at 1.0 and red has none, so a falling green value shows the fade under way.
    EXPECT_LT(c.g, 0.9f) << "fading towards red";
    Seconds(0.5);
    EXPECT_FALSE(Counter()->IsBumping());
    auto* rect = Game()->m_storeButton->gameObject()->GetComponent<orin::ui::RectTransform>();
    // The bump must leave the scale at exactly 1, or repeated payments would slowly change the
    // counter's size.
    EXPECT_FLOAT_EQ(rect->localScale().x, 1.0f);
}

}  // namespace
}  // namespace vela::store_test
