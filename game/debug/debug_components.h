#pragma once
// Registers the developer tools' component types with a world's registry.

namespace orin {
class ComponentRegistry;
}

namespace vela {

void RegisterDebugComponents(orin::ComponentRegistry& registry);

}  // namespace vela
