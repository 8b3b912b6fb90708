/*
 * Init only stores display values in the current world's settings object; it makes no window call
 * itself.
 */
#include "game/boot/app_configuration.h"

#include "engine/core/world.h"

namespace vela {

// Looked up on every call, so the result follows whichever world is current.
DisplaySettings& DisplaySettings::Get() { return orin::World::Get().services().Get<DisplaySettings>(); }

void AppConfiguration::Init() {
    DisplaySettings& display = DisplaySettings::Get();
    display.targetFrameRate = TARGET_FRAME_RATE;
    display.orientation = ScreenOrientation::Portrait;
    display.sleepTimeout = DisplaySettings::kNeverSleep;
}

}  // namespace vela
