/*
 * Pulses a button's graphic from enable to disable. Awake or SetButton stores the graphic's colour
 * in m_color, and OnDisable writes it back, so the colour has to be remembered while the graphic
 * is at rest, not in mid-pulse.
 */
#include "game/ui/button_alpha_fade_effect.h"

#include "engine/resources/field_map.h"
#include "engine/tween/tween.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/graphic.h"
#include "game/ui/accessibility.h"

namespace vela {

void ButtonAlphaFadeEffect::SetButton(orin::ui::Button* button) {
    m_Button = button;
    Remember();
}

void ButtonAlphaFadeEffect::Remember() {
    orin::ui::Button* button = m_Button.Get();
    if (!button) return;
    if (orin::ui::Graphic* g = button->targetGraphic()) m_color = g->color();
}

void ButtonAlphaFadeEffect::Awake() { Remember(); }

void ButtonAlphaFadeEffect::OnEnable() {
    orin::ui::Button* button = m_Button.Get();
    if (!button || !button->interactable() || !Accessibility::Get().pulsesRun()) return;
    orin::ui::Graphic* g = button->targetGraphic();
    if (!g) return;
    orin::Color faded = m_color;
    faded.a = PULSE_ALPHA;
    // Each leg takes 0.3 s and Yoyo plays it back, so a full pulse lasts 0.6 s and repeats until
    // killed.
    orin::tween::DOColor(g, faded, PULSE_DURATION)->SetDelay(m_DelayTime)->SetLoops(-1, orin::tween::LoopType::Yoyo);
}

void ButtonAlphaFadeEffect::OnDisable() {
    orin::ui::Button* button = m_Button.Get();
    if (!button) return;
    orin::ui::Graphic* g = button->targetGraphic();
    if (!g) return;
    // Killed by target, as no handle is kept, and before the colour is restored, which a live
    // tween would overwrite.
    orin::tween::DOKill(orin::Ref<orin::Object>(g));
    g->SetColor(m_color);
}

void ButtonAlphaFadeEffect::Fields(orin::FieldMap& f) {
    f("m_DelayTime", m_DelayTime);
    f("m_Button", m_Button);
}

}  // namespace vela
