// The game's constants that are not plain numbers, the content-defined
// settings, the build settings and the version strings.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/content/table.h"
#include "engine/resources/resources.h"
#include "game/core/define.h"
#include "game/core/game_config.h"
#include "game/core/game_setting.h"
#include "game/core/setting.h"
#include "game/core/version_info.h"
#include "tests/game/content/content_test_support.h"

namespace vela {
namespace {

using testing::LoadCsv;
using Constants = testing::WorldWithErrors;

// Checks values the game looks up by rule: ticket costs, game speeds, content-defined settings,
// version text and the switches of the settings asset. Define and GameSetting answer for the
// current world, so tests that build a second world call MakeCurrent before they look at the first
// one again. Setting is filled by Init from the SettingValue table, which therefore has to be
// loaded beforehand. GameSetting loads its asset on first use, so the resource root and any
// settings file must be in place before the first call to Instance.
TEST(DefineCosts, CostTypesMapToTickets) {
    // Pairs of cost type and tickets. Types 3 and 4 cost the same, and a type outside the known
    // range, such as -1, 5 or 99, costs nothing instead of failing.
    const int expected[][2] = {{0, 0}, {1, 5}, {2, 10}, {3, 20}, {4, 20}, {5, 0}, {-1, 0}, {99, 0}};
    for (const auto& [type, tickets] : expected) EXPECT_EQ(Define::GetCostByType(type), tickets) << type;
    EXPECT_EQ(Define::TICKET_COST_BASIC, 5) << "the cost of an option whose type is missing";
    EXPECT_EQ(static_cast<int>(TICKET_COST::DELUXE), 4);
}

TEST_F(Constants, MaxGameSpeedFollowsSkipMode) {
    EXPECT_EQ(Define::MAX_GAME_SPEED(), 10.0f);
    // The limit is worked out at call time from this switch, so the change from 10 to 50 needs no
    // reload.
    GameSetting::Instance().SKIP_MODE = true;
    EXPECT_EQ(Define::MAX_GAME_SPEED(), 50.0f);
    orin::World other;
    EXPECT_EQ(Define::MAX_GAME_SPEED(), 10.0f) << "each world holds its own settings asset";
}

TEST_F(Constants, DefaultGameSpeedIsChangeablePerWorld) {
    EXPECT_FLOAT_EQ(Define::DEFAULT_GAME_SPEED(), 0.6f);
    // The function returns a reference to a value stored with the current world, which is why it
    // can stand on the left of an assignment.
    Define::DEFAULT_GAME_SPEED() = 1.2f;
    EXPECT_FLOAT_EQ(Define::DEFAULT_GAME_SPEED(), 1.2f);
    {
        orin::World other;
        EXPECT_FLOAT_EQ(Define::DEFAULT_GAME_SPEED(), 0.6f);
    }
    // The inner world was made current when it was built; selecting the first again shows that its
    // 1.2 was kept.
    world.MakeCurrent();
    EXPECT_FLOAT_EQ(Define::DEFAULT_GAME_SPEED(), 1.2f);
    EXPECT_EQ(Define::RewardedAdRewardAmount(), 40);
}

TEST_F(Constants, AchievementIniIsTheSmallestAchievementId) {
    EXPECT_EQ(Define::ACHIEVEMENT_INI(), 2000) << "empty table";
    // The smallest id stands in the middle row, so taking the first or the last record would give
    // 2105 or 2101 and not 2100.
    LoadCsv(TableKind::Achievement,
            "num,imageCode,informationCode,exclusiveThumbnail,discriptionCode,HintCode\n"
            "2105,0,0,0,0,0\n2100,0,0,0,0,0\n2101,0,0,0,0,0\n");
    EXPECT_EQ(Define::ACHIEVEMENT_INI(), 2100);
}

// Callers wrap this in std::string before adding rows, because two character pointers cannot be
// joined with +.
const char* kSettingHeader = "num,key,intValue,floatValue,stringValue\n";

TEST_F(Constants, SettingKeysAreTrimmedAndTheFirstRowWins) {
    // Four rows give three keys. Row 1 has spaces around its key, row 2 a tab before and a
    // full-width space (U+3000) after, so trimming has to know more than ASCII blanks. Row 3
    // equals row 1 only once both are trimmed, and row 4 quotes its text because it contains a
    // comma.
    LoadCsv(TableKind::SettingValue, std::string(kSettingHeader) +
                                         "1, USER_TICKET_DEFAULT_AMOUNT ,25,0,\n"
                                         "2,\tDEFAULT_GAME_SPEED\u3000,0,0.75,\n"
                                         "3,USER_TICKET_DEFAULT_AMOUNT,99,0,\n"
                                         "4,NOTE,7,1.5,\"Hello, player\"\n");
    Setting setting;
    // Reads the rows into the setting's own lookup, so the table must be loaded first; the
    // repeated key is also found and reported during this test's single pass.
    setting.Init();
    EXPECT_EQ(setting.Count(), 3u);
    EXPECT_EQ(setting.ToInt("USER_TICKET_DEFAULT_AMOUNT"), 25);
    EXPECT_FLOAT_EQ(setting.ToFloat("DEFAULT_GAME_SPEED"), 0.75f);
    EXPECT_EQ(setting.ToString("NOTE"), "Hello, player");
    // One row carries an integer, a float and a text side by side, and the caller picks one by the
    // method used, so no conversion between them takes place: 7, 1.5 and the text are all stored.
    EXPECT_EQ(setting.ToInt("NOTE"), 7);
    EXPECT_FLOAT_EQ(setting.ToFloat("NOTE"), 1.5f);
    EXPECT_EQ(setting.ToInt(" NOTE "), 7) << "a lookup key is trimmed too";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Setting: key \"USER_TICKET_DEFAULT_AMOUNT\" appears again (SettingValue num 3); the first row is kept");
}

TEST_F(Constants, AbsentSettingsAreReportedAndAnswerTheBuiltInValue) {
    Setting setting;
    // The table is empty here, so every lookup below misses. Known keys fall back to a built-in
    // value, unknown ones to 0 or an empty string.
    setting.Init();
    EXPECT_EQ(setting.ToInt("USER_TICKET_DEFAULT_AMOUNT"), 20);
    EXPECT_EQ(setting.ToInt("REWARDED_AD_REWARD_TICKET_AMOUNT"), 40);
    EXPECT_FLOAT_EQ(setting.ToFloat("DEFAULT_GAME_SPEED"), 0.6f);
    EXPECT_EQ(setting.ToInt("UNKNOWN"), 0);
    EXPECT_EQ(setting.ToFloat("UNKNOWN"), 0.0f);
    EXPECT_EQ(setting.ToString("UNKNOWN"), "");
    // Six lookups, six reports: the three reads of UNKNOWN are reported separately, so a missing
    // key that is read every frame would report every frame.
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_EQ(errors[0], "Setting: key \"USER_TICKET_DEFAULT_AMOUNT\" is not in the setting table");
}

TEST_F(Constants, SettingsAreNotHeldPlainInMemory) {
    LoadCsv(TableKind::SettingValue, std::string(kSettingHeader) + "1,REWARDED_AD_REWARD_TICKET_AMOUNT,987654,0,\n");
    Setting setting;
    setting.Init();
    EXPECT_EQ(setting.ToInt("REWARDED_AD_REWARD_TICKET_AMOUNT"), 987654);
    // Built directly from the table record so that the object's own bytes can be searched; Setting
    // does not expose its entries here.
    SecuredSettingValue value(*Table::Get().SettingValue.Find(1));
    const int plain = 987654;
    const auto* raw = reinterpret_cast<const unsigned char*>(&value);
    bool found = false;
    // Compares at every byte offset, not just at aligned ones, and stops while four bytes still
    // fit, so the scan stays inside the object. Memory the object might point to is not covered.
    for (std::size_t i = 0; i + sizeof plain <= sizeof value; ++i) {
        if (std::memcmp(raw + i, &plain, sizeof plain) == 0) found = true;
    }
    EXPECT_FALSE(found);
    EXPECT_EQ(value.ToKey(), "REWARDED_AD_REWARD_TICKET_AMOUNT");
}

TEST(VersionInfoText, ShortAndFullForms) {
    // These literals repeat the build's version values and must be changed together with them; the
    // full form is the short one with the revision added.
    EXPECT_EQ(VersionInfo::ToStr(), "1.0.21 (92)");
    EXPECT_EQ(VersionInfo::ToFullStr(), "1.0.21 (92) r0");
    EXPECT_EQ(VersionInfo::targetMarket, DeployMarket::GooglePlay);
}

TEST_F(Constants, GameSettingAssetReadsItsSwitches) {
    GameSetting& settings = GameSetting::Instance();
    EXPECT_FALSE(settings.loaded());
    // ROUTE_ALL_UNLOCK is left out of the text, which is allowed: a missing switch keeps its value
    // and is not reported.
    EXPECT_TRUE(settings.LoadFromJson(R"({"SKIP_MODE": true, "Cheat_DebugLog_Mode": true})", "GameSetting.json"));
    EXPECT_TRUE(settings.SKIP_MODE);
    EXPECT_FALSE(settings.ROUTE_ALL_UNLOCK);
    EXPECT_TRUE(settings.Cheat_DebugLog_Mode);
    EXPECT_TRUE(errors.empty());

    // Loading is all or nothing. SKIP_MODE is well formed here, yet it stays true because the
    // other two keys are wrong. A number does not pass for a boolean, and both problems are
    // reported in one go, Extra first although it stands last in the text.
    EXPECT_FALSE(settings.LoadFromJson(R"({"SKIP_MODE": false, "ROUTE_ALL_UNLOCK": 1, "Extra": true})", "GameSetting.json"));
    EXPECT_TRUE(settings.SKIP_MODE) << "a bad asset changes nothing";
    EXPECT_EQ(errors, (std::vector<std::string>{"GameSetting.json: /Extra: unknown game setting",
                                                "GameSetting.json: /ROUTE_ALL_UNLOCK: expected true or false"}));
    // Emptied so that the next comparison sees just the reports of the last load.
    errors.clear();
    EXPECT_FALSE(settings.LoadFromJson("[1,", "GameSetting.json"));
    EXPECT_EQ(errors, (std::vector<std::string>{"GameSetting.json: the game settings are not a JSON object"}));
}

class GameSettingAsset : public Constants {
protected:
    GameSettingAsset() {
        // The process id and the test name keep runs that happen side by side out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() /
              ("vela_game_setting_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an aborted run that had the same process id, so that no old asset is
        // picked up.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "dev" / "GameSettingData");
    }
    ~GameSettingAsset() override { std::filesystem::remove_all(dir); }
    void Write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before a test goes on to load it.
        std::ofstream(file, std::ios::binary) << text;
    }
    std::filesystem::path dir;
};

TEST_F(GameSettingAsset, TheShippedAssetIsLoadedOnFirstUseWithEverySwitchOff) {
    // Must come before Instance, which reads the asset from this root the first time it is called.
    orin::Resources::Of(world).SetRoot(std::string(VELA_SOURCE_DIR) + "/assets/resources");
    const GameSetting& settings = GameSetting::Instance();
    EXPECT_TRUE(settings.loaded()) << "the game ships the asset and reads it";
    EXPECT_FALSE(settings.SKIP_MODE);
    EXPECT_FALSE(settings.ROUTE_ALL_UNLOCK);
    EXPECT_FALSE(settings.Cheat_DebugLog_Mode);
    EXPECT_EQ(Define::MAX_GAME_SPEED(), 10.0f);
    // The message part is evaluated only when the check fails, and then errors has an entry, so
    // front() is never called on an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(GameSettingAsset, ADevelopersResourcesOrSettingsFileTurnTheDebugLogOn) {
    Write(dir / "dev" / "GameSettingData" / "GameSetting.json", R"({"Cheat_DebugLog_Mode": true})");
    Write(dir / "switches.json", R"({"Cheat_DebugLog_Mode": true, "SKIP_MODE": false})");
    Write(dir / "bad" / "GameSettingData" / "GameSetting.json", R"({"Cheat_DebugLog_Mode": "yes"})");
    std::filesystem::create_directories(dir / "bare");
    struct Case {
        const char* what;
        std::string resources;
        std::string config;  // the settings file's text, "" for none
        bool loaded;
        bool debugLog;
        bool reported;
    };
    // The shipped asset has its switches off, so a debug log that is on in a case using this
    // folder must come from the file the settings name.
    const std::string shipped = std::string(VELA_SOURCE_DIR) + "/assets/resources";
    // A file named in the settings replaces the resource asset altogether: when it is missing, the
    // shipped asset is not used as a fallback and the failure is reported. A resource folder that
    // merely lacks the asset is quiet and leaves the defaults.
    const Case cases[] = {
        {"a developer's resource folder", (dir / "dev").string(), "", true, true, false},
        {"the settings file names a file", shipped, R"({"gameSettingFile": "switches.json"})", true, true, false},
        {"the named file wins over the resources", (dir / "bare").string(), R"({"gameSettingFile": "switches.json"})",
         true, true, false},
        {"a named file that is not there", shipped, R"({"gameSettingFile": "missing.json"})", false, false, true},
        {"a resource folder without the asset", (dir / "bare").string(), "", false, false, false},
        {"a bad asset", (dir / "bad").string(), "", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orin::World w;
        std::vector<std::string> reports;
        w.MakeCurrent();
        w.SetErrorSink([&reports](std::string_view m) { reports.emplace_back(m); });
        orin::Resources::Of(w).SetRoot(c.resources);
        // Parsed with dir as its folder, so the relative name switches.json is found there. It has
        // to be set before Instance, which looks at it when loading.
        if (!c.config.empty()) GameConfig::Get() = GameConfig::Parse(c.config, dir);
        const GameSetting& settings = GameSetting::Instance();
        EXPECT_EQ(settings.loaded(), c.loaded);
        EXPECT_EQ(settings.Cheat_DebugLog_Mode, c.debugLog);
        EXPECT_FALSE(settings.SKIP_MODE);
        EXPECT_FALSE(settings.ROUTE_ALL_UNLOCK);
        // Guarded, because this check can also fail when a report was expected and none came, and
        // front() would then have nothing to return.
        EXPECT_EQ(!reports.empty(), c.reported) << (reports.empty() ? "" : reports.front());
        // Loaded once: a change of the file later changes nothing.
        GameSetting::Instance();
        EXPECT_EQ(GameSetting::Instance().Cheat_DebugLog_Mode, c.debugLog);
    }
    // The loop's worlds are gone by now, so the fixture's own world is made current before
    // teardown.
    world.MakeCurrent();
}

}  // namespace
}  // namespace vela
