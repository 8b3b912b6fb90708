#pragma once
// Registers the story player's components under their type names so the
// chat tab's template can name them: the chat tab itself and, through the
// cells' own list, every chat cell and overlay. Front ends and tests call it
// once per world before loading the chat templates.

namespace orin {
class ComponentRegistry;
}

namespace vela {

void RegisterStoryComponents(orin::ComponentRegistry& registry);

}  // namespace vela
