/*
 * Drives the title screen from loading to the player's tap. Start sets the music, the picture and
 * the loading animations going with the message box hidden. OnInitializeComplete swaps the loading
 * label for the message box and opens the screen to a tap, and OnPointerClick closes it again and
 * starts the move to the game scene. The _interactable flag carries that state between the
 * methods. References to the screen's pieces are checked before use, so a missing piece is simply
 * left out.
 */
#include "game/boot/loading_ui_component.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/boot/app_main.h"
#include "game/core/define.h"
#include "game/boot/loading_text.h"
#include "game/boot/music_source.h"
#include "game/boot/sand_glass.h"
#include "game/boot/scene.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"

namespace vela {

void LoadingUIComponent::Fields(orin::FieldMap& f) {
    f("titleImage", titleImage);
    f("logoText", logoText);
    f("loadingDescText", loadingDescText);
    f("continueText", continueText);
    f("messageBox", messageBox);
    f("progressSlider", progressSlider);
    f("loadingIcon", loadingIcon);
    f("loadingText", loadingText);
    f("titleBgm", titleBgm);
}

void LoadingUIComponent::Start() {
    if (MusicSource* music = titleBgm.Get()) music->Play();
    FitTitleImage();
    if (SandGlass* icon = loadingIcon.Get()) icon->Begin();
    if (LoadingText* text = loadingText.Get()) text->SetEnable(true);
    SetMessageBoxShown(false);
}

void LoadingUIComponent::Initialize() { _interactable = false; }

void LoadingUIComponent::OnActivate() {
    _interactable = false;
    gameObject()->SetActive(true);
}

void LoadingUIComponent::OnDisActivate() { gameObject()->SetActive(false); }

void LoadingUIComponent::SetMessageBoxShown(bool shown) {
    if (orin::GameObject* box = messageBox.Get()) box->SetActive(shown);
    // The texts are switched on their own as well, since without a box object nothing else here
    // would hide them.
    if (orin::ui::Text* text = loadingDescText.Get()) text->SetEnabled(shown);
    if (orin::ui::Text* text = continueText.Get()) text->SetEnabled(shown);
}

void LoadingUIComponent::Ready() {
    if (LoadingText* text = loadingText.Get()) text->SetEnable(false);
    SetMessageBoxShown(true);
    StringTable& strings = StringTable::Get();
    if (orin::ui::Text* text = loadingDescText.Get()) {
        text->SetText(std::string(strings.Lang(Define::TURN_ON_MUSIC).content));
    }
    if (orin::ui::Text* text = continueText.Get()) {
        text->SetText(std::string(strings.Lang(Define::TAP_TO_CONTINUE).content));
    }
}

void LoadingUIComponent::OnInitializeComplete() {
    Ready();
    if (SandGlass* icon = loadingIcon.Get()) icon->End();
    _interactable = true;
}

void LoadingUIComponent::OnPointerClick(orin::ui::PointerEventData&) {
    if (!_interactable) return;
    // Cleared before the hand-over starts, so a second tap returns at the check above and cannot
    // begin the move twice.
    _interactable = false;
    SoundManager::Music_Stop(Define::SOUND_STOP_FADE_TIME);
    SoundManager::EFM_Play(Define::INTRO_CLICK_EFM);
    if (AppMain* app = AppMain::Ins()) app->SceneManager().BeginMoveTitleSceneToGameScene();
}

// A 500 x 1000 picture on an 800 x 600 screen first gets the full height, 300 x 600; 300 is
// narrower than 800, so it becomes 800 x 1600 and overflows in height. A 1000 x 500 picture gets
// 1200 x 600 at once and overflows in width. A picture without area gets the screen size, which
// avoids a division by zero.
orin::Vec2 LoadingUIComponent::CoverSize(orin::Vec2 picture, orin::Vec2 screen) {
    if (picture.x <= 0.0f || picture.y <= 0.0f) return screen;
    orin::Vec2 size{picture.x / picture.y * screen.y, screen.y};
    if (size.x < screen.x) size = {screen.x, picture.y / picture.x * screen.x};
    return size;
}

void LoadingUIComponent::FitTitleImage() {
    orin::ui::Image* image = titleImage.Get();
    if (!image || !image->sprite()) return;
    const orin::Vec2 screen = rectTransform()->rect().size();
    image->rectTransform()->SetSizeDelta(CoverSize(image->sprite()->size(), screen));
}

}  // namespace vela
