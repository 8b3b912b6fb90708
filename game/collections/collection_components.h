#pragma once
// Registers the collection screens' components (tabs, cells, panels, note
// rows, the tab bar's marks) under the names their templates use.

namespace orin {
class ComponentRegistry;
}

namespace vela {

void RegisterCollectionComponents(orin::ComponentRegistry& registry);

}  // namespace vela
