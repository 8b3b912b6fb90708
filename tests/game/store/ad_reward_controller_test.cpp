// The rewarded-video controller and the ads adapter on an ads service that
// answers from its own thread: loading ahead, showing on request, the
// order of reward and close, no-fill retries, a caller that gives up or is
// gone, and a request before the service has started.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/services/house_ads_service.h"
#include "game/store/ads_adapter.h"
#include "service_wait.h"
#include "threaded_ads_service.h"

namespace vela::store_test {
namespace {

// Drives an AdsAdapter and its controller from the test's thread while an ads service answers from
// its own. Start queues the planned outcomes and initialises the adapter, which asks for a first
// video ahead of any request. The tests then alternate between calls on the adapter and pumping
// the world, since the service's answers come in through the world's main-thread queue.
// RecordingCallback turns each answer into a line of text in order of arrival, so one comparison
// checks which callbacks ran, how often, in what order and with which values.
class RecordingCallback : public orin::Component, public IRewardedAdCallback {
public:
    std::vector<std::string> events;
    void OnRewardedAdLoadFailed(int code) override { events.push_back("load failed " + std::to_string(code)); }
    void OnRewardedAdShowFailed(int code) override { events.push_back("show failed " + std::to_string(code)); }
    void OnRewardedAdClosed() override { events.push_back("closed"); }
    // The amount is cut to a whole number to keep the text short: 7.0 is recorded as "rewarded
    // true 7".
    void OnRewardedAdRewarded(bool success, double amount) override {
        events.push_back(std::string("rewarded ") + (success ? "true " : "false ") + std::to_string(static_cast<int>(amount)));
    }
    std::string_view TypeName() const override { return "RecordingCallback"; }
};

class AdRewardControllerTest : public ::testing::Test {
protected:
    orin::World world;
    // Borrowed from the adapter, which owns the service: null before Start and not to be used
    // after adapter.reset().
    ThreadedAdsService* ads = nullptr;
    std::unique_ptr<AdsAdapter> adapter;
    // Owned by the world through its game object; a test that destroys the object sets this to
    // null.
    RecordingCallback* caller = nullptr;

    AdRewardControllerTest() {
        world.MakeCurrent();
        caller = world.CreateObject("Caller")->AddComponent<RecordingCallback>();
    }
    // The adapter and its service go first, while the world and the caller they report to still
    // exist.
    ~AdRewardControllerTest() override { adapter.reset(); }

    // The raw pointer is taken before the service is moved into the adapter, and the plans are
    // queued before Initialize, so that the first load already finds its plan. Each load uses up
    // one plan; once none are left, loads end as no-fills.
    void Start(std::vector<AdPlan> plans) {
        auto service = std::make_unique<ThreadedAdsService>();
        ads = service.get();
        for (const AdPlan& p : plans) ads->Queue(p);
        adapter = std::make_unique<AdsAdapter>(std::move(service), "unit-test");
        adapter->Initialize();
    }
    AdRewardController& controller() { return adapter->controller(); }
    orin::InterfaceRef<IRewardedAdCallback> Caller() { return orin::InterfaceRef<IRewardedAdCallback>(caller); }
    // False when the state was not reached before PumpUntil gave up, so callers assert on it.
    bool Settled(AdState s) {
        return PumpUntil(world, [&] { return controller().state() == s; });
    }
};

TEST_F(AdRewardControllerTest, AVideoLoadedAheadShowsAndReportsRewardBeforeCloseThenLoadsTheNext) {
    // A plan holds its kind, an error code, whether the reward is earned and the amount. The
    // second plan is there for the load that follows the close.
    Start({{AdPlan::Video, 0, true, 7}, {AdPlan::Video}});
    ASSERT_TRUE(Settled(AdState::Loaded));
    EXPECT_EQ(controller().unitId(), "unit-test");
    adapter->ShowRewardedAd(Caller());
    // The state changes inside the call itself, before the service has answered anything.
    EXPECT_EQ(controller().state(), AdState::Show);
    ASSERT_TRUE(PumpUntil(world, [&] { return caller->events.size() == 2; }));
    EXPECT_EQ(caller->events, (std::vector<std::string>{"rewarded true 7", "closed"}));
    EXPECT_FALSE(controller().HasCallback());
    // The next video is asked for right after the close.
    EXPECT_EQ(controller().requests(), 2);
    ASSERT_TRUE(Settled(AdState::Loaded));
}

TEST_F(AdRewardControllerTest, ARequestWhileLoadingShowsTheVideoWhenItArrives) {
    Start({{AdPlan::Video}});
    // Before the load answers (it takes its delay on the service's thread).
    ASSERT_TRUE(PumpUntil(world, [&] { return controller().state() == AdState::Request; }));
    // No video is ready yet, so the call only leaves a mark and the caller behind; the load
    // already under way shows the video when it arrives.
    adapter->ShowRewardedAd(Caller());
    EXPECT_TRUE(controller().loadedAndShow());
    ASSERT_TRUE(PumpUntil(world, [&] { return caller->events.size() == 2; }));
    EXPECT_EQ(caller->events, (std::vector<std::string>{"rewarded true 1", "closed"}));
    EXPECT_EQ(ads->shows(), 1);
}

TEST_F(AdRewardControllerTest, ClosingEarlyGivesOnlyTheClose) {
    Start({{AdPlan::Video, 0, false}});
    ASSERT_TRUE(Settled(AdState::Loaded));
    adapter->ShowRewardedAd(Caller());
    ASSERT_TRUE(PumpUntil(world, [&] { return !caller->events.empty(); }));
    // Pumping on after the first event gives a late reward the chance to turn up; without it the
    // comparison could pass too early.
    PumpFor(world, 30);
    EXPECT_EQ(caller->events, (std::vector<std::string>{"closed"}));
}

TEST_F(AdRewardControllerTest, ANoFillAheadIsRetriedOnRequestAndASecondOneReachesTheCaller) {
    Start({});  // nothing to show: every load is a no-fill
    ASSERT_TRUE(Settled(AdState::FailedLoadNoFill));
    EXPECT_TRUE(caller->events.empty()) << "nobody waits for the load ahead";
    // The failed load ahead makes this request start a new load, so the state goes back to Request
    // at once.
    adapter->ShowRewardedAd(Caller());
    EXPECT_EQ(controller().state(), AdState::Request);
    ASSERT_TRUE(PumpUntil(world, [&] { return !caller->events.empty(); }));
    EXPECT_EQ(caller->events, (std::vector<std::string>{"load failed 3"}));
    // One load ahead plus one retry. The second failure is passed on with code 3 and is not
    // retried again, and it leaves FailedToLoad where the silent first one left FailedLoadNoFill.
    EXPECT_EQ(ads->loads(), 2);
    EXPECT_EQ(controller().state(), AdState::FailedToLoad);
}

TEST_F(AdRewardControllerTest, AFailedLoadAheadIsRetriedAndTheRetryIsWhatThePlayerSees) {
    // Error 2 hits the load ahead, when no caller is waiting, so it is not recorded; the request
    // then uses up the second plan, whose default reward is 1.
    Start({{AdPlan::LoadError, 2}, {AdPlan::Video}});
    ASSERT_TRUE(Settled(AdState::FailedToLoad));
    adapter->ShowRewardedAd(Caller());
    ASSERT_TRUE(PumpUntil(world, [&] { return caller->events.size() == 2; }));
    EXPECT_EQ(caller->events, (std::vector<std::string>{"rewarded true 1", "closed"}));
}

TEST_F(AdRewardControllerTest, AShowFailureIsReportedOnceWithItsCode) {
    Start({{AdPlan::ShowError, 0}});
    ASSERT_TRUE(Settled(AdState::Loaded));
    adapter->ShowRewardedAd(Caller());
    ASSERT_TRUE(PumpUntil(world, [&] { return !caller->events.empty(); }));
    PumpFor(world, 30);
    EXPECT_EQ(caller->events, (std::vector<std::string>{"show failed 0"}));
    // A failed show ends in the same state as a failed load.
    EXPECT_EQ(controller().state(), AdState::FailedToLoad);
}

TEST_F(AdRewardControllerTest, ARequestBeforeTheServiceStartedFailsAtOnce) {
    Start({{AdPlan::Video}});
    ASSERT_FALSE(adapter->initialized());
    adapter->ShowRewardedAd(Caller());
    // There is no pumping between the call and this check: -1 is reported from within
    // ShowRewardedAd.
    EXPECT_EQ(caller->events, (std::vector<std::string>{"load failed -1"}));
    ASSERT_TRUE(Settled(AdState::Loaded));
    EXPECT_FALSE(controller().HasCallback()) << "the early caller is not kept for the video ahead";
    PumpFor(world, 30);
    EXPECT_EQ(ads->shows(), 0);
}

TEST_F(AdRewardControllerTest, ACancelledRequestShowsNothingWhenTheVideoArrives) {
    Start({{AdPlan::Video}});
    ASSERT_TRUE(PumpUntil(world, [&] { return controller().state() == AdState::Request; }));
    adapter->ShowRewardedAd(Caller());
    // Cancelling withdraws the wish to show but not the load, which still reaches Loaded and stays
    // ready.
    adapter->CancelShowRewardedAd();
    ASSERT_TRUE(Settled(AdState::Loaded));
    PumpFor(world, 30);
    EXPECT_EQ(ads->shows(), 0);
    EXPECT_TRUE(caller->events.empty());
}

TEST_F(AdRewardControllerTest, ACallerThatIsGoneHearsNothing) {
    Start({{AdPlan::Video}});
    ASSERT_TRUE(Settled(AdState::Loaded));
    adapter->ShowRewardedAd(Caller());
    // The object goes after the show was requested but before its answers are pumped, so the
    // controller is left holding a reference to a destroyed caller. The second request below
    // proves that the close was still handled.
    world.Destroy(caller->gameObject());
    caller = nullptr;
    // The close still loads the next video.
    ASSERT_TRUE(PumpUntil(world, [&] { return controller().requests() == 2; }));
}

TEST_F(AdRewardControllerTest, EventsAfterTheAdapterIsGoneAreDropped) {
    Start({{AdPlan::Video}});
    ASSERT_TRUE(Settled(AdState::Loaded));
    adapter->ShowRewardedAd(Caller());
    // The show's answers are on their way from the service's thread when the
    // adapter (and the service with it) goes.
    adapter.reset();
    PumpFor(world, 60);
    EXPECT_TRUE(caller->events.empty());
    // Dropped events must not stay queued in the world either.
    EXPECT_EQ(world.mainThread().Pending(), 0u);
}

// This provider reports code 9 where the threaded service reports 3, and the controller has to
// treat both as a no-fill. As above, the failure ahead goes unheard and the one after the request
// reaches the caller.
TEST(NoFillAds, EveryLoadOfTheNoneProviderIsAMediationNoFill) {
    orin::World world;
    world.MakeCurrent();
    auto* caller = world.CreateObject("Caller")->AddComponent<RecordingCallback>();
    AdsAdapter adapter(std::make_unique<orin::services::NoFillAdsService>(), "none");
    adapter.Initialize();
    ASSERT_TRUE(PumpUntil(world, [&] { return adapter.controller().state() == AdState::FailedLoadNoFill; }));
    adapter.ShowRewardedAd(orin::InterfaceRef<IRewardedAdCallback>(caller));
    ASSERT_TRUE(PumpUntil(world, [&] { return !caller->events.empty(); }));
    EXPECT_EQ(caller->events, (std::vector<std::string>{"load failed 9"}));
}

}  // namespace
}  // namespace vela::store_test
