#pragma once
// The key that shows and hides the developer tools, read once per frame for
// every helper of the world. A desktop has a key of its own for it (F12,
// Input::HasDeveloperKey), and the back key keeps its game meaning. A device
// with only a back key uses that key instead: then the press that toggles a
// helper is taken from the game, down and up, so the game's own back handling
// (a popup closing, the quit question) does not run on the same press.
// Per world; a helper arms it while it is enabled, and nothing is taken from
// the game while no helper is armed. Main thread only.

#include <cstdint>

#include "engine/core/world.h"

namespace vela {

class DeveloperToggle {
public:
    explicit DeveloperToggle(orin::World& world);
    ~DeveloperToggle();
    DeveloperToggle(const DeveloperToggle&) = delete;
    DeveloperToggle& operator=(const DeveloperToggle&) = delete;

    // The current world's toggle, made on first use.
    static DeveloperToggle& Get();

    // A helper that answers the toggle press; counted, so each Arm is paired
    // with one Disarm.
    void Arm() { ++m_armed; }
    void Disarm() {
        if (m_armed > 0) --m_armed;
    }
    bool armed() const { return m_armed > 0; }

    // Whether the toggle press came in this frame (every helper sees it).
    bool Pressed() const { return m_pressed; }

private:
    // Runs in the input phase, before any component's Update reads the keys.
    void ReadKeys();

    orin::World& m_world;
    orin::World::HookId m_hook = 0;
    int m_armed = 0;
    bool m_pressed = false;
    // A back-key press taken from the game waits for its release.
    bool m_swallowRelease = false;
};

}  // namespace vela
