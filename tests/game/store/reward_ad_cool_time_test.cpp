// The pause between two rewarded videos: its length over days and counts,
// what it stores, and that it never reads or writes a preference store
// opened before the game opened its own.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_storage.h"
#include "game/store/reward_ad_cool_time.h"

namespace vela {
namespace {

constexpr std::int64_t kDay = 86400;
// 2026-03-14 09:00 local, as the cool time counts it.
constexpr std::int64_t kMorning = 20526 * kDay + 9 * 3600;

class CoolTimeTest : public ::testing::Test {
protected:
    orin::World world;
    std::filesystem::path dir;
    std::int64_t now = kMorning;

    CoolTimeTest() {
        world.MakeCurrent();
        dir = std::filesystem::temp_directory_path() /
              ("vela_cooltime_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~CoolTimeTest() override { std::filesystem::remove_all(dir); }

    void OpenStore() {
        ProgressStorageSettings settings;
        settings.folder = dir.string();
        DataManager::InitDefaultSaveFileSetting(settings);
    }
    RewardADCoolTime& Fresh() {
        RewardADCoolTime& cool = world.services().Emplace<RewardADCoolTime>();
        cool.SetClock([this] { return now; });
        cool.Init();
        return cool;
    }
};

TEST_F(CoolTimeTest, LengthGrowsThroughTheDayAndStartsAgainOnTheNext) {
    OpenStore();
    RewardADCoolTime& cool = Fresh();
    struct Step {
        int videosBefore;  // already watched today
        int expected;
    };
    // The first video is followed by 30 s, each later one by 10 s more, up
    // to 300 s from the 28th on.
    const Step table[] = {{0, 30}, {1, 40}, {2, 50}, {26, 290}, {27, 300}, {28, 300}, {60, 300}};
    int watched = 0;
    for (const Step& s : table) {
        while (watched < s.videosBefore) {
            cool.UpdateCoolTime();
            ++watched;
            now += 1;
        }
        const std::int64_t before = now;
        cool.UpdateCoolTime();
        ++watched;
        EXPECT_EQ(cool.expireCoolTimeUnixTimestamp() - before, s.expected) << "video " << watched;
        EXPECT_EQ(cool.watchingCount(), watched);
        now += 1;
    }
    // A long pause into the next day: 30 s again, however many were watched.
    now = kMorning + kDay + 3600;
    cool.UpdateCoolTime();
    EXPECT_EQ(cool.expireCoolTimeUnixTimestamp() - now, 30);
    EXPECT_EQ(cool.watchingCount(), 1);
    EXPECT_EQ(cool.recordUnixTimestamp(), now);
    cool.UpdateCoolTime();
    EXPECT_EQ(cool.expireCoolTimeUnixTimestamp() - now, 40);
}

TEST_F(CoolTimeTest, RemainingTimeCountsDownAndIsCappedAgainstClockJumps) {
    OpenStore();
    RewardADCoolTime& cool = Fresh();
    EXPECT_EQ(cool.GetRemainCoolTime().count(), 0) << "no pause before the first video";
    cool.UpdateCoolTime();
    EXPECT_EQ(cool.GetRemainCoolTime().count(), 30);
    now += 12;
    EXPECT_EQ(cool.GetRemainCoolTime().count(), 18);
    now += 40;
    EXPECT_EQ(cool.GetRemainCoolTime().count(), -22) << "negative once it has passed";
    // The clock set back by a day: the stored end lies a day ahead, but the
    // button waits at most the longest pause.
    now -= kDay;
    EXPECT_EQ(cool.GetRemainCoolTime().count(), RewardADCoolTime::MaxCoolSecTime);
}

TEST_F(CoolTimeTest, ValuesSurviveARestartUnderTheirKeys) {
    OpenStore();
    {
        RewardADCoolTime& cool = Fresh();
        for (int i = 0; i < 3; ++i) cool.UpdateCoolTime();
    }
    ProgressStorage& storage = ProgressStorage::Get();
    EXPECT_EQ(storage.prefs().GetInt("WatchingCountKey"), 3);
    EXPECT_EQ(storage.prefs().GetLong("RecordUnixTimestamp"), kMorning);
    EXPECT_EQ(storage.prefs().GetLong("ExpireCoolTimeUnixTimestamp"), kMorning + 50);
    // Another run on the same files.
    OpenStore();
    now += 5;
    RewardADCoolTime& again = Fresh();
    EXPECT_EQ(again.watchingCount(), 3);
    EXPECT_EQ(again.GetRemainCoolTime().count(), 45);
    again.UpdateCoolTime();
    EXPECT_EQ(again.expireCoolTimeUnixTimestamp() - now, 60) << "the fourth video of the day";
}

TEST_F(CoolTimeTest, ReadsNothingBeforeTheStoreIsOpenAndTheRealValuesAfter) {
    // The game's files hold a running pause from an earlier run.
    OpenStore();
    {
        ProgressStorage& storage = ProgressStorage::Get();
        storage.prefs().SetInt("WatchingCountKey", 5);
        storage.prefs().SetLong("RecordUnixTimestamp", kMorning - 100);
        storage.prefs().SetLong("ExpireCoolTimeUnixTimestamp", kMorning + 70);
        storage.CommitPrefs();
    }
    // A new run: the core system (and its cool time) is made before the store
    // is opened.
    orin::World next;
    next.MakeCurrent();
    RewardADCoolTime& cool = next.services().Get<RewardADCoolTime>();
    cool.SetClock([this] { return now; });
    cool.Init();
    EXPECT_EQ(ProgressStorage::Find(), nullptr) << "Init must not open the store with its defaults";
    ProgressStorageSettings settings;
    settings.folder = dir.string();
    DataManager::InitDefaultSaveFileSetting(settings);
    EXPECT_EQ(cool.watchingCount(), 5);
    EXPECT_EQ(cool.recordUnixTimestamp(), kMorning - 100) << "a stored record stamp is kept";
    EXPECT_EQ(cool.GetRemainCoolTime().count(), 70);
    world.MakeCurrent();
}

TEST_F(CoolTimeTest, AMissingRecordStampBecomesNowAndIsStored) {
    OpenStore();
    RewardADCoolTime& cool = Fresh();
    EXPECT_EQ(cool.recordUnixTimestamp(), kMorning);
    EXPECT_EQ(ProgressStorage::Get().prefs().GetLong("RecordUnixTimestamp"), kMorning);
    EXPECT_EQ(cool.watchingCount(), 0);
    EXPECT_EQ(cool.GetRemainCoolTime().count(), 0);
}

TEST(CoolTimeDays, DayOfCountsLocalCalendarDays) {
    EXPECT_EQ(RewardADCoolTime::DayOf(0), 0);
    EXPECT_EQ(RewardADCoolTime::DayOf(kDay - 1), 0);
    EXPECT_EQ(RewardADCoolTime::DayOf(kDay), 1);
    EXPECT_EQ(RewardADCoolTime::DayOf(-1), -1);
}

}  // namespace
}  // namespace vela
