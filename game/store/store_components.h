#pragma once
// Registers the store's components for the templates.

namespace orin {
class ComponentRegistry;
}

namespace vela {

void RegisterStoreComponents(orin::ComponentRegistry& registry);

}  // namespace vela
