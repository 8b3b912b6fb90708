#pragma once
// The scene-transition manager: the game has one engine scene, so a "scene"
// is which screen shows under the root UI. Each of the four moves (title to
// game, game back to title, game to the death screen, death screen back to
// the game) covers the screen with the standard transition, switches what is
// shown while covered and uncovers it. Owned by AppMain; fade completions
// reach it again through AppMain, so a move whose application object went
// away ends quietly.

#include "engine/core/ref.h"
#include "game/boot/app_main.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/root_ui_component.h"
#include "game/story/game_ui_component.h"

namespace vela {

class Scene {
public:
    // Every move uses transition preset 0 over one second each way.
    static constexpr int TRANSITION_PRESET = 0;
    static constexpr float FADE_TIME = 1.0f;

    explicit Scene(AppMain& owner);

    // Finds the title screen, the game screen and the root UI under the
    // object tagged "MainCanvas" (inactive ones included).
    void Init();

    // Fade out, then AppMain.NextChapterStart.
    void BeginMoveTitleSceneToGameScene();
    // Fade in; at its end the daily cross-promotion notice, unless closed for today.
    void EndMoveTitleSceneToGameScene();
    // Fade out, fonts of the current language, the title in front with its
    // two lines, fade in, then AppMain.SetCompleteAndReStart.
    void MoveToTitleScene();
    // Fade out, the death screen filled for `value`, fade in, then its
    // delayed interaction.
    void MoveToDeathScene(int value);
    // Fade out, the game screen restarted, fade in.
    void MoveDeathToGameScene();
    // The game screen shown, initialised and the chat started.
    void InitChatUI();

    LoadingUIComponent* titleScene() const { return _titleScene.Get(); }
    GameUIComponent* gameScene() const { return _gameScene.Get(); }
    RootUIComponent* rootUIComponent() const { return _rootUIComponent.Get(); }

private:
    // Taps and tab switches of a shown game screen stop for the move; with
    // `stopWalk` the story stops too, so it cannot move the progress that the
    // move starts from (a cloud load, a language change).
    void BlockGameScreen(bool stopWalk) const;

    orin::Ref<AppMain> m_owner;
    orin::Ref<LoadingUIComponent> _titleScene;
    orin::Ref<GameUIComponent> _gameScene;
    orin::Ref<RootUIComponent> _rootUIComponent;
};

}  // namespace vela
