#pragma once
// The hourglass of the title screen: it spins while the boot loads and pulses
// once the title waits for the player's tap. Both animations are tweens on the
// icon; stopping one puts the icon back as it was (no turn, opaque white).

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/image.h"

namespace orin {
class FieldMap;
}

namespace vela {

class SandGlass : public orin::Component {
public:
    orin::Ref<orin::ui::Image> icon;

    // Endless full turns added to the current rotation, 1 s each, in-out cubic.
    void Begin();
    // Ends the turns at their end, then fades the icon to half-transparent
    // white and back, 1 s each way, in cubic, endlessly.
    void End();

    bool IsSpinning() const { return m_rotation.IsActive(); }
    bool IsPulsing() const { return m_pulse.IsActive(); }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "SandGlass"; }

private:
    orin::tween::Tween m_rotation;
    orin::tween::Tween m_pulse;
};

}  // namespace vela
