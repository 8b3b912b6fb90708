#include "game/boot/app_main.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/resources/resources.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/transition/transition_kit.h"
#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/content/table_load.h"
#include "game/boot/core.h"
#include "game/core/define.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/music_source.h"
#include "game/boot/prefab_manager.h"
#include "game/boot/prefabs.h"
#include "game/boot/root_ui_component.h"
#include "game/boot/scene.h"
#include "game/boot/story_voice_setup.h"
#include "game/core/game_setting.h"
#include "game/core/setting.h"
#include "game/debug/game_helper.h"
#include "game/debug/test_chapter_session.h"
#include "game/debug/util_game_helper.h"
#include "game/boot/sprite_atlas.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/languages.h"
#include "game/media/sound_manager.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_alerts.h"
#include "game/progress/opiton_setting_with_playing.h"
#include "game/progress/progress_storage.h"
#include "game/progress/option_setting.h"
#include "game/services/notification_utility.h"
#include "game/store/app_tracking_transparency.h"
#include "game/store/plugin_manager.h"
#include "game/outcomes/dream2_ui_component.h"
#include "game/outcomes/end_ui_component.h"
#include "game/story/game_ui_component.h"
#include "game/ui/transition_component.h"
#include "game/ui/popup_manager.h"
#include "game/ui/popup_message_utility.h"
#include "game/util/format.h"

namespace vela {

namespace {

constexpr int kChapterFirstNode = 100;

int ChapterOf(int id) { return id / Define::CHAPTER_DIGIT_VAR; }

int FirstNodeOf(int chapter) { return chapter * Define::CHAPTER_DIGIT_VAR + kChapterFirstNode; }

bool HasNode(int id) { return Table::Get().ChatData.ContainsKey(id); }

// The debug tools put their generated chapter straight into the tables.
bool TestChapterLoaded() { return HasNode(FirstNodeOf(AppMain::TEST_CHAPTER)); }

constexpr int kOkButtonText = 22;

// The player is told about the save folder and the story data in a box with
// one button; without a box (a scene without message templates) the report
// in the log is all there is.
void ShowAlert(ProgressAlerts::Alert alert) {
    PopupMessage* box = PopupMessageUtility::Get().CreateMessage(PopupMessageUtility::MessageType::OneButton);
    if (!box) return;
    const StringTable& strings = StringTable::Get();
    std::string text(strings.Lang(ProgressAlerts::TextCode(alert)).content);
    std::string button(strings.Lang(kOkButtonText).content);
    // A damaged install may have lost the language table too.
    if (text.empty()) text = ProgressAlerts::FallbackText(alert);
    if (button.empty()) button = "OK";
    orin::Ref<PopupMessage> ref(box);
    box->SetupElement(text, button, [ref] {
        if (PopupMessage* shown = ref.Get()) shown->Dispose();
    });
}

}  // namespace

AppMain::AppMain() = default;
AppMain::~AppMain() = default;

void AppMain::Fields(orin::FieldMap& f) {
    f("TEST_MODE", TEST_MODE);
    f("PAUSE", PAUSE);
    f("titleBgm", titleBgm);
    f("uiAtlas", uiAtlas);
}

void AppMain::Record(std::string_view step) { m_bootSteps.emplace_back(step); }

RootUIComponent* AppMain::rootUIComponent() const { return _rootUIComponent.Get(); }

// --- Boot, steps 1 to 3 ------------------------------------------------------------

void AppMain::Awake() {
    m_fontManager = &FontManager::Get();
    m_sceneManager = std::make_unique<Scene>(*this);
    _spriteAtlas = std::make_unique<SpriteAtlas>(orin::Ref<orin::Component>(this));
    _prefabs = std::make_unique<Prefabs>();
    LinkStoryHost();

    Core::Init();
    Record("Core.Init");
    if (orin::GameObject* canvas = world().FindWithTag(TagMainCanvas, true)) {
        _rootUIComponent = canvas->GetComponent<RootUIComponent>();
    }
    if (!_rootUIComponent) _rootUIComponent = RootUIComponent::Get();
    Record("MainCanvas");
    DataManager::InitDefaultSaveFileSetting();
    Record("DataManager.InitDefaultSaveFileSetting");
}

void AppMain::LinkStoryHost() {
    StoryHost& host = StoryHost::Get();
    host.chapterChange = orin::InterfaceRef<IChapterChange>(this);
    host.outcomes = orin::InterfaceRef<IStoryOutcomes>(this);
    orin::Ref<AppMain> self(this);
    OutcomeFlowLink::Get().flow = orin::InterfaceRef<IOutcomeFlow>(this);
    SettingsFlowLink::Get().flow = orin::InterfaceRef<ISettingsFlow>(this);
    DebugJumpLink::Get().jump = orin::InterfaceRef<IDebugJump>(this);
    host.getSprite = [self](std::string_view rawName) -> orin::SpriteRef {
        AppMain* app = self.Get();
        return app ? app->GetSprite(rawName) : nullptr;
    };
    host.getChatCellTemplate = [](std::string_view name) -> orin::TemplateRef {
        PrefabManager* prefabs = PrefabManager::Ins();
        if (prefabs && prefabs->IsLoaded()) return prefabs->GetTemplate(name);
        // Before the registry is loaded (or in a scene without one) the
        // template is read from its folder directly.
        return orin::Resources::Get().Load<orin::Template>(std::string(Define::CHAT_CELL_VIEW_PREFAB_PATH) +
                                                           std::string(name));
    };
}

// --- Steps 4 to 14 -----------------------------------------------------------------

void AppMain::Start() {
    DataManager::InitLanguageSetting();
    Record("DataManager.InitLanguageSetting");
    DataManager::InitPlayerData();
    Record("DataManager.InitPlayerData");
    if (NotificationUtility* banner = NotificationUtility::Ins()) {
        orin::Ref<AppMain> self(this);
        banner->getSprite = [self](std::string_view rawName) -> orin::SpriteRef {
            AppMain* app = self.Get();
            return app ? app->GetSprite(rawName) : nullptr;
        };
        banner->Initialize();
    }
    Record("NotificationUtility.Initialize");
    SetUpStoryVoice();
    // The developer tools exist only in a build that asks for them.
    if (GameSetting::Instance().Cheat_DebugLog_Mode) {
        Tools::GameHelper::GameHelper::Get();
        util::GameHelper::Get();
    }
    StartCoroutine(InitAudioController());
}

orin::Routine AppMain::InitAudioController() {
    co_await orin::NextFrame{};
    // The app-tracking authorisation exists only on iOS; here it is skipped.
    if (AppTrackingTransparency::EnableRequest()) AppTrackingTransparency::RequestAppTrackingAuthorization();
    SoundManager::SetStoredVolumes(
        {[] { return DataManager::BackgroundMusicVolume(); }, [] { return DataManager::EffectSoundVolume(); }});
    Record("SoundManager.Init");
    orin::Ref<AppMain> self(this);
    SoundManager::Init([self] {
        if (AppMain* app = self.Get()) app->OnAudioControllerLoaded();
    });
}

void AppMain::OnAudioControllerLoaded() {
    SoundManager::Music_Volume(DataManager::BackgroundMusicVolume());
    SoundManager::EFM_Volume(DataManager::EffectSoundVolume());
    Record("AudioControllerLoaded");
    DoInit();
}

void AppMain::DoInit() {
    m_sceneManager->Init();
    Record("Scene.Init");
    if (RootUIComponent* root = _rootUIComponent.Get()) root->Init();
    Record("RootUIComponent.Init");
    if (!titleBgm) {
        if (LoadingUIComponent* title = m_sceneManager->titleScene(); title && title->titleBgm) {
            titleBgm = title->titleBgm->gameObject();
        }
    }
    m_fontManager->ChangeAllFonts();
    Record("FontManager.ChangeAllFonts");
    DataBaseManager* database = DataBaseManager::Ins();
    database->Init();
    Record("DataBaseManager.Init");
    PluginManager::Get().Init();
    Record("PluginManager.Init");

    orin::Ref<AppMain> self(this);
    database->CommDBLoad(LanguageCode(DataManager::LanguageSetting()), [self] {
        if (AppMain* app = self.Get()) app->OnCommonTablesLoaded();
    });
    Record("DataBaseManager.CommDBLoad");
}

void AppMain::OnCommonTablesLoaded() {
    Record("CommonTablesLoaded");
    CoreSystem& core = Core::System();
    {
        // The option set-ups each keep their values; a first start writes
        // the preferences (and waits for the disk) once for all of them.
        PrefsCommitBatch oneWrite;
        core.Setting.Init();
        Record("Setting.Init");
        core.OptionSetting.Init();
        Record("OptionSetting.Init");
        core.OpitonSettingWithPlaying.Init();
        Record("OpitonSettingWithPlaying.Init");
    }
    if (PrefabManager* prefabs = PrefabManager::Ins()) {
        prefabs->Load();
    } else {
        PopupManager::Error("PrefabManager is not in the scene: chat cells are read from their folder");
    }
    Record("PrefabManager.Load");
    DataManager::LoadGameDataFromAutoSavedGameData();
    Record("DataManager.LoadGameDataFromAutoSavedGameData");
    DoInitLoadingUI();
}

void AppMain::DoInitLoadingUI() {
    if (LoadingUIComponent* title = m_sceneManager->titleScene()) title->OnInitializeComplete();
    // From the title on, the alerts raised so far (a restore at start-up)
    // and later ones are shown as they come.
    ProgressAlerts::Get().SetSink(ShowAlert);
    Record("DoInitLoadingUI");
}

// --- The hand-over and chapter loads -------------------------------------------------

void AppMain::NextChapterStart() {
    Record("NextChapterStart");
    m_fallbacks = 0;
    orin::Ref<AppMain> self(this);
    _spriteAtlas->Load([self] {
        AppMain* app = self.Get();
        if (!app) return;
        app->Record("SpriteAtlas.Loaded");
        if (orin::GameObject* music = app->titleBgm.Get()) music->SetActive(false);
        app->DoChapterLoad();
    });
}

void AppMain::DoChapterLoad() {
    Record("DoChapterLoad");
    // The walk of the chapter on screen must not go on while its tables are
    // emptied and another chapter comes in.
    if (GameUIComponent* game = m_sceneManager->gameScene()) game->StopChat();
    // Any chapter but the test chapter ends its scratch save folder (the end
    // list's restarts, the route map's, the story's own chapter change): the
    // story goes on where the player's own save says, never where the test
    // run went.
    if (TestChapterSession* test = TestChapterSession::Active(); test && DataManager::Chapter() != TEST_CHAPTER) {
        test->Leave();
        Record("TestChapterSession.Leave");
    }
    const int chapter = DataManager::Chapter();
    DataBaseManager* database = DataBaseManager::Ins();
    // The generated test chapter lives only in the tables: clearing them
    // would lose it, and it has no files to load again.
    if (chapter == TEST_CHAPTER && TestChapterLoaded()) {
        OnChapterLoaded();
        return;
    }
    if (TableLoad* load = database->tableLoad()) load->ClearChatDataTables();
    orin::Ref<AppMain> self(this);
    const bool started =
        database->ChapterDataLoad(chapter, LanguageCode(DataManager::LanguageSetting()), [self] {
            if (AppMain* app = self.Get()) app->OnChapterLoaded();
        });
    if (started) return;
    if (m_debugJump) {
        RefuseDebugJump(util::Format("node {0}: chapter {1} has no tables", m_debugJump->id, chapter), true);
        return;
    }
    // The loader has no tables for this chapter (reported by the loader).
    if (FallBackTo(Define::DefaultChatDataID, "its chapter has no tables")) return;
    OnChapterLoaded();
}

bool AppMain::FallBackTo(int id, std::string_view why) {
    const int current = DataManager::Id();
    if (id == current || m_fallbacks >= 2) return false;
    ++m_fallbacks;
    PopupManager::Error(util::Format("id:{0} / the story cannot start there ({1}); it starts at {2}", current, why, id));
    DataManager::Id(id);
    if (ChapterOf(id) == ChapterOf(current) && HasNode(id)) return false;
    DoChapterLoad();
    return true;
}

void AppMain::OnChapterLoaded() {
    Record("ChapterLoaded");
    const int id = DataManager::Id();
    const int first = FirstNodeOf(ChapterOf(id));
    if (m_debugJump) {
        if (!HasNode(first) || !HasNode(id)) {
            RefuseDebugJump(util::Format("node {0} is not in chapter {1}", id, ChapterOf(id)), true);
            return;
        }
        m_debugJump.reset();
    }
    // Every chapter starts at its node 100: without it the chapter's tables
    // could not be read (missing, unreadable or damaged files). Moving the
    // story elsewhere would let the next save write over the player's real
    // position and log, so nothing moves and nothing is saved.
    if (!HasNode(first)) {
        HoldStory(ChapterOf(id));
        return;
    }
    DataManager::HoldSaving(false);
    // A position on node number 0 stands for the start of its chapter (the
    // chapter change to 99 sets it so).
    if (!HasNode(id) && id % Define::CHAPTER_DIGIT_VAR == 0 && HasNode(first)) DataManager::Id(first);
    if (!HasNode(DataManager::Id())) {
        // A content update may remove nodes: the chapter starts again at its first.
        if (FallBackTo(first, "the node is missing")) return;
        if (!HasNode(DataManager::Id())) {
            PopupManager::Error(util::Format("id:{0} / Table.ChatData is none !!", DataManager::Id()));
        }
    }
    m_sceneManager->InitChatUI();
    Record("Scene.InitChatUI");
    m_sceneManager->EndMoveTitleSceneToGameScene();
    Record("Scene.EndMoveTitleSceneToGameScene");
}

void AppMain::HoldStory(int chapter) {
    PopupManager::Error(util::Format(
        "the story data of chapter {0} could not be read; the stored progress is kept, nothing is saved, and the "
        "game goes back to the title",
        chapter));
    DataManager::HoldSaving(true);
    ProgressAlerts::Get().Raise(ProgressAlerts::Alert::StoryUnreadable);
    m_sceneManager->MoveToTitleScene();
}

void AppMain::ResetChatDataPoc(int id) {
    if (id == TEST_CHAPTER) {
        if (!TestChapterLoaded()) {
            DropJump(TEST_CHAPTER);
            return;
        }
        DataManager::Id(TEST_CHAPTER * Define::CHAPTER_DIGIT_VAR);
    } else {
        const int chapter = ChapterOf(id);
        if (!TableLoad::HasLoader(util::Format("ChatData{0}", chapter))) {
            DropJump(chapter);
            return;
        }
        DataManager::Id(id);
    }
    m_fallbacks = 0;
    DoChapterLoad();
}

void AppMain::DropJump(int chapter) {
    PopupManager::Error(util::Format("{0} 챕터는 없습니다.", chapter));
    if (GameUIComponent* game = m_sceneManager->gameScene()) game->SetInteractable(true);
    // A jump asked for under a fade-out must not leave the screen covered.
    if (orin::transition::TransitionKit* kit = orin::transition::TransitionKit::Find(); kit && kit->IsVisible()) {
        TransitionComponent::Get().FadeIn(Scene::TRANSITION_PRESET, Scene::FADE_TIME);
    }
}

void AppMain::JumpToNode(int id, std::function<void(const std::string&)> refused) {
    m_debugJump = DebugJump{id, DataManager::Id(), DataManager::TimeLineChatID(), std::move(refused)};
    const int chapter = ChapterOf(id);
    // Chapter 99 is reached with 99 alone (the generated chapter's own jump).
    if (id <= 0 || chapter == TEST_CHAPTER || !TableLoad::HasLoader(util::Format("ChatData{0}", chapter))) {
        RefuseDebugJump(util::Format("node {0}: {1} 챕터는 없습니다.", id, chapter), false);
        return;
    }
    ResetChatDataPoc(id);
}

void AppMain::RefuseDebugJump(const std::string& why, bool stopped) {
    if (!m_debugJump) return;
    DebugJump jump = std::move(*m_debugJump);
    m_debugJump.reset();
    Record("DebugJump.Refused");
    DataManager::RestorePosition(jump.fromId, jump.fromTimeLineChatId);
    if (jump.refused) jump.refused(util::Format("{0}; the story stays at {1}", why, jump.fromId));
    if (!stopped && HasNode(jump.fromId)) {
        // Nothing was loaded in its place and the walk goes on: the screen
        // only comes back.
        DropJump(ChapterOf(jump.id));
        return;
    }
    m_fallbacks = 0;
    DoChapterLoad();
}

void AppMain::SetCompleteAndReStart() {
    Record("SetCompleteAndReStart");
    // The title is a way out of the test chapter too.
    if (TestChapterSession* test = TestChapterSession::Active()) test->Leave();
    DataManager::LoadGameDataFromAutoSavedGameData();
    Record("DataManager.LoadGameDataFromAutoSavedGameData");
    DoInitLoadingUI();
}

// --- Outcomes, sprites and the back key --------------------------------------------------

void AppMain::ShowEnd(int endId, int type) {
    GameUIComponent* game = m_sceneManager->gameScene();
    if (!game) return;
    if (auto* end = dynamic_cast<EndUIComponent*>(game->endUIComponent.component())) {
        end->Show(endId, type, {});
    } else if (GameUIComponent::IPanel* panel = game->endUIComponent.Get()) {
        panel->Show();
    }
}

void AppMain::ShowDream2(int endId, int type) {
    GameUIComponent* game = m_sceneManager->gameScene();
    if (!game) return;
    if (auto* dream = dynamic_cast<Dream2UIComponent*>(game->dream2UIComponent.component())) {
        dream->Show(endId, type, {});
    } else if (GameUIComponent::IPanel* panel = game->dream2UIComponent.Get()) {
        panel->Show();
    }
}

void AppMain::MoveToDeathScene(int endId) { m_sceneManager->MoveToDeathScene(endId); }

void AppMain::MoveDeathToGameScene() { m_sceneManager->MoveDeathToGameScene(); }
void AppMain::MoveToTitleScene() { m_sceneManager->MoveToTitleScene(); }
void AppMain::BeginMoveTitleSceneToGameScene() { m_sceneManager->BeginMoveTitleSceneToGameScene(); }

orin::SpriteRef AppMain::GetSprite(std::string_view rawName) {
    const std::string_view name = SpriteAtlas::GetSpriteName(rawName);
    if (orin::SpriteRef sprite = _spriteAtlas ? _spriteAtlas->GetSprite(name) : nullptr) return sprite;
    if (!m_uiAtlasTried) {
        m_uiAtlasTried = true;
        m_uiAtlas = orin::Resources::Get().Load<orin::SpriteAtlas>(uiAtlas);
    }
    return m_uiAtlas ? m_uiAtlas->GetSprite(name) : nullptr;
}

void AppMain::Update() {
    if (!world().input().GetBackKeyUp()) return;
    GameUIComponent* game = m_sceneManager ? m_sceneManager->gameScene() : nullptr;
    // The game screen answers the key also while it is hidden behind the
    // title: there it asks whether to quit.
    if (game) game->OnEscClick();
}

}  // namespace vela
