/*
 * Binds the names written in the chat templates to the classes that stand behind them, in one call
 * on the registry it is given.
 */
#include "game/story/chat_cell_components.h"

#include "engine/anim/animator.h"
#include "engine/resources/component_registry.h"
#include "game/story/animation_cell.h"
#include "game/story/animation_popover_ui_component.h"
#include "game/story/chat_cell_view.h"
#include "game/story/focused_chat_popover_ui_component.h"
#include "game/story/image_cell.h"
#include "game/story/image_popover_ui_component.h"
#include "game/story/monolog_popover_ui_component.h"
#include "game/story/normal_dialog_cell.h"
#include "game/story/select_cell.h"
#include "game/story/select_cell_cost.h"
#include "game/story/thumbnail_cell.h"

namespace vela {

// The strings are a contract with the template data: a renamed class must keep its old string
// unless the templates change with it. A new cell or overlay needs its own line here before a
// template can name it.
void RegisterChatCellComponents(orin::ComponentRegistry& registry) {
    // This one comes from the engine, not the game, and is registered here because the animated
    // cells and overlays refer to it.
    registry.Register<orin::anim::Animator>("Animator");
    registry.Register<ChatCellView>("ChatCellView");
    registry.Register<NormalDialogCell>("NormalDialogCell");
    registry.Register<ImageCell>("ImageCell");
    registry.Register<AnimationCell>("AnimationCell");
    registry.Register<ThumbnailCell>("ThumbnailCell");
    registry.Register<SelectCell>("SelectCell");
    registry.Register<SelectCellCost>("SelectCellCost");
    registry.Register<MonologPopoverUIComponent>("MonologPopoverUIComponent");
    registry.Register<FocusedChatPopoverUIComponent>("FocusedChatPopoverUIComponent");
    registry.Register<ImagePopoverUIComponent>("ImagePopoverUIComponent");
    registry.Register<AnimationPopoverUIComponent>("AnimationPopoverUIComponent");
}

}  // namespace vela
