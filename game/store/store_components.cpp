/*
 * Ties the names StoreUIComponent, StoreButton and PluginManager to their classes in the registry,
 * so that templates can ask for them by name.
 */
#include "game/store/store_components.h"

#include "engine/resources/component_registry.h"
#include "game/store/plugin_manager.h"
#include "game/store/store_button.h"
#include "game/store/store_ui_component.h"

namespace vela {

void RegisterStoreComponents(orin::ComponentRegistry& registry) {
    registry.Register<StoreUIComponent>("StoreUIComponent");
    registry.Register<StoreButton>("StoreButton");
    registry.Register<PluginManager>("PluginManager");
}

}  // namespace vela
