#pragma once
// Registers the chat cells and the chat overlays under the names their
// templates use ("ChatCellView", "NormalDialogCell", "ImageCell",
// "AnimationCell", "ThumbnailCell", "SelectCell", "SelectCellCost",
// "MonologPopoverUIComponent", "FocusedChatPopoverUIComponent",
// "ImagePopoverUIComponent", "AnimationPopoverUIComponent"), and the
// animator they play clips with ("Animator"). The boot (and tests) call it
// once per world after the toolkit's and the UI kit's registrations, before
// the templates under "Prefabs/ChatCellPrefabs/" are loaded.

namespace orin {
class ComponentRegistry;
}

namespace vela {

void RegisterChatCellComponents(orin::ComponentRegistry& registry);

}  // namespace vela
