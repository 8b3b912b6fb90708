// The options and play flags: defaults of a fresh install, the one-time move
// from the old files into the preference store, the language picked from the
// device, the chat speed as a divisor, the review state and the notice day.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/platform/platform.h"
#include "game/progress/opiton_setting_with_playing.h"
#include "game/progress/option_setting.h"
#include "progress_test_support.h"

namespace vela::testing {
namespace {

using GameReview = DataManager::GameReview;

// The fixture adds a locale the test chooses and the two option set-ups to the progress world.
// Tests end one process and begin the next with RestartWithOptions, which drops everything in
// memory, so whatever they read afterwards must come from the folder's files, the content tables
// or the given locale.
class OptionsTest : public ProgressTest {
protected:
    // The device's locale variables for the current world.
    void SetLocale(std::map<std::string, std::string> vars) {
        // The map is a member because the lookup below returns pointers into its strings; a local
        // map would leave them dangling. Each call replaces the whole map, so variables from an
        // earlier locale do not linger.
        m_env = std::move(vars);
        orin::platform::Platform::Current().SetEnvironment([this](const char* name) -> const char* {
            auto it = m_env.find(name);
            // An absent name answers nullptr, as getenv does for an unset variable, so an empty
            // map means a device that names no locale at all.
            return it == m_env.end() ? nullptr : it->second.c_str();
        });
    }

    // The boot's calls that touch the options, in its order.
    void BootWithOptions(std::map<std::string, std::string> locale = {{"LANG", "en_US.UTF-8"}}) {
        // The locale must be in place before Boot, because Boot's first call, InitLanguageSetting,
        // asks the device when no language is stored.
        SetLocale(std::move(locale));
        Boot();
        // The option stores are set up only after Boot has settled the language and loaded the
        // save. Tests that need the state before the conversion call Start or Boot alone instead.
        OptionSetting::Get().Init();
        OpitonSettingWithPlaying::Get().Init();
    }

    void RestartWithOptions(std::map<std::string, std::string> locale = {{"LANG", "en_US.UTF-8"}}) {
        // The default locale is English, so a test that expects another language after a restart
        // shows that it came from storage and not from the device.
        Start();
        BootWithOptions(std::move(locale));
    }

private:
    std::map<std::string, std::string> m_env;
};

TEST_F(OptionsTest, AFreshInstallReadsTheDefaults) {
    // 1.5 differs from the built-in 0.6, so the speed check below can pass only if the table row
    // was used. The row's integer column is 0 and the value is taken from the float column.
    LoadSettings({{"DEFAULT_GAME_SPEED", 0, 1.5f}});
    SetLocale({});
    // Reading the language does not ask the device by itself; it stays NONE until
    // InitLanguageSetting runs inside Boot.
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::NONE) << "before the device is asked";
    BootWithOptions({});
    EXPECT_EQ(DataManager::BackgroundMusicVolume(), 0.5f);
    EXPECT_EQ(DataManager::EffectSoundVolume(), 0.5f);
    EXPECT_EQ(DataManager::ChatAppearingSpeed(), 1.5f);
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::ENG) << "a locale naming no language";
    EXPECT_EQ(DataManager::GetGameReviewCheck(), GameReview::None);
    EXPECT_EQ(DataManager::ClearCount(), 0);
    EXPECT_FALSE(DataManager::DidEndCreditDisplayed());
    // Both stores count as converted even though there were no old files to move, so a fresh
    // install does not look for them again.
    EXPECT_TRUE(OptionSetting::Get().converted());
    EXPECT_TRUE(OpitonSettingWithPlaying::Get().converted());
}

TEST_F(OptionsTest, TheOptionSetUpsInOneBatchWriteThePreferencesOnceAtItsEnd) {
    SetLocale({{"LANG", "de_DE.UTF-8"}});
    Boot();
    // Compares the bytes on disk, since asking the preference store would not show whether a value
    // had been written yet. A missing file reads as an empty string, so the comparison also works
    // before the first write.
    const auto prefsFile = [this] {
        std::ifstream in(Path("SecurePrefs.bytes"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken after Boot, so that anything Boot itself wrote is not mistaken for a write of the
    // set-ups.
    const std::string before = prefsFile();
    {
        PrefsCommitBatch oneWrite;
        OptionSetting::Get().Init();
        EXPECT_EQ(prefsFile(), before) << "the first set-up's values wait for the batch";
        {
            // Batches nest: only the end of the outermost one writes. If the inner end wrote, the
            // set-ups would reach the file in separate steps.
            PrefsCommitBatch inner;
            OpitonSettingWithPlaying::Get().Init();
        }
        EXPECT_EQ(prefsFile(), before) << "an inner batch's end is not the outer one's";
    }
    EXPECT_NE(prefsFile(), before);

    // A new process finds both set-ups' values kept.
    Start();
    EXPECT_TRUE(OptionSetting::Get().converted());
    EXPECT_TRUE(OpitonSettingWithPlaying::Get().converted());
    // Only Start has run, without InitLanguageSetting, so the device is not asked here and GER can
    // only be the value kept by the first process.
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::GER);
}

TEST_F(OptionsTest, OpeningTheStorageAgainInsideABatchKeepsWhatWasHeld) {
    BootWithOptions();
    {
        PrefsCommitBatch oneWrite;
        DataManager::ClearCount(7);
        // Inside an open batch this commit is held back, so the 7 is still waiting when the
        // storage is opened again on the next call.
        ProgressStorage::Get().CommitPrefs();
        // Another folder is opened, as the test chapter does: the held
        // values reach the files they belong to first.
        DataManager::InitDefaultSaveFileSetting({folder.path(), kTestSalt, nullptr});
    }
    // The new world has nothing in memory, so the 7 read below must have reached the file.
    Start();
    EXPECT_EQ(DataManager::ClearCount(), 7);
}

TEST_F(OptionsTest, WithoutASettingTableTheSpeedIsTheBuiltInDefault) {
    // No setting rows are loaded in this test, so there is no DEFAULT_GAME_SPEED to read.
    BootWithOptions();
    EXPECT_FLOAT_EQ(DataManager::ChatAppearingSpeed(), 0.6f);
}

TEST_F(OptionsTest, OptionsSurviveARestartOnceASavePointCommitsThem) {
    BootWithOptions();
    // Each value set here differs from what a fresh install reads, such as 0.25 against 0.5 or THA
    // against ENG, so a lost value cannot pass by matching its default.
    DataManager::BackgroundMusicVolume(0.25f);
    DataManager::EffectSoundVolume(0.75f);
    DataManager::ChatAppearingSpeed(3.0f);
    DataManager::LanguageSetting(Languages::THA);
    DataManager::ClearCount(4);
    DataManager::DidEndCreditDisplayed(true);
    DataManager::SetGameReviewCheck(GameReview::More);
    // The save point has to come before the restart: it is what commits the options set above.
    DataManager::SaveGameDataToAutoSavedGameData();
    RestartWithOptions();
    EXPECT_EQ(DataManager::BackgroundMusicVolume(), 0.25f);
    EXPECT_EQ(DataManager::EffectSoundVolume(), 0.75f);
    EXPECT_EQ(DataManager::ChatAppearingSpeed(), 3.0f);
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::THA);
    EXPECT_EQ(DataManager::ClearCount(), 4);
    EXPECT_TRUE(DataManager::DidEndCreditDisplayed());
    EXPECT_EQ(DataManager::GetGameReviewCheck(), GameReview::More);
}

TEST_F(OptionsTest, AnUpgradedInstallKeepsItsOldSettingsAndThenReadsThePreferences) {
    const std::string_view old = OptionSetting::SETTING_FILE;
    // The old files are written directly, before any boot in this folder, so the next start finds
    // an install that has not been converted. The effect volume is left out on purpose: a missing
    // key must give its default of 0.5 without spoiling the keys beside it.
    ASSERT_TRUE(saves().SetFloat(old, "BackgroundVolume", 0.2f).ok());
    ASSERT_TRUE(saves().SetFloat(old, "TextAppearingSpeed", 2.5f).ok());
    ASSERT_TRUE(saves().SetInt(old, "Language", static_cast<int>(Languages::JPN)).ok());
    ASSERT_TRUE(saves().SetInt(DataManager::PLAYER_DATA, "ClearCount", 3).ok());
    ASSERT_TRUE(saves().SetBool(DataManager::PLAYER_DATA, "EndCreditDisplayedFactor", true).ok());
    // The stored 9 must come out of the conversion as Done.
    ASSERT_TRUE(saves().SetInt(DataManager::PLAYER_DATA, "GameReviewCheck", 9).ok());
    RestartWithOptions({{"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(DataManager::BackgroundMusicVolume(), 0.2f);
    EXPECT_EQ(DataManager::EffectSoundVolume(), 0.5f);
    EXPECT_EQ(DataManager::ChatAppearingSpeed(), 2.5f);
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::JPN) << "the stored language wins over the device's";
    EXPECT_EQ(DataManager::ClearCount(), 3);
    EXPECT_TRUE(DataManager::DidEndCreditDisplayed());
    EXPECT_EQ(DataManager::GetGameReviewCheck(), GameReview::Done);

    // From now on the old files are not read.
    ASSERT_TRUE(saves().SetFloat(old, "BackgroundVolume", 0.9f).ok());
    ASSERT_TRUE(saves().SetInt(old, "Language", static_cast<int>(Languages::KOR)).ok());
    ASSERT_TRUE(saves().SetInt(DataManager::PLAYER_DATA, "ClearCount", 7).ok());
    // No save point ran since the conversion, so it must have committed its own values. Had it
    // not, this start would convert again and read 0.9, KOR and 7 from the changed files.
    RestartWithOptions();
    EXPECT_EQ(DataManager::BackgroundMusicVolume(), 0.2f);
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::JPN);
    EXPECT_EQ(DataManager::ClearCount(), 3);
}

TEST_F(OptionsTest, ReadingOptionsComeUnderKeysOfTheirOwnAndReachTheRunningGameAtStart) {
    // Preferences written before the reading options existed.
    BootWithOptions();
    DataManager::BackgroundMusicVolume(0.25f);
    DataManager::ChatAppearingSpeed(3.0f);
    DataManager::SaveGameDataToAutoSavedGameData();
    RestartWithOptions();
    OptionSetting& options = OptionSetting::Get();
    // With no key stored, each reading option falls back to its plain value, and the running game
    // is given the same one.
    EXPECT_EQ(options.TextSizeSetting(), TextSize::Normal);
    EXPECT_FALSE(options.HighContrast());
    EXPECT_FALSE(options.ReducedMotion());
    EXPECT_EQ(Accessibility::Get().textSize(), TextSize::Normal);

    options.TextSizeSetting(TextSize::Larger);
    options.HighContrast(true);
    options.ReducedMotion(true);
    EXPECT_EQ(Accessibility::Get().textSize(), TextSize::Larger) << "applied at once";
    EXPECT_TRUE(Accessibility::Get().highContrast());
    EXPECT_TRUE(Accessibility::Get().reducedMotion());
    DataManager::SaveGameDataToAutoSavedGameData();

    RestartWithOptions();
    EXPECT_EQ(Accessibility::Get().textSize(), TextSize::Larger) << "the start hands the stored options over";
    EXPECT_TRUE(Accessibility::Get().highContrast());
    EXPECT_TRUE(Accessibility::Get().reducedMotion());
    EXPECT_EQ(DataManager::BackgroundMusicVolume(), 0.25f) << "the old keys keep their values";
    EXPECT_EQ(DataManager::ChatAppearingSpeed(), 3.0f);
    EXPECT_TRUE(ProgressStorage::Get().prefs().HasKey(OptionSetting::TextSizeKey));
    // Checks the raw number in the preferences, since the getters alone would not show under which
    // key the size is kept.
    EXPECT_EQ(ProgressStorage::Get().prefs().GetInt(OptionSetting::TextSizeKey), static_cast<int>(TextSize::Larger));

    // A size the game does not have reads as the normal one.
    ProgressStorage::Get().prefs().SetInt(OptionSetting::TextSizeKey, 9);
    // The 9 went into the preferences past the setter, so the getter itself has to check the range
    // on reading.
    EXPECT_EQ(OptionSetting::Get().TextSizeSetting(), TextSize::Normal);
}

TEST_F(OptionsTest, AnOldSettingsFileWithoutALanguageDoesNotHideTheDevicesLanguage) {
    // The old file exists but has no Language key. That must count as unset, not as a language, or
    // the device would not be asked.
    ASSERT_TRUE(saves().SetFloat(OptionSetting::SETTING_FILE, "BackgroundVolume", 0.3f).ok());
    Start();
    SetLocale({{"LANG", "fr_FR.UTF-8"}});
    // Only the language step of the boot runs; OptionSetting has not been set up, so nothing is
    // converted yet.
    DataManager::InitLanguageSetting();
    // The chapter tables are read in this language before the options are
    // converted.
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::FRE);
}

TEST_F(OptionsTest, DeviceLanguagesMapToTheGamesLanguages) {
    struct Case {
        const char* code;
        Languages expected;
    };
    // Only the language part decides: region and script are ignored, either separator works, and
    // so does upper case. "in" is the older code for Indonesian beside "id". Languages with no
    // entry of their own, and an empty code, give English.
    const Case cases[] = {
        {"ko_KR", Languages::KOR}, {"ja_JP", Languages::JPN}, {"zh_CN", Languages::CNT},
        {"zh_TW", Languages::CNT}, {"zh-Hans", Languages::CNT}, {"zh_HK", Languages::CNT},
        {"de_AT", Languages::GER}, {"fr_CA", Languages::FRE}, {"ru_RU", Languages::RUS},
        {"id_ID", Languages::IDN}, {"in_ID", Languages::IDN}, {"th_TH", Languages::THA},
        {"vi_VN", Languages::VNM}, {"es_ES", Languages::ENG}, {"pt_BR", Languages::ENG},
        {"tr_TR", Languages::ENG}, {"en_GB", Languages::ENG}, {"", Languages::ENG},
        {"KO", Languages::KOR},    {"zh", Languages::CNT},
    };
    for (const Case& c : cases) EXPECT_EQ(DataManager::LanguageFromDeviceLanguage(c.code), c.expected) << c.code;
}

TEST_F(OptionsTest, TheFirstStartTakesTheDeviceLanguageAndKeepsIt) {
    struct Case {
        std::map<std::string, std::string> locale;
        Languages expected;
    };
    // The third case shows LC_ALL winning over LANG; the fourth shows LC_MESSAGES used when LANG
    // is unset, and a value without an encoding suffix.
    const Case cases[] = {
        {{{"LANG", "es_ES.UTF-8"}}, Languages::ENG},
        {{{"LANG", "zh_CN.UTF-8"}}, Languages::CNT},
        {{{"LC_ALL", "ko_KR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Languages::KOR},
        {{{"LC_MESSAGES", "vi_VN"}}, Languages::VNM},
    };
    for (const Case& c : cases) {
        // Each case needs an empty folder. Otherwise the ENG stored by the first case would still
        // answer in the second, where CNT is expected.
        std::filesystem::remove_all(folder.path());
        RestartWithOptions(c.locale);
        EXPECT_EQ(DataManager::LanguageSetting(), c.expected) << c.locale.begin()->second;
        DataManager::SaveGameDataToAutoSavedGameData();
        // No case expects Russian, so asking the device a second time would fail every one of
        // them.
        RestartWithOptions({{"LANG", "ru_RU.UTF-8"}});
        EXPECT_EQ(DataManager::LanguageSetting(), c.expected) << "asked only while unset";
    }
    SetLocale({{"LANG", "th_TH.UTF-8"}});
    // This call asks the device even though a language is stored: VNM from the last case is
    // replaced by THA.
    EXPECT_EQ(DataManager::GetSystemLanguageSetting(), static_cast<int>(Languages::THA));
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::THA) << "asking stores the answer";
}

TEST_F(OptionsTest, AChatSpeedOfZeroOrBelowReadsAsTheDefault) {
    LoadSettings({{"DEFAULT_GAME_SPEED", 0, 0.8f}});
    // NaN is listed because it fails every comparison, so a check for "zero or below" alone would
    // let it through. 4.0 is the control: a usable stored speed must come back unchanged.
    for (float stored : {0.0f, -2.0f, std::nanf(""), 4.0f}) {
        // Written under the raw key to get past the setter, and committed before Start, which
        // would otherwise discard it with the old world.
        ProgressStorage::Get().prefs().SetFloat(OptionSetting::TextAppearingSpeedKey, stored);
        ProgressStorage::Get().CommitPrefs();
        Start();
        // The setting rows live in the world's tables and went with the old one. Without loading
        // them again the fallback would be 0.6, not 0.8.
        LoadSettings({{"DEFAULT_GAME_SPEED", 0, 0.8f}});
        BootWithOptions();
        EXPECT_EQ(DataManager::ChatAppearingSpeed(), stored == 4.0f ? 4.0f : 0.8f) << stored;
    }
    // The stored speed is 4.0 after the last round, so reading 0.8 shows that a 0 falls back to
    // the default and does not leave the previous speed in place.
    DataManager::ChatAppearingSpeed(0.0f);
    EXPECT_EQ(DataManager::ChatAppearingSpeed(), 0.8f) << "set to 0 in play";
}

TEST_F(OptionsTest, TheReviewStateReadsMinusOneAsNoneAndAnUnreadableOldFileAsDone) {
    BootWithOptions();
    // Puts in the raw -1 directly, then checks below that a state set over it is read normally.
    ProgressStorage::Get().prefs().SetInt(OpitonSettingWithPlaying::GameReviewCheckKey, -1);
    EXPECT_EQ(DataManager::GetGameReviewCheck(), GameReview::None);
    DataManager::SetGameReviewCheck(GameReview::Done);
    EXPECT_EQ(DataManager::GetGameReviewCheck(), GameReview::Done);

    // Before the conversion, an old file that cannot be parsed.
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directories(folder.path());
    WriteAll(Path(DataManager::PLAYER_DATA), {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'});
    Start();
    // Boot is left out on purpose: the set-up has not run, so the review state is still looked up
    // in the old file, which cannot be parsed. In this state the notice also reads as closed.
    EXPECT_FALSE(OpitonSettingWithPlaying::Get().converted());
    EXPECT_EQ(DataManager::GetGameReviewCheck(), GameReview::Done);
    EXPECT_TRUE(DataManager::GetNoticeForceCloseCheckDAY());
}

TEST_F(OptionsTest, TheNoticeStaysClosedOnTheFirstDayAndOnTheDayItWasClosed) {
    BootWithOptions();
    int today = 15;
    // The day is captured by reference, so assigning to `today` moves the calendar without
    // installing the source again.
    OpitonSettingWithPlaying::Get().SetTodaySource([&] { return today; });
    EXPECT_TRUE(DataManager::GetNoticeForceCloseCheckDAY()) << "the very first check";
    // The first check stores the day before, 15 - 1 = 14. It answers closed this once, and since
    // 14 is not 15 the next check on the same day answers open.
    EXPECT_EQ(ProgressStorage::Get().prefs().GetInt(OpitonSettingWithPlaying::NoticeForceCloseCheckDAYKey), 14);
    EXPECT_FALSE(DataManager::GetNoticeForceCloseCheckDAY()) << "the second entry shows the notice";
    // Closing the notice stores today's 15, so it stays closed however often it is checked that
    // day, and opens again on the 16th.
    DataManager::SetNoticeForceCloseCheckDAY();
    EXPECT_TRUE(DataManager::GetNoticeForceCloseCheckDAY());
    EXPECT_TRUE(DataManager::GetNoticeForceCloseCheckDAY());
    today = 16;
    EXPECT_FALSE(DataManager::GetNoticeForceCloseCheckDAY());
    today = 15;
    EXPECT_TRUE(DataManager::GetNoticeForceCloseCheckDAY()) << "only the day of the month is compared";

    // Without the key the next check is a very first one again, this time on the 1st, where the
    // day before is stored as 0 and does not wrap to the end of the previous month.
    ProgressStorage::Get().prefs().DeleteKey(OpitonSettingWithPlaying::NoticeForceCloseCheckDAYKey);
    today = 1;
    EXPECT_TRUE(DataManager::GetNoticeForceCloseCheckDAY());
    EXPECT_FALSE(DataManager::GetNoticeForceCloseCheckDAY()) << "day 0 never comes";
}

TEST_F(OptionsTest, StoresReadTheStorageTheyAreAskedUnder) {
    BootWithOptions();
    DataManager::BackgroundMusicVolume(0.2f);
    DataManager::ClearCount(6);
    DataManager::SaveGameDataToAutoSavedGameData();
    // This read comes before the switch so that the store has a value to cache; a cache not tied
    // to its storage would still answer 0.2 below.
    EXPECT_EQ(DataManager::BackgroundMusicVolume(), 0.2f);
    // The core system makes both stores before the boot opens the storage.
    ScratchFolder other;
    // The world is not restarted: the same store objects carry on and only the storage under them
    // changes. The new folder is empty, so nothing in it is converted and the defaults apply.
    DataManager::InitDefaultSaveFileSetting({other.path(), kTestSalt, nullptr});
    EXPECT_FALSE(OptionSetting::Get().converted());
    EXPECT_FALSE(OpitonSettingWithPlaying::Get().converted());
    EXPECT_EQ(DataManager::BackgroundMusicVolume(), 0.5f) << "no value cached from the other storage";
    EXPECT_EQ(DataManager::ClearCount(), 0);
    DataManager::InitDefaultSaveFileSetting({folder.path(), kTestSalt, nullptr});
    // Going back must bring the first folder's committed values again, not the defaults just read
    // from the other one.
    EXPECT_EQ(DataManager::BackgroundMusicVolume(), 0.2f);
    EXPECT_EQ(DataManager::ClearCount(), 6);
}

TEST_F(OptionsTest, ReadingAloudIsOffUntilTurnedOnAndKeepsItsOwnKey) {
    // An install from before the option has no key for it: off.
    BootWithOptions();
    EXPECT_FALSE(OptionSetting::Get().SelfVoicing());
    EXPECT_FALSE(ProgressStorage::Get().prefs().HasKey(OptionSetting::SelfVoicingKey)) << "reading stores nothing";

    OptionSetting::Get().SelfVoicing(true);
    // The key is spelled out instead of using the constant, so a change to the constant's text
    // fails here; it would make installs lose their stored choice.
    EXPECT_TRUE(ProgressStorage::Get().prefs().GetBool("SelfVoicing", false));
    DataManager::SaveGameDataToAutoSavedGameData();
    RestartWithOptions();
    EXPECT_TRUE(OptionSetting::Get().SelfVoicing());
    EXPECT_EQ(DataManager::BackgroundMusicVolume(), 0.5f) << "the other options keep their keys and values";

    // Another storage reads its own value, not the one cached.
    ScratchFolder other;
    DataManager::InitDefaultSaveFileSetting({other.path(), kTestSalt, nullptr});
    // The switch is checked in both directions: off in the empty folder, then on again in the
    // first, where the save point had committed it.
    EXPECT_FALSE(OptionSetting::Get().SelfVoicing());
    DataManager::InitDefaultSaveFileSetting({folder.path(), kTestSalt, nullptr});
    EXPECT_TRUE(OptionSetting::Get().SelfVoicing());
    OptionSetting::Get().SelfVoicing(false);
    EXPECT_FALSE(OptionSetting::Get().SelfVoicing());
}

TEST_F(OptionsTest, TheDeviceDateGivesADayOfTheMonth) {
    // No day source is set here, so the answer comes from the device's date and only its range can
    // be checked.
    const int day = OpitonSettingWithPlaying::Get().Today();
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
}

}  // namespace
}  // namespace vela::testing
