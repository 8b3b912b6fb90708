/*
 * Binds the developer tools' component types to the names under which the registry knows them.
 */
#include "game/debug/debug_components.h"

#include "engine/resources/component_registry.h"
#include "game/debug/game_helper.h"
#include "game/debug/game_helper_ui.h"
#include "game/debug/stat_viewer.h"
#include "game/debug/test_code.h"
#include "game/debug/util_game_helper.h"

namespace vela {

void RegisterDebugComponents(orin::ComponentRegistry& registry) {
    registry.Register<Tools::GameHelper::GameHelper>("GameHelper");
    registry.Register<Tools::GameHelper::GameHelperUI>("GameHelperUI");
    registry.Register<Tools::GameHelper::StatViewer>("StatViewer");
    // A different class from the GameHelper registered above, so it needs a name of its own.
    registry.Register<util::GameHelper>("vela.util.GameHelper");
    registry.Register<TestCode>("TestCode");
}

}  // namespace vela
