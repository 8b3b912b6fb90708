/*
 * Switches the tab's whole object on when it appears and off when it disappears.
 */
#include "game/story/tab_ui_component.h"

#include "engine/core/game_object.h"

namespace vela {

void TabUIComponent::OnComponentAppears() { gameObject()->SetActive(true); }

void TabUIComponent::OnComponentDisappears() { gameObject()->SetActive(false); }

}  // namespace vela
