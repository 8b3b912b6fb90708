#include "game/debug/developer_toggle.h"

namespace vela {

DeveloperToggle::DeveloperToggle(orin::World& world) : m_world(world) {
    m_hook = world.AddPhaseHook(orin::FramePhase::Input, [this] { ReadKeys(); });
}

DeveloperToggle::~DeveloperToggle() { m_world.RemovePhaseHook(m_hook); }

DeveloperToggle& DeveloperToggle::Get() {
    orin::World& world = orin::World::Get();
    orin::Services& services = world.services();
    if (DeveloperToggle* toggle = services.Find<DeveloperToggle>()) return *toggle;
    return services.Emplace<DeveloperToggle>(world);
}

void DeveloperToggle::ReadKeys() {
    orin::Input& input = m_world.input();
    m_pressed = false;
    if (input.HasDeveloperKey()) {
        m_swallowRelease = false;
        m_pressed = armed() && input.GetDeveloperKeyDown();
        return;
    }
    if (m_swallowRelease && (input.GetBackKeyUp() || !input.BackKeyHeld())) {
        // The release of the press that toggled a helper is not the game's.
        const bool down = input.GetBackKeyDown();
        input.ConsumeBackKey();
        m_swallowRelease = false;
        if (!down) return;
        // A new press came in the same frame as the release: it toggles again.
        m_pressed = armed();
        m_swallowRelease = m_pressed;
        return;
    }
    if (!armed() || !input.GetBackKeyDown()) return;
    m_pressed = true;
    const bool releasedToo = input.GetBackKeyUp() && !input.BackKeyHeld();
    input.ConsumeBackKey();
    m_swallowRelease = !releasedToo;
}

}  // namespace vela
