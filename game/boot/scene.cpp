#include "game/boot/scene.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/content/table.h"
#include "game/boot/app_main.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/root_ui_component.h"
#include "game/localisation/font_manager.h"
#include "game/progress/data_manager.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"
#include "game/ui/transition_component.h"
#include "game/ui/popup_manager.h"

namespace vela {

namespace {

// Runs `action` on the owner's scene manager, if the owner is still there.
template <class F>
auto OnScene(orin::Ref<AppMain> owner, F action) {
    return [owner, action = std::move(action)] {
        if (AppMain* app = owner.Get()) action(app->SceneManager());
    };
}

}  // namespace

Scene::Scene(AppMain& owner) : m_owner(&owner) {}

void Scene::Init() {
    orin::GameObject* canvas = orin::World::Get().FindWithTag(AppMain::TagMainCanvas, true);
    if (!canvas) {
        _titleScene = nullptr;
        _gameScene = nullptr;
        _rootUIComponent = nullptr;
        return;
    }
    _titleScene = canvas->GetComponentInChildren<LoadingUIComponent>(true);
    _gameScene = canvas->GetComponentInChildren<GameUIComponent>(true);
    _rootUIComponent = canvas->GetComponent<RootUIComponent>();
}

void Scene::BlockGameScreen(bool stopWalk) const {
    GameUIComponent* game = _gameScene.Get();
    if (!game || !game->gameObject()->activeInHierarchy()) return;
    game->SetInteractable(false);
    if (stopWalk) game->StopChat();
}

void Scene::BeginMoveTitleSceneToGameScene() {
    BlockGameScreen(true);
    TransitionComponent::Get().FadeOut(TRANSITION_PRESET, FADE_TIME, [owner = m_owner] {
        if (AppMain* app = owner.Get()) app->NextChapterStart();
    });
}

void Scene::EndMoveTitleSceneToGameScene() {
    TransitionComponent::Get().FadeIn(TRANSITION_PRESET, FADE_TIME, OnScene(m_owner, [](Scene& scene) {
        if (DataManager::GetNoticeForceCloseCheckDAY()) return;
        // The chat is hidden only under a notice that is there: one that
        // cannot open would leave the story paused with nothing over it.
        PopupManager& popups = PopupManager::Ins();
        const int notice = popups.GameAdLickNotice({}, false);
        if (!popups.IsShowPopup(notice)) return;
        if (GameUIComponent* game = scene.gameScene()) {
            if (ChatUIComponent* chat = game->chatUIComponent.Get()) chat->OnComponentDisappears();
        }
    }));
}

void Scene::MoveToTitleScene() {
    BlockGameScreen(true);
    TransitionComponent::Get().FadeOut(TRANSITION_PRESET, FADE_TIME, OnScene(m_owner, [](Scene& scene) {
        FontManager::Get().ChangeAllFonts();
        if (GameUIComponent* game = scene.gameScene()) {
            game->StopChat();
            game->gameObject()->SetActive(false);
        }
        if (RootUIComponent* root = scene.rootUIComponent()) root->gameObject()->SetActive(true);
        if (LoadingUIComponent* title = scene.titleScene()) title->Ready();
        TransitionComponent::Get().FadeIn(TRANSITION_PRESET, FADE_TIME, [owner = scene.m_owner] {
            if (AppMain* app = owner.Get()) app->SetCompleteAndReStart();
        });
    }));
}

void Scene::MoveToDeathScene(int value) {
    // The death command that asks for the move is the walk's last step.
    BlockGameScreen(false);
    TransitionComponent::Get().FadeOut(TRANSITION_PRESET, FADE_TIME, OnScene(m_owner, [value](Scene& scene) {
        GameUIComponent* game = scene.gameScene();
        GameUIComponent::IDeathScreen* death = game ? game->deathUIComponent.Get() : nullptr;
        if (death) death->InitUI(value);
        orin::Ref<orin::Component> deathRef(game ? game->deathUIComponent.component() : nullptr);
        TransitionComponent::Get().FadeIn(TRANSITION_PRESET, FADE_TIME, [deathRef] {
            if (auto* screen = dynamic_cast<GameUIComponent::IDeathScreen*>(deathRef.Get())) screen->LazyInitUI();
        });
    }));
}

void Scene::MoveDeathToGameScene() {
    BlockGameScreen(false);
    TransitionComponent::Get().FadeOut(TRANSITION_PRESET, FADE_TIME, OnScene(m_owner, [](Scene& scene) {
        // A death whose reset node lies in another chapter needs that
        // chapter's tables first; the chapter load ends uncovered itself.
        if (!Table::Get().ChatData.ContainsKey(DataManager::Id())) {
            if (AppMain* app = scene.m_owner.Get()) app->NextChapterStart();
            return;
        }
        scene.InitChatUI();
        // The chat restarts under the cover; without this fade-in the game
        // would go on behind a covered screen.
        TransitionComponent::Get().FadeIn(TRANSITION_PRESET, FADE_TIME);
    }));
}

void Scene::InitChatUI() {
    if (GameUIComponent* game = _gameScene.Get()) game->InitChatUI();
}

}  // namespace vela
