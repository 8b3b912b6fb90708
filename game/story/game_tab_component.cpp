/*
 * Resets a plain tab to its rest position and deactivates it.
 */
#include "game/story/game_tab_component.h"

#include "engine/core/game_object.h"

namespace vela {

void GameTabComponent::Initialize() {
    RectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    gameObject()->SetActive(false);
}

}  // namespace vela
