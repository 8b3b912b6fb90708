// The offerwall adapter on the threaded test offerwall: connect failures and
// the retry, a request that fails, a display given up before the content
// arrived, the dismissal, and currency granted as tickets at any time.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/services/analytics_providers.h"
#include "engine/services/offerwall_providers.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_storage.h"
#include "game/store/analytics_adapter.h"
#include "game/store/offerwall_adapter.h"
#include "service_wait.h"

#include <unistd.h>

#include <filesystem>
#include <limits>

namespace vela::store_test {
namespace {

using orin::services::TestOfferwallService;

// Runs an OfferwallAdapter against a test service whose connecting, requesting and content each
// take a few milliseconds, and checks what reaches the listener and the ticket balance. A display
// needs a connected service; the content is then requested, shown when ready, and its dismissal
// reported. Earned currency takes a separate path: the service reports an amount, the adapter adds
// it to DataManager's tickets and onTicketsGranted fires, with or without a listener. The tests
// pump the world between steps so that these answers can arrive. The last test does the same for
// the analytics adapter.
class RecordingListener : public orin::Component, public IOfferwallListener {
public:
    std::vector<std::string> events;
    void OnOfferwallConnectFailed() override { events.push_back("connect failed"); }
    void OnOfferwallRequestFailed(const std::string&) override { events.push_back("request failed"); }
    void OnOfferwallDismiss() override { events.push_back("dismissed"); }
    std::string_view TypeName() const override { return "RecordingListener"; }
};

class OfferwallAdapterTest : public ::testing::Test {
protected:
    orin::World world;
    std::filesystem::path dir;
    // Borrowed from the adapter, which owns it; it stays null in a test that does not call Start.
    TestOfferwallService* service = nullptr;
    std::unique_ptr<OfferwallAdapter> adapter;
    RecordingListener* listener = nullptr;
    // Counts grants, not tickets: a grant of 15 raises it by one.
    int grants = 0;

    // The process id and the test's name keep runs side by side out of each other's save folder,
    // and clearing it first removes what an aborted run left. The store is opened here so that
    // granted tickets land in this folder.
    OfferwallAdapterTest() {
        world.MakeCurrent();
        dir = std::filesystem::temp_directory_path() /
              ("vela_offerwall_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        ProgressStorageSettings settings;
        settings.folder = dir.string();
        DataManager::InitDefaultSaveFileSetting(settings);
        listener = world.CreateObject("Listener")->AddComponent<RecordingListener>();
    }
    // The adapter goes first: its callback captures this fixture and its grants write to the
    // store, so it must not outlive either the members or the folder.
    ~OfferwallAdapterTest() override {
        adapter.reset();
        std::filesystem::remove_all(dir);
    }

    // The connect failures and the ticket callback are set before Initialize, because that call
    // already starts the first connection attempt.
    void Start(int failConnects = 0) {
        orin::services::TestOfferwallSettings s;
        s.connectDelay = std::chrono::milliseconds(5);
        s.requestDelay = std::chrono::milliseconds(5);
        s.readyDelay = std::chrono::milliseconds(10);
        auto owned = std::make_unique<TestOfferwallService>(s);
        service = owned.get();
        service->FailNextConnects(failConnects);
        adapter = std::make_unique<OfferwallAdapter>(std::move(owned), "test-key");
        adapter->onTicketsGranted = [this] { ++grants; };
        adapter->Initialize();
    }
    orin::InterfaceRef<IOfferwallListener> Listener() { return orin::InterfaceRef<IOfferwallListener>(listener); }
};

TEST_F(OfferwallAdapterTest, ConnectFailureIsReportedAtOnceAndTheNextAttemptShowsTheWall) {
    Start(/*failConnects=*/1);
    EXPECT_FALSE(service->debugEnabled()) << "debug mode is switched off before connecting";
    // Leaves the first attempt, with its 5 ms delay, time to fail.
    PumpFor(world, 30);
    ASSERT_FALSE(service->IsConnected());
    // Without a connection the call reports the failure before it returns, lets go of the listener
    // and starts another attempt. That attempt does not bring up the wall by itself; the player
    // has to ask again, as the second call below does.
    adapter->ShowOfferwall(Listener());
    EXPECT_EQ(listener->events, (std::vector<std::string>{"connect failed"}));
    EXPECT_FALSE(adapter->HasListener());
    ASSERT_TRUE(PumpUntil(world, [&] { return service->IsConnected(); })) << "it connected again";
    // One attempt from Initialize and one from the refused display.
    EXPECT_EQ(service->connects(), 2);
    // Cleared so that the check for an empty list below covers the second display alone.
    listener->events.clear();
    adapter->ShowOfferwall(Listener());
    ASSERT_TRUE(PumpUntil(world, [&] { return service->contentShown(); }));
    EXPECT_TRUE(listener->events.empty());
    service->Dismiss();
    ASSERT_TRUE(PumpUntil(world, [&] { return !listener->events.empty(); }));
    EXPECT_EQ(listener->events, (std::vector<std::string>{"dismissed"}));
}

TEST_F(OfferwallAdapterTest, ARequestFailureReachesTheListenerOnce) {
    Start();
    ASSERT_TRUE(PumpUntil(world, [&] { return service->IsConnected(); }));
    // Set after connecting, since the request it spoils is made by ShowOfferwall.
    service->FailNextRequests(1);
    adapter->ShowOfferwall(Listener());
    ASSERT_TRUE(PumpUntil(world, [&] { return !listener->events.empty(); }));
    // Pumps on past the first event so that a repeated report would be caught.
    PumpFor(world, 40);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"request failed"}));
    EXPECT_FALSE(service->contentShown());
}

TEST_F(OfferwallAdapterTest, AGivenUpDisplayIsNotShownWhenTheContentArrives) {
    Start();
    ASSERT_TRUE(PumpUntil(world, [&] { return service->IsConnected(); }));
    adapter->ShowOfferwall(Listener());
    // Only the display is given up: the request runs on and the content still becomes ready, which
    // is what the next line waits for.
    adapter->CancelShowOfferwall();
    ASSERT_TRUE(PumpUntil(world, [&] { return service->IsContentReady(OfferwallAdapter::PLACEMENT_NAME); }));
    PumpFor(world, 30);
    EXPECT_FALSE(service->contentShown());
}

TEST_F(OfferwallAdapterTest, EarnedCurrencyIsGrantedAfterTheDismissalAndAtAnyTime) {
    Start();
    ASSERT_TRUE(PumpUntil(world, [&] { return service->IsConnected(); }));
    // The checks compare against this starting balance, so they hold whatever a new save begins
    // with.
    const int before = DataManager::GetTicketAmount();
    adapter->ShowOfferwall(Listener());
    ASSERT_TRUE(PumpUntil(world, [&] { return service->contentShown(); }));
    service->CompleteOffer(15);
    EXPECT_EQ(DataManager::GetTicketAmount(), before) << "nothing before the balance is asked for";
    // The dismissal is what makes the adapter ask for the balance; until then the 15 stay with the
    // service.
    service->Dismiss();
    ASSERT_TRUE(PumpUntil(world, [&] { return grants == 1; }));
    EXPECT_EQ(DataManager::GetTicketAmount(), before + 15);
    EXPECT_EQ(service->noticesShown(), 1);
    EXPECT_EQ(service->lastNoticeAmount(), 15);
    // Reported by the service on its own, with nobody waiting: still granted.
    service->PushCurrency(4);
    ASSERT_TRUE(PumpUntil(world, [&] { return grants == 2; }));
    // 15 from the offer and 4 pushed make 19 on top of the starting balance.
    EXPECT_EQ(DataManager::GetTicketAmount(), before + 19);
}

TEST_F(OfferwallAdapterTest, GrantsOfNothingAreIgnoredAndTheBalanceStopsAtTheIntMaximum) {
    Start();
    ASSERT_TRUE(PumpUntil(world, [&] { return service->IsConnected(); }));
    const int before = DataManager::GetTicketAmount();
    service->PushCurrency(0);
    service->PushCurrency(-30);
    PumpFor(world, 40);
    EXPECT_EQ(DataManager::GetTicketAmount(), before);
    EXPECT_EQ(grants, 0);
    EXPECT_EQ(service->noticesShown(), 0);
    // Brings the balance to 10 below the int maximum. The push that follows is far larger than the
    // room left, so a plain int sum would overflow; the balance has to stop at the maximum
    // instead.
    DataManager::AdjustTicketAmount(std::numeric_limits<int>::max() - 10 - before);
    service->PushCurrency(std::numeric_limits<int>::max());
    // Exactly one, because the pushes of 0 and -30 did not count as grants.
    ASSERT_TRUE(PumpUntil(world, [&] { return grants == 1; }));
    EXPECT_EQ(DataManager::GetTicketAmount(), std::numeric_limits<int>::max());
}

TEST_F(OfferwallAdapterTest, TheNoneProviderNeverConnects) {
    // Built without Start, so there is no test service and no ticket callback here.
    adapter = std::make_unique<OfferwallAdapter>(std::make_unique<orin::services::NoneOfferwallService>(), "");
    adapter->Initialize();
    PumpFor(world, 20);
    adapter->ShowOfferwall(Listener());
    EXPECT_EQ(listener->events, (std::vector<std::string>{"connect failed"}));
    PumpFor(world, 20);
    // The pumping in between shows that the one refused display is not reported a second time.
    EXPECT_EQ(listener->events.size(), 1u);
}

TEST(AnalyticsAdapterTest, RecordsThePlatformNameOnceTheCheckHasAnswered) {
    orin::World world;
    world.MakeCurrent();
    // Shared, so the test can go on reading what was recorded after handing the service to the
    // adapter. The check takes 5 ms, hence the wait below.
    auto local = std::make_shared<orin::services::LocalAnalyticsService>(std::chrono::milliseconds(5));
    AnalyticsAdapter adapter(local);
    adapter.Initialize();
    ASSERT_TRUE(PumpUntil(world, [&] { return !local->Recorded().empty(); }));
    EXPECT_TRUE(local->HasApp());
    // Compares the whole map, so any further entry would fail the test too.
    EXPECT_EQ(local->Recorded(), (std::map<std::string, std::string>{{"platform", "undefined"}}));
    // Without its parts the service takes nothing and records nothing.
    auto none = std::make_shared<orin::services::LocalAnalyticsService>(std::chrono::milliseconds(0), false);
    AnalyticsAdapter without(none);
    without.Initialize();
    // The check has no delay here, so a record would have had ample time to appear.
    PumpFor(world, 20);
    EXPECT_FALSE(none->HasApp());
    EXPECT_TRUE(none->Recorded().empty());
}

}  // namespace
}  // namespace vela::store_test
