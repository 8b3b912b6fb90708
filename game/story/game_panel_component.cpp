/*
 * Runs a plain titled panel by switching its object on and off. When takesFocus is set, Show takes
 * the game screen's focus and Close gives it back, so the two have to pair up; the IsShown test in
 * each keeps a repeated call from breaking the pair. Initialize comes first, because it stores the
 * game screen that Show needs.
 */
#include "game/story/game_panel_component.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"

namespace vela {

void GamePanelComponent::Fields(orin::FieldMap& f) {
    f("titleCode", titleCode);
    f("titleText", titleText);
    f("takesFocus", takesFocus);
    f("closeButton", closeButton);
}

void GamePanelComponent::Methods(orin::MethodMap& m) {
    m("Show", static_cast<void (GamePanelComponent::*)()>(&GamePanelComponent::Show));
    m("Close", static_cast<void (GamePanelComponent::*)()>(&GamePanelComponent::Close));
}

void GamePanelComponent::Awake() {
    if (orin::ui::Button* close = closeButton.Get()) {
        orin::Ref<GamePanelComponent> self(this);
        close->onClick.AddListener([self] {
            if (GamePanelComponent* panel = self.Get()) panel->Close();
        });
    }
}

void GamePanelComponent::Initialize(GameUIComponent& gameUI) {
    m_gameUI = &gameUI;
    rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    if (orin::ui::Text* title = titleText.Get(); title && titleCode >= 0) {
        title->SetText(std::string(StringTable::Get().Lang(titleCode).content));
    }
    // Hidden directly, not through Close, so setting up neither clicks nor gives back focus.
    gameObject()->SetActive(false);
}

bool GamePanelComponent::IsShown() const { return gameObject()->activeSelf(); }

void GamePanelComponent::Show() {
    if (IsShown()) return;
    if (takesFocus) {
        GameUIComponent* game = m_gameUI.Get();
        // A focus-taking panel does not open before Initialize or while the screen takes no input.
        if (!game || !game->interactable()) return;
        SoundManager::Click();
        game->OnFocusChanged(false);
    }
    gameObject()->SetActive(true);
}

void GamePanelComponent::Close() {
    if (!IsShown()) return;
    gameObject()->SetActive(false);
    if (takesFocus) {
        SoundManager::Click();
        if (GameUIComponent* game = m_gameUI.Get()) game->OnFocusChanged(true);
    }
}

bool GamePanelComponent::OnEscClick() {
    // False lets the caller offer the back key to the next panel.
    if (!IsShown()) return false;
    Close();
    return true;
}

void GamePanelComponent::InitUI(int id) {
    // Skips the click and focus steps of Show.
    m_shownId = id;
    gameObject()->SetActive(true);
}

}  // namespace vela
