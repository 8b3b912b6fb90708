// The desktop's house video as an ads service: it loads the shipped clip on
// its own thread, plays it full screen in the world, rewards only a watch to
// the end, runs out for the day after its daily views, and fails a load of a
// missing clip; the no-fill service never has a video.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/services/house_ads_service.h"
#include "engine/services/house_video_player.h"
#include "engine/ui/ui_components.h"

namespace orin::services {
namespace {

// Records what the service says, from its thread.
class Recorder final : public IRewardedAdListener {
public:
    // Each callback becomes one short string, so a test can compare the whole sequence, order
    // included, with a plain list. Error codes and the reward amount are part of the string: an
    // amount of 1.0 is cast to int and reads "earned 1".
    void OnAdLoaded() override { Add("loaded"); }
    void OnAdFailedToLoad(const AdError& e) override { Add("load failed " + std::to_string(e.code)); }
    void OnAdShown() override { Add("shown"); }
    void OnAdFailedToShow(const AdError& e) override { Add("show failed " + std::to_string(e.code)); }
    void OnUserEarnedReward(const AdReward& r) override { Add("earned " + std::to_string(static_cast<int>(r.amount))); }
    void OnAdClosed() override { Add("closed"); }

    // Returns a copy made under the lock, so the caller can go through it while the service's
    // thread appends more.
    std::vector<std::string> Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::size_t Count() {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }

private:
    void Add(std::string e) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(e));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

class HouseAdsTest : public ::testing::Test {
protected:
    World world;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // The day the service sees. The lambda in Settings() reads it at each call, so a test moves to
    // the next day by changing this field. That lambda holds `this`, so a service must not outlive
    // the fixture; the tests keep theirs as locals, which end first.
    std::int64_t day = 20000;

    HouseAdsTest() {
        world.MakeCurrent();
        Resources::Of(world).SetRoot(std::string(VELA_SOURCE_DIR) + "/assets/resources");
        ui::RegisterComponents(ComponentRegistry::Of(world));
    }

    HouseAdsSettings Settings() {
        HouseAdsSettings s;
        s.clipFile = std::string(VELA_SOURCE_DIR) + "/assets/resources/HouseAd/HouseAdClip.json";
        // Two views keep the test that uses up the day short.
        s.dailyViews = 2;
        s.reward = {"Reward", 1.0};
        s.today = [this] { return day; };
        // The code is written into the text so a test can tell which text was asked for, and the
        // {0} left in it shows what the player fills in: code 9140 with 20 reads "text 9140 20".
        s.text = [](int code) { return "text " + std::to_string(code) + " {0}"; };
        s.loadDelay = std::chrono::milliseconds(5);
        return s;
    }
    // Steps frames until the recorder holds `n` events (real time: the
    // answers come from the service's thread).
    bool WaitFor(std::size_t n) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (recorder->Count() < n) {
            // A callback that never comes ends the wait after five seconds with false, which the
            // callers turn into a failure instead of a hang.
            if (std::chrono::steady_clock::now() > end) return false;
            // World time moves 1/60 s for a sleep of about half a millisecond, so a video on
            // screen plays on during a wait, and may run faster than real time.
            world.Step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    void Play(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 3.0 s gives 180 steps and 0.2 s gives 12.
        // There is no sleep here, so callbacks from the service's thread still need WaitFor
        // afterwards.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) world.Step(1.0 / 60.0);
    }
};

// Follows one ad from load to close. The close button is checked before and after the end, and the
// final list fixes the order: the reward has to come before the close.
TEST_F(HouseAdsTest, AFullWatchUnlocksTheCloseButtonAndEarnsTheRewardBeforeTheClose) {
    HouseAdsService service(Settings());
    auto ad = service.CreateRewardedAd("unit", recorder);
    ad->LoadAd();
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(recorder->Events().back(), "loaded");
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    HouseVideoPlayer* player = HouseVideoPlayer::Find();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(WaitFor(2));
    EXPECT_FALSE(player->closeUnlocked());
    EXPECT_FALSE(player->closeButton()->interactable());
    EXPECT_EQ(player->statusText(), "text 9140 20");
    // The extra 0.1 s is six more frames, so rounding the duration to frames can't stop just short
    // of the end.
    Play(player->duration() + 0.1);
    EXPECT_TRUE(player->watchedToEnd());
    EXPECT_TRUE(player->closeButton()->interactable());
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the text open.
    EXPECT_EQ(player->statusText().rfind("text 9141", 0), 0u);
    // After the end the back key closes it like the button.
    world.input().PushBackKey(true);
    // The press gets a frame of its own before the release; pushed together, the world would not
    // step between the two.
    world.Step(1.0 / 60.0);
    world.input().PushBackKey(false);
    world.Step(1.0 / 60.0);
    ASSERT_TRUE(WaitFor(4));
    EXPECT_EQ(recorder->Events(), (std::vector<std::string>{"loaded", "shown", "earned 1", "closed"}));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(HouseVideoPlayer::Find(), nullptr);
    EXPECT_FALSE(ad->IsLoaded()) << "a video plays once";
    EXPECT_EQ(service.ViewsToday(), 1);
}

// Three seconds is far short of the shipped clip's length, so the back key here leaves an
// unfinished video. Waiting for three events is enough: a reward told before the close would take
// the third place and break the comparison.
TEST_F(HouseAdsTest, LeavingEarlyClosesWithoutReward) {
    HouseAdsService service(Settings());
    auto ad = service.CreateRewardedAd("unit", recorder);
    ad->LoadAd();
    ASSERT_TRUE(WaitFor(1));
    ad->Show();
    Play(3.0);
    world.input().PushBackKey(true);
    world.Step(1.0 / 60.0);
    world.input().PushBackKey(false);
    world.Step(1.0 / 60.0);
    ASSERT_TRUE(WaitFor(3));
    EXPECT_EQ(recorder->Events(), (std::vector<std::string>{"loaded", "shown", "closed"}));
}

// Each round adds three events (loaded, shown, closed), so the counts run 0, 3, 6. The refused
// load is then event 7 and the next day's load event 8.
TEST_F(HouseAdsTest, AfterTheDailyViewsEveryLoadIsANoFillUntilTheNextDay) {
    HouseAdsService service(Settings());
    auto ad = service.CreateRewardedAd("unit", recorder);
    for (int view = 0; view < 2; ++view) {
        const std::size_t before = recorder->Count();
        ad->LoadAd();
        ASSERT_TRUE(WaitFor(before + 1));
        ad->Show();
        HouseVideoPlayer* player = HouseVideoPlayer::Find();
        ASSERT_NE(player, nullptr);
        // Closed at once, with no frame played by the test. Such a view still counts towards the
        // two of the day, as the refused third load shows.
        player->Close();
        ASSERT_TRUE(WaitFor(before + 3));
        world.Step(1.0 / 60.0);
    }
    ad->LoadAd();
    ASSERT_TRUE(WaitFor(7));
    EXPECT_EQ(recorder->Events().back(), "load failed 3");
    // The same service and ad are kept, so the new day alone has to bring the views back.
    day += 1;
    ad->LoadAd();
    ASSERT_TRUE(WaitFor(8));
    EXPECT_EQ(recorder->Events().back(), "loaded");
}

// The show comes first, while nothing has been loaded, and must fail without putting a player on
// screen. The same ad is then loaded, which shows that a failed show still lets a load be
// answered.
TEST_F(HouseAdsTest, AMissingClipFailsTheLoadAndAShowWithoutALoadFailsTheShow) {
    HouseAdsSettings s = Settings();
    s.clipFile = std::string(VELA_SOURCE_DIR) + "/assets/resources/HouseAd/NoSuchClip.json";
    HouseAdsService service(std::move(s));
    auto ad = service.CreateRewardedAd("unit", recorder);
    ad->Show();
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(recorder->Events().back(), "show failed 0");
    EXPECT_EQ(HouseVideoPlayer::Find(), nullptr);
    ad->LoadAd();
    ASSERT_TRUE(WaitFor(2));
    EXPECT_EQ(recorder->Events().back(), "load failed 0");
}

TEST_F(HouseAdsTest, ADestroyedVideoTellsNothingMoreAndLeavesTheScreen) {
    HouseAdsService service(Settings());
    auto ad = service.CreateRewardedAd("unit", recorder);
    ad->LoadAd();
    ASSERT_TRUE(WaitFor(1));
    ad->Show();
    ASSERT_TRUE(WaitFor(2));
    ad->Destroy();
    // The player is looked for only after a frame has passed since Destroy.
    world.Step(1.0 / 60.0);
    EXPECT_EQ(HouseVideoPlayer::Find(), nullptr);
    Play(0.2);
    // The exact list matters: a "closed" or "earned" told after Destroy would make it longer.
    EXPECT_EQ(recorder->Events(), (std::vector<std::string>{"loaded", "shown"}));
}

// No frame is stepped here, so the answers must come without a running world. The load fails with
// code 9, unlike the 3 the house service gives once its daily views are used up.
TEST(NoFillAdsService, StartsButNeverHasAVideo) {
    World world;
    world.MakeCurrent();
    auto recorder = std::make_shared<Recorder>();
    NoFillAdsService service;
    std::atomic<bool> started{false};
    service.Initialize([&] { started = true; });
    auto ad = service.CreateRewardedAd("unit", recorder);
    ad->LoadAd();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for both answers, since either may come last. When the time runs out the loop just
    // ends, and the checks below say which one is absent.
    while ((recorder->Count() < 1 || !started) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(recorder->Events(), (std::vector<std::string>{"load failed 9"}));
    EXPECT_FALSE(ad->IsLoaded());
}

}  // namespace
}  // namespace orin::services
