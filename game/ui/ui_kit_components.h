#pragma once
// Registers the UI kit's components under the names templates use:
// "UIExtension.Button", "ButtonAlphaFadeEffect", "SafeAreaComponent",
// "PopupMessage", "PopupMessageUtility", "PopupManager", "UI_PopupMain".
// The boot (and tests) call it once per world, after the toolkit's own
// RegisterComponents and before any template is loaded.

namespace orin {
class ComponentRegistry;
}

namespace vela {

void RegisterUIKitComponents(orin::ComponentRegistry& registry);

}  // namespace vela
