// The boot from process start to the tappable title, and the hand-over from
// the title into the first chapter, on the fixture content.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "boot_fixture.h"
#include "engine/resources/resources.h"
#include "engine/ui/text.h"
#include "game/content/table.h"
#include "game/boot/core.h"
#include "game/core/define.h"
#include "game/boot/music_source.h"
#include "game/boot/prefab_manager.h"
#include "game/boot/sand_glass.h"
#include "game/core/setting.h"
#include "game/boot/sprite_atlas.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/opiton_setting_with_playing.h"
#include "game/services/notification_utility.h"
#include "game/services/game_link_notice.h"
#include "game/ui/popup_manager.h"
#include "game/boot/app_configuration.h"

namespace vela::boot_test {
namespace {

using ::testing::ElementsAre;

// Counts exact matches in the boot log, so a test can show that a step ran once or did not run at
// all.
int CountOf(const std::vector<std::string>& steps, std::string_view step) {
    return static_cast<int>(std::count(steps.begin(), steps.end(), step));
}

// How often the backend was asked to play a file whose name holds `part`.
int Plays(const orin::audio::NullAudioBackend& audio, std::string_view part) {
    int n = 0;
    for (const auto& e : audio.events()) {
        // The backend's log holds other kinds of event too, so the kind is checked first; the name
        // is matched by part, which leaves folder and extension open.
        if (e.kind == orin::audio::NullAudioBackend::EventKind::Play && e.file.find(part) != std::string::npos) ++n;
    }
    return n;
}

// The fixture's constructor empties the save folder, so no stored language exists and the default
// locale, ja_JP.UTF-8, has to decide it.
TEST_F(BootTest, FirstStartReachesTappableTitleInDeviceLanguage) {
    ASSERT_TRUE(BootToTitle()) << Errors();
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::JPN);
    EXPECT_EQ(DataManager::Id(), Define::DefaultChatDataID);
    LoadingUIComponent* title = Title();
    EXPECT_EQ(title->continueText->text(), "タップして続ける");
    EXPECT_TRUE(title->continueText->enabled());
    EXPECT_TRUE(title->loadingDescText->enabled());
    EXPECT_TRUE(title->messageBox->activeSelf());
    EXPECT_TRUE(title->loadingIcon->IsPulsing());
    EXPECT_FALSE(title->loadingIcon->IsSpinning());
    EXPECT_FALSE(title->loadingText->gameObject()->activeSelf());
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(BootTest, DeviceLanguagesMapToTheGameLanguage) {
    struct Case {
        const char* locale;
        Languages expected;
    };
    // "C.UTF-8" names no language, and English is expected for it.
    const Case cases[] = {{"ko_KR.UTF-8", Languages::KOR}, {"de_DE.UTF-8", Languages::GER}, {"C.UTF-8", Languages::ENG}};
    for (const Case& c : cases) {
        // Each locale boots in a world and a save folder of its own, so nothing stored by one case
        // can carry over into the next.
        orin::World other;
        other.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        other.MakeCurrent();
        // The setup repeats the steps of LoadScene, which works on the fixture's world and so
        // cannot be used for `other`.
        orin::platform::FolderOptions folders;
        const auto dir = saveDir / c.locale;
        std::filesystem::create_directories(dir);
        folders.saveDir = dir.string();
        folders.dataDir = FixtureData();
        folders.resourcesDir = Resources();
        GameStartup::Configure(other, orin::platform::DataFolders::Resolve(folders));
        const std::string lang = c.locale;
        // The lambda holds its own copy of the string, so the pointer it returns stays valid for
        // as long as the function is installed. It is installed before the main scene is loaded,
        // ahead of the language step.
        orin::platform::Platform::Current().SetEnvironment([lang](const char* name) -> const char* {
            return std::string_view(name) == "LANG" ? lang.c_str() : nullptr;
        });
        orin::audio::SoundLibrary::Install(other, std::make_unique<orin::audio::NullAudioBackend>(), Resources());
        GameStartup::LoadMainScene();
        // The language is settled early in the boot, so a few frames are enough and the title need
        // not be reached.
        for (int i = 0; i < 5; ++i) other.Step(kFrame);
        EXPECT_EQ(DataManager::LanguageSetting(), c.expected) << c.locale;
    }
    // Each `other` made itself current and has been destroyed by now, so the fixture's world is
    // made current again before the teardown.
    world.MakeCurrent();
}

TEST_F(BootTest, StepsRunOnceInTheirOrder) {
    ASSERT_TRUE(BootToTitle()) << Errors();
    // ElementsAre compares the whole log, so a step that is missing, added, repeated or moved
    // fails the test. A new boot step has to be entered here at its place.
    EXPECT_THAT(App()->bootSteps(),
                ElementsAre("Core.Init", "MainCanvas", "DataManager.InitDefaultSaveFileSetting",
                            "DataManager.InitLanguageSetting", "DataManager.InitPlayerData",
                            "NotificationUtility.Initialize", "SoundManager.Init",
                            "AudioControllerLoaded", "Scene.Init", "RootUIComponent.Init", "FontManager.ChangeAllFonts",
                            "DataBaseManager.Init", "PluginManager.Init", "DataBaseManager.CommDBLoad", "CommonTablesLoaded", "Setting.Init",
                            "OptionSetting.Init", "OpitonSettingWithPlaying.Init", "PrefabManager.Load",
                            "DataManager.LoadGameDataFromAutoSavedGameData", "DoInitLoadingUI"));
    // What the steps left behind when the title became tappable.
    EXPECT_GT(Core::System().Setting.Count(), 0u);
    EXPECT_TRUE(Core::System().Setting.Contains("DEFAULT_GAME_SPEED"));
    // An ASSERT, because the lines below go through the pointer.
    ASSERT_NE(PrefabManager::Ins(), nullptr);
    EXPECT_TRUE(PrefabManager::Ins()->IsLoaded());
    EXPECT_EQ(PrefabManager::Ins()->m_ChatCellViewDic.count("ChatCell_NormalDialog_Left"), 1u);
    EXPECT_FALSE(App()->spriteAtlas().isLoaded()) << "the atlases belong to the first entry into the game";
    EXPECT_FALSE(Table::Get().Language.Empty());
    EXPECT_TRUE(Table::Get().ChatData.Empty()) << "the chapter is loaded on the tap";
    NotificationUtility* banner = NotificationUtility::Ins();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->gameObject()->parent()->CompareTag(AppMain::TagSubCanvas)) << "drawn over the game screen";
    EXPECT_NE(world.FindWithTag(AppMain::TagPopUpRoot), nullptr);
    EXPECT_NE(world.FindWithTag(AppMain::TagObjectPool), nullptr);
    // The root UI component is looked up by the canvas tag and has to be the same object that
    // AppMain hands out.
    EXPECT_EQ(world.FindWithTag(AppMain::TagMainCanvas)->GetComponent<RootUIComponent>(), App()->rootUIComponent());
    EXPECT_EQ(DisplaySettings::Get().targetFrameRate, 60);
    EXPECT_EQ(DisplaySettings::Get().orientation, ScreenOrientation::Portrait);
    EXPECT_EQ(DisplaySettings::Get().sleepTimeout, DisplaySettings::kNeverSleep);
}

TEST_F(BootTest, StoredVolumesReachTheCategoriesOnceTheControllerIsLoaded) {
    // LoadScene builds the scene without stepping a frame, so the volumes can be stored before the
    // boot runs. BootToTitle would already have gone past the steps that apply them.
    LoadScene();
    DataManager::BackgroundMusicVolume(0.3f);
    DataManager::EffectSoundVolume(0.7f);
    ASSERT_TRUE(StepUntil([this] { return Title() && Title()->interactable(); }, 10.0)) << Errors();
    auto* library = orin::audio::SoundLibrary::Find();
    ASSERT_NE(library, nullptr);
    // A category without a volume gives an empty optional; -1 turns that into a plain mismatch.
    EXPECT_FLOAT_EQ(library->CategoryVolume(SoundManager::MUSIC_CATEGORY).value_or(-1.0f), 0.3f);
    EXPECT_FLOAT_EQ(library->CategoryVolume(SoundManager::SOUND_CATEGORY).value_or(-1.0f), 0.7f);
    // The title music waited for the controller and plays now.
    ASSERT_TRUE(library->CurrentMusic().has_value());
    EXPECT_EQ(library->CurrentMusic()->id, "bgm_title");
}

TEST_F(BootTest, TapBeforeTheCommonTablesAreLoadedDoesNothing) {
    LoadScene();
    // Three frames are enough for the title to exist but not for it to accept taps; the two
    // asserts below hold the test to that window.
    Frames(3);
    ASSERT_NE(Title(), nullptr);
    ASSERT_FALSE(Title()->interactable());
    TapTitle();
    Frames(10);
    // A second early tap, ten frames on, has to be dropped like the first.
    TapTitle();
    EXPECT_EQ(CountOf(App()->bootSteps(), "NextChapterStart"), 0);
    EXPECT_FALSE(Covered());
    // The early taps are not kept for later either.
    ASSERT_TRUE(StepUntil([this] { return Title()->interactable(); }, 10.0)) << Errors();
    // Two seconds is longer than the cover that comes before a chapter load, so a tap that had
    // been kept would show by now as a covered screen or a logged NextChapterStart.
    Seconds(2.0);
    EXPECT_TRUE(Title()->interactable());
    EXPECT_EQ(CountOf(App()->bootSteps(), "NextChapterStart"), 0);
    EXPECT_FALSE(Covered());
}

TEST_F(BootTest, SecondTapDuringTheFadeOutDoesNothing) {
    ASSERT_TRUE(BootToTitle()) << Errors();
    TapTitle();
    // The title has to stop taking taps within the frame of the first one, well before the screen
    // is covered.
    EXPECT_FALSE(Title()->interactable());
    // Half a second, 30 frames, is about the middle of the fade, where the cover is visible but
    // the load has not begun. The third tap follows at about 0.7 seconds.
    Seconds(0.5);
    ASSERT_TRUE(Covered());
    TapTitle();
    Seconds(0.2);
    TapTitle();
    ASSERT_TRUE(StepUntil([this] { return InGame(); }, 10.0)) << Errors();
    // Another half second gives a wrongly started second hand-over time to reach the log before
    // the steps are counted.
    Seconds(0.5);
    EXPECT_EQ(CountOf(App()->bootSteps(), "NextChapterStart"), 1);
    EXPECT_EQ(CountOf(App()->bootSteps(), "Scene.InitChatUI"), 1);
    // Three taps were made, but the click sound may be played just once: a refused tap is silent
    // too.
    EXPECT_EQ(Plays(*audio, std::string(Define::INTRO_CLICK_EFM)), 1);
}

TEST_F(BootTest, TitleToGame) {
    ASSERT_TRUE(BootToTitle()) << Errors();
    // The library was installed in LoadScene, so it can be fetched before the tap and used right
    // after it.
    auto* library = orin::audio::SoundLibrary::Find();
    TapTitle();
    EXPECT_FALSE(library->CurrentMusic().has_value()) << "the title music fades out on the tap";

    // The screen covers for a second before the atlases and the chapter load.
    Seconds(0.9);
    EXPECT_TRUE(Covered());
    EXPECT_EQ(CountOf(App()->bootSteps(), "NextChapterStart"), 0);
    ASSERT_TRUE(StepUntil([this] { return InGame(); }, 10.0)) << Errors();

    const std::vector<std::string>& steps = App()->bootSteps();
    // The steps before the tap are covered by StepsRunOnceInTheirOrder, so the comparison starts
    // at the first step of the hand-over. No frame runs between finding the position and copying
    // the range, so the log cannot grow under the iterator.
    const auto from = std::find(steps.begin(), steps.end(), "NextChapterStart");
    ASSERT_NE(from, steps.end());
    EXPECT_THAT(std::vector<std::string>(from, steps.end()),
                ElementsAre("NextChapterStart", "SpriteAtlas.Loaded", "DoChapterLoad", "ChapterLoaded",
                            "Scene.InitChatUI", "Scene.EndMoveTitleSceneToGameScene"));
    EXPECT_TRUE(App()->spriteAtlas().isLoaded());
    // Each name in the list has to end up with an atlas of its own; a failed or doubled one would
    // make the sizes differ.
    EXPECT_EQ(App()->spriteAtlas().atlas().size(), SpriteAtlas::AtlasNameList.size());
    EXPECT_FALSE(App()->titleBgm->activeSelf());
    // The table holds the chapter being entered, while a node of the next one must still be
    // absent.
    EXPECT_TRUE(Table::Get().ChatData.ContainsKey(10000100));
    EXPECT_FALSE(Table::Get().ChatData.ContainsKey(20000100));

    // The chat runs on the first node and puts its lines in the log.
    ChatUIComponent* chat = Chat();
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->IsRunningOn());
    EXPECT_EQ(Game()->currentSelectedTabUI(), TabUIType::Chat);
    // The log is empty until the first line has been shown, so front() may be read only after this
    // wait has succeeded.
    ASSERT_TRUE(StepUntil([chat] { return !chat->m_SaveChatDataList.empty(); }, 5.0));
    EXPECT_EQ(chat->m_SaveChatDataList.front().id, 10000100);
    // The first node sets the room background and the urban music.
    EXPECT_EQ(DataManager::BackGroundImg(), "bg_room");
    EXPECT_EQ(Game()->m_ticketCountText->text(), std::to_string(DataManager::GetTicketAmount()));
    // The game-wide sprite lookup: the eight atlases, then the UI atlas.
    EXPECT_NE(App()->GetSprite("Thumbnail/default"), nullptr);
    EXPECT_NE(App()->GetSprite("Anything/ui_panel"), nullptr);
    // An unknown sprite name gives null, not a substitute picture.
    EXPECT_EQ(App()->GetSprite("Thumbnail/nothing_called_so"), nullptr);
}

// EnterTheNextDay brings the game to the second chapter load, where the notice is due, and
// CloseTheNoticeThen takes it from the open notice back to a running chat. Both depend on `today`,
// which stands in for the calendar.
class CrossPromotion : public BootTest {
protected:
    // Boots into the game on day 12 (the very first check marks the notice
    // closed for today), then loads the next chapter on day 13; without
    // `withNotice` the notice's template is taken away first, so the notice
    // cannot open.
    void EnterTheNextDay(bool withNotice) {
        BootOptions options;
        // With the default, LoadScene would mark the notice as closed itself, and the check on the
        // first day would not be the one under test.
        options.noticeClosedToday = false;
        LoadScene(options);
        // The lambda reads `today` at each call, so assigning a new number later is enough to
        // change the day. It has to be set before the first frame, which is why BootToGame is not
        // used here.
        OpitonSettingWithPlaying::Get().SetTodaySource([this] { return today; });
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(StepUntil([this] { return Title() && Title()->interactable(); }, 10.0)) << Errors();
        TapTitle();
        ASSERT_TRUE(StepUntil([this] { return InGame(); }, 10.0)) << Errors();
        EXPECT_TRUE(Chat()->IsRunningOn());
        EXPECT_FALSE(PopupManager::Ins().IsShowAnyPopup()) << "no notice on the first day";
        if (!withNotice) {
            // The template is removed only after the first entry, so the boot itself runs with the
            // full popup list.
            std::erase_if(PopupManager::Ins().popUpItems, [](const PopupManager::PopUpItem& item) {
                return item.itemName == PopupManager::GAME_AD_NOTICE_PATH;
            });
        }
        // The day has to change before the chapter load is started, because the notice is checked
        // during that load.
        today = 13;
        App()->ResetChatDataPoc(20000100);
        // The first entry already logged one "ChapterLoaded", so the second load is done at a
        // count of 2. InGame() alone would not do: it can still be true just after the reset,
        // before the cover comes up.
        ASSERT_TRUE(StepUntil([this] { return CountOf(App()->bootSteps(), "ChapterLoaded") == 2 && InGame(); }, 10.0))
            << Errors();
        Frames(2);
    }
    bool PlayShown() const { return Game()->m_PlayBtn->gameObject()->activeInHierarchy(); }
    bool PauseShown() const { return Game()->m_PauseBtn->gameObject()->activeInHierarchy(); }

    // The notice is over the paused chat; closing it (`close`) leaves the
    // chat paused with the play button showing until `resume` is done.
    void CloseTheNoticeThen(const std::function<void()>& close, const std::function<void()>& resume) {
        PopupManager& popups = PopupManager::Ins();
        ASSERT_TRUE(popups.IsShowAnyPopup()) << Errors();
        EXPECT_FALSE(Chat()->IsRunningOn()) << "the chat is hidden under the notice";
        // The node being shown still finishes; the next one waits.
        Seconds(2.0);
        // The size is taken after two seconds of settling and is the baseline for the rest of the
        // helper: no growth under the notice, none after closing it, and growth once the chat is
        // resumed.
        const auto logged = Chat()->m_SaveChatDataList.size();
        Seconds(2.0);
        EXPECT_EQ(Chat()->m_SaveChatDataList.size(), logged) << "the story waits under the notice";

        close();
        Frames(2);
        EXPECT_FALSE(popups.IsShowAnyPopup());
        EXPECT_FALSE(Chat()->IsRunningOn()) << "closing the notice does not resume";
        EXPECT_TRUE(PlayShown());
        EXPECT_FALSE(PauseShown());
        // Closing alone must not let the story go on, so a further second passes with the log
        // still at the baseline.
        Seconds(1.0);
        EXPECT_EQ(Chat()->m_SaveChatDataList.size(), logged);

        resume();
        Frames(2);
        EXPECT_TRUE(Chat()->IsRunningOn());
        EXPECT_TRUE(PauseShown());
        // The next line may take a while to appear, so the growth is waited for and not checked at
        // a fixed frame.
        EXPECT_TRUE(StepUntil([&] { return Chat()->m_SaveChatDataList.size() > logged; }, 10.0))
            << "the story goes on";
    }

    int today = 12;
};

TEST_F(CrossPromotion, ANoticeThatCannotOpenLeavesTheChatRunning) {
    EnterTheNextDay(false);
    // The error sink collects the messages of the world, and the one about the template has to
    // name the popup.
    EXPECT_TRUE(HasError("GameLinkNotice")) << "the missing template is reported";
    EXPECT_FALSE(PopupManager::Ins().IsShowAnyPopup());
    EXPECT_TRUE(Chat()->IsRunningOn()) << "nothing is over the chat";
    EXPECT_TRUE(PauseShown());
    EXPECT_FALSE(PlayShown());
    // The baseline is taken after the notice has failed to open, so any growth from here shows the
    // story running without a tap or a button press.
    const auto logged = Chat()->m_SaveChatDataList.size();
    EXPECT_TRUE(StepUntil([&] { return Chat()->m_SaveChatDataList.size() > logged; }, 10.0)) << "the story goes on";
}

// The notice at the game entry is the real one; "close for today" and the
// back key both close it for the day.
TEST_F(CrossPromotion, AfterTheNoticeATapOnTheChatResumes) {
    EnterTheNextDay(true);
    CloseTheNoticeThen(
        [this] {
            // The cast gives null if the last popup is of another type, so this also checks which
            // popup was opened. The ASSERT ends just this lambda.
            auto* notice = dynamic_cast<GameLinkNotice*>(PopupManager::Ins().GetPopup(PopupManager::Ins().LastPopupId()));
            ASSERT_NE(notice, nullptr);
            // The tap point comes from the label's own rect, so the test keeps working when the
            // notice is laid out differently.
            Tap(orin::ui::RectTransform::Of(notice->m_closeTodayText->gameObject())->worldCenter());
        },
        [this] { Tap({540.0f, 960.0f}); });
    EXPECT_TRUE(DataManager::GetNoticeForceCloseCheckDAY()) << "closed for today";
}

TEST_F(CrossPromotion, AfterTheNoticeThePlayButtonResumes) {
    EnterTheNextDay(true);
    // PressBack sends key down and key up in separate frames. The play button is then pressed
    // directly, so this path resumes the chat without any pointer input, unlike the test above.
    CloseTheNoticeThen([this] { PressBack(); }, [this] { Game()->m_PlayBtn->Press(); });
    EXPECT_TRUE(DataManager::GetNoticeForceCloseCheckDAY()) << "closed for today";
}

}  // namespace
}  // namespace vela::boot_test
