/*
 * Ties the UI kit's component types to name strings in the registry it is given, and touches no
 * other state.
 */
#include "game/ui/ui_kit_components.h"

#include "engine/resources/component_registry.h"
#include "game/ui/button.h"
#include "game/ui/button_alpha_fade_effect.h"
#include "game/ui/popup_manager.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"
#include "game/ui/safe_area_component.h"
#include "game/ui/ui_popup_main.h"

namespace vela {

void RegisterUIKitComponents(orin::ComponentRegistry& registry) {
    // The strings are literals separate from the C++ type names: renaming a class leaves them
    // unchanged, while editing one breaks templates that use the old name.
    registry.Register<UIExtension::Button>("UIExtension.Button");
    registry.Register<ButtonAlphaFadeEffect>("ButtonAlphaFadeEffect");
    registry.Register<SafeAreaComponent>("SafeAreaComponent");
    registry.Register<PopupMessage>("PopupMessage");
    registry.Register<PopupMessageUtility>("PopupMessageUtility");
    registry.Register<PopupManager>("PopupManager");
    registry.Register<UI_PopupMain>("UI_PopupMain");
}

}  // namespace vela
