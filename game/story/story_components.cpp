/*
 * Registers the chat tab and the skip button under their type names, then hands the same registry
 * on for the cells' own entries.
 */
#include "game/story/story_components.h"

#include "engine/resources/component_registry.h"
#include "game/story/chat_cell_components.h"
#include "game/story/chat_ui_component.h"
#include "game/story/story_skip_button.h"

namespace vela {

void RegisterStoryComponents(orin::ComponentRegistry& registry) {
    registry.Register<ChatUIComponent>("ChatUIComponent");
    registry.Register<StorySkipButton>("StorySkipButton");
    RegisterChatCellComponents(registry);
}

}  // namespace vela
