// The game's constants that are not plain numbers, the content-defined
// settings, the build settings and the version strings.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/content/table.h"
#include "game/core/define.h"
#include "game/core/game_setting.h"
#include "game/core/setting.h"
#include "game/core/version_info.h"
#include "tests/game/content/content_test_support.h"

namespace vela {
namespace {

using testing::LoadCsv;
using Constants = testing::WorldWithErrors;

TEST(DefineCosts, CostTypesMapToTickets) {
    const int expected[][2] = {{0, 0}, {1, 5}, {2, 10}, {3, 20}, {4, 20}, {5, 0}, {-1, 0}, {99, 0}};
    for (const auto& [type, tickets] : expected) EXPECT_EQ(Define::GetCostByType(type), tickets) << type;
    EXPECT_EQ(Define::TICKET_COST_BASIC, 5) << "the cost of an option whose type is missing";
    EXPECT_EQ(static_cast<int>(TICKET_COST::DELUXE), 4);
}

TEST_F(Constants, MaxGameSpeedFollowsSkipMode) {
    EXPECT_EQ(Define::MAX_GAME_SPEED(), 10.0f);
    GameSetting::Instance().SKIP_MODE = true;
    EXPECT_EQ(Define::MAX_GAME_SPEED(), 50.0f);
    orin::World other;
    EXPECT_EQ(Define::MAX_GAME_SPEED(), 10.0f) << "each world holds its own settings asset";
}

TEST_F(Constants, DefaultGameSpeedIsChangeablePerWorld) {
    EXPECT_FLOAT_EQ(Define::DEFAULT_GAME_SPEED(), 0.6f);
    Define::DEFAULT_GAME_SPEED() = 1.2f;
    EXPECT_FLOAT_EQ(Define::DEFAULT_GAME_SPEED(), 1.2f);
    {
        orin::World other;
        EXPECT_FLOAT_EQ(Define::DEFAULT_GAME_SPEED(), 0.6f);
    }
    world.MakeCurrent();
    EXPECT_FLOAT_EQ(Define::DEFAULT_GAME_SPEED(), 1.2f);
    EXPECT_EQ(Define::RewardedAdRewardAmount(), 40);
}

TEST_F(Constants, AchievementIniIsTheSmallestAchievementId) {
    EXPECT_EQ(Define::ACHIEVEMENT_INI(), 2000) << "empty table";
    LoadCsv(TableKind::Achievement,
            "num,imageCode,informationCode,exclusiveThumbnail,discriptionCode,HintCode\n"
            "2105,0,0,0,0,0\n2100,0,0,0,0,0\n2101,0,0,0,0,0\n");
    EXPECT_EQ(Define::ACHIEVEMENT_INI(), 2100);
}

const char* kSettingHeader = "num,key,intValue,floatValue,stringValue\n";

TEST_F(Constants, SettingKeysAreTrimmedAndTheFirstRowWins) {
    LoadCsv(TableKind::SettingValue, std::string(kSettingHeader) +
                                         "1, USER_TICKET_DEFAULT_AMOUNT ,25,0,\n"
                                         "2,\tDEFAULT_GAME_SPEED\u3000,0,0.75,\n"
                                         "3,USER_TICKET_DEFAULT_AMOUNT,99,0,\n"
                                         "4,NOTE,7,1.5,\"Hello, player\"\n");
    Setting setting;
    setting.Init();
    EXPECT_EQ(setting.Count(), 3u);
    EXPECT_EQ(setting.ToInt("USER_TICKET_DEFAULT_AMOUNT"), 25);
    EXPECT_FLOAT_EQ(setting.ToFloat("DEFAULT_GAME_SPEED"), 0.75f);
    EXPECT_EQ(setting.ToString("NOTE"), "Hello, player");
    EXPECT_EQ(setting.ToInt("NOTE"), 7);
    EXPECT_FLOAT_EQ(setting.ToFloat("NOTE"), 1.5f);
    EXPECT_EQ(setting.ToInt(" NOTE "), 7) << "a lookup key is trimmed too";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Setting: key \"USER_TICKET_DEFAULT_AMOUNT\" appears again (SettingValue num 3); the first row is kept");
}

TEST_F(Constants, AbsentSettingsAreReportedAndAnswerTheBuiltInValue) {
    Setting setting;
    setting.Init();
    EXPECT_EQ(setting.ToInt("USER_TICKET_DEFAULT_AMOUNT"), 20);
    EXPECT_EQ(setting.ToInt("REWARDED_AD_REWARD_TICKET_AMOUNT"), 40);
    EXPECT_FLOAT_EQ(setting.ToFloat("DEFAULT_GAME_SPEED"), 0.6f);
    EXPECT_EQ(setting.ToInt("UNKNOWN"), 0);
    EXPECT_EQ(setting.ToFloat("UNKNOWN"), 0.0f);
    EXPECT_EQ(setting.ToString("UNKNOWN"), "");
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_EQ(errors[0], "Setting: key \"USER_TICKET_DEFAULT_AMOUNT\" is not in the setting table");
}

TEST_F(Constants, SettingsAreNotHeldPlainInMemory) {
    LoadCsv(TableKind::SettingValue, std::string(kSettingHeader) + "1,REWARDED_AD_REWARD_TICKET_AMOUNT,987654,0,\n");
    Setting setting;
    setting.Init();
    EXPECT_EQ(setting.ToInt("REWARDED_AD_REWARD_TICKET_AMOUNT"), 987654);
    SecuredSettingValue value(*Table::Get().SettingValue.Find(1));
    const int plain = 987654;
    const auto* raw = reinterpret_cast<const unsigned char*>(&value);
    bool found = false;
    for (std::size_t i = 0; i + sizeof plain <= sizeof value; ++i) {
        if (std::memcmp(raw + i, &plain, sizeof plain) == 0) found = true;
    }
    EXPECT_FALSE(found);
    EXPECT_EQ(value.ToKey(), "REWARDED_AD_REWARD_TICKET_AMOUNT");
}

TEST(VersionInfoText, ShortAndFullForms) {
    EXPECT_EQ(VersionInfo::ToStr(), "1.0.21 (92)");
    EXPECT_EQ(VersionInfo::ToFullStr(), "1.0.21 (92) r0");
    EXPECT_EQ(VersionInfo::targetMarket, DeployMarket::GooglePlay);
}

TEST_F(Constants, GameSettingAssetReadsItsSwitches) {
    GameSetting& settings = GameSetting::Instance();
    EXPECT_FALSE(settings.loaded());
    EXPECT_TRUE(settings.LoadFromJson(R"({"SKIP_MODE": true, "Cheat_DebugLog_Mode": true})", "GameSetting.json"));
    EXPECT_TRUE(settings.SKIP_MODE);
    EXPECT_FALSE(settings.ROUTE_ALL_UNLOCK);
    EXPECT_TRUE(settings.Cheat_DebugLog_Mode);
    EXPECT_TRUE(errors.empty());

    EXPECT_FALSE(settings.LoadFromJson(R"({"SKIP_MODE": false, "ROUTE_ALL_UNLOCK": 1, "Extra": true})", "GameSetting.json"));
    EXPECT_TRUE(settings.SKIP_MODE) << "a bad asset changes nothing";
    EXPECT_EQ(errors, (std::vector<std::string>{"GameSetting.json: /Extra: unknown game setting",
                                                "GameSetting.json: /ROUTE_ALL_UNLOCK: expected true or false"}));
    errors.clear();
    EXPECT_FALSE(settings.LoadFromJson("[1,", "GameSetting.json"));
    EXPECT_EQ(errors, (std::vector<std::string>{"GameSetting.json: the game settings are not a JSON object"}));
}

}  // namespace
}  // namespace vela
