#pragma once
// Registers the route map's components with the template loader.

namespace orin {
class ComponentRegistry;
}

namespace vela {

void RegisterTimelineComponents(orin::ComponentRegistry& registry);

}  // namespace vela
