/*
 * Runs the two endless tweens of the icon, first the turn and then the pulse. The handles are kept
 * so that a running tween can be stopped before the next one starts.
 */
#include "game/boot/sand_glass.h"

#include "engine/resources/field_map.h"
#include "engine/tween/tween_body.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/image.h"
#include "game/ui/accessibility.h"

namespace vela {

void SandGlass::Fields(orin::FieldMap& f) { f("icon", icon); }

void SandGlass::Begin() {
    orin::ui::Image* image = icon.Get();
    if (!image) return;
    // The old turn has to go first: its OnKill sets the angle to zero, and the new turn is
    // relative to the angle it finds.
    m_rotation->Kill();
    orin::Ref<orin::ui::Image> target = icon;
    m_rotation = orin::tween::DORotate(image->rectTransform(), 360.0f, 1.0f);
    m_rotation->SetRelative();
    m_rotation->SetEase(orin::tween::Ease::InOutCubic);
    m_rotation->SetLoops(-1, orin::tween::LoopType::Restart);
    // The callback holds its own Ref and checks it, because the image may be gone when the tween
    // is killed.
    m_rotation->OnKill([target] {
        if (orin::ui::Image* i = target.Get()) i->rectTransform()->SetLocalEulerZ(0.0f);
    });
}

void SandGlass::End() {
    m_rotation->Kill(true);
    orin::ui::Image* image = icon.Get();
    if (!image) return;
    m_pulse->Kill();
    // With pulses turned off the method stops here, after both old tweens are killed, and the icon
    // stays still.
    if (!Accessibility::Get().pulsesRun()) return;
    orin::Ref<orin::ui::Image> target = icon;
    m_pulse = orin::tween::DOColor(image, orin::Color{1.0f, 1.0f, 1.0f, 0.5f}, 1.0f);
    m_pulse->SetEase(orin::tween::Ease::InCubic);
    m_pulse->SetLoops(-1, orin::tween::LoopType::Yoyo);
    m_pulse->OnKill([target] {
        if (orin::ui::Image* i = target.Get()) i->SetColor(orin::Color::White());
    });
}

}  // namespace vela
