#include "game/story/story_components.h"

#include "engine/resources/component_registry.h"
#include "game/story/chat_cell_components.h"
#include "game/story/chat_ui_component.h"

namespace vela {

void RegisterStoryComponents(orin::ComponentRegistry& registry) {
    registry.Register<ChatUIComponent>("ChatUIComponent");
    RegisterChatCellComponents(registry);
}

}  // namespace vela
