/*
 * Looks the link up in the current world's services on every call.
 */
#include "game/settings/settings_flow.h"

#include "engine/core/world.h"

namespace vela {

SettingsFlowLink& SettingsFlowLink::Get() { return orin::World::Current()->services().Get<SettingsFlowLink>(); }

}  // namespace vela
