/*
 * Moves a button's colour and scale between normal, pressed and disabled looks. Pointer handlers
 * tween straight to their look, while a change of the interactable state arrives through
 * DoStateTransition and is carried out by OnStateChanged. Both compare or record
 * m_shownInteractable, which keeps repeated transitions from restarting the tweens. TweenColor and
 * TweenScale end their previous tween before starting another, and OnDisable sets the resting look
 * without any.
 */
#include "game/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/tween/tween_body.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/media/sound_manager.h"

namespace vela::UIExtension {

void Button::SetInteractable(bool value) {
    // Compared before the base call, after which interactable() would already report the new
    // value.
    const bool changed = interactable() != value;
    orin::ui::Button::SetInteractable(value);  // a change reaches OnStateChanged through DoStateTransition
    if (!changed) OnStateChanged();
}

void Button::OnStateChanged() {
    const bool on = interactable();
    m_shownInteractable = on;
    if (HasTransition(ColorFade)) TweenColor(on ? colorOnNormal : colorOnDisabled);
    if (HasTransition(Scale)) TweenScale(on ? 1.0f : scaleFactorOnDisabled);
}

void Button::OnPointerDown(orin::ui::PointerEventData& eventData) {
    // Tested before the base handler, so a disabled button is not put into the toolkit's pressed
    // state either.
    if (!IsInteractable()) return;
    orin::ui::Button::OnPointerDown(eventData);
    if (HasTransition(ColorFade)) TweenColor(colorOnPressed);
    if (HasTransition(Scale)) TweenScale(scaleFactorOnPressed);
}

void Button::OnPointerUp(orin::ui::PointerEventData& eventData) {
    // The base handler runs even when the button was disabled during the press, so the toolkit
    // still gets the release. The return below then leaves the disabled look in place.
    orin::ui::Button::OnPointerUp(eventData);
    if (!IsInteractable()) return;
    if (HasTransition(ColorFade)) TweenColor(colorOnNormal);
    if (HasTransition(Scale)) TweenScale(1.0f);
    // The sound belongs to the release; OnPointerClick plays none.
    if (HasTransition(Sound)) SoundManager::Click();
}

void Button::OnPointerClick(orin::ui::PointerEventData& /*eventData*/) {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnProcessOnClick() { onClick.Invoke(); }

void Button::DoStateTransition(SelectionState /*state*/, bool /*instant*/) {
    // Called on every press, release and enable; only a change of the
    // interactable state changes the look here.
    const bool on = interactable();
    // The first call only records the state, so a button keeps the look it was set up with instead
    // of tweening as it appears.
    if (!m_shownInteractable) {
        m_shownInteractable = on;
        return;
    }
    if (*m_shownInteractable != on) OnStateChanged();
}

void Button::OnDisable() {
    orin::ui::Button::OnDisable();
    // Tweens would go on while the button waits in a pool and a release it
    // never got would leave it pressed; it shows its resting look at once.
    if (orin::tween::TweenBody* t = m_colorTween.Get()) t->Kill();
    if (orin::tween::TweenBody* t = m_scaleTween.Get()) t->Kill();
    const bool on = interactable();
    if (HasTransition(ColorFade)) {
        if (orin::ui::Graphic* g = targetGraphic()) g->SetColor(on ? colorOnNormal : colorOnDisabled);
    }
    if (HasTransition(Scale)) {
        const float s = on ? 1.0f : scaleFactorOnDisabled;
        if (auto* rect = GetComponent<orin::ui::RectTransform>()) rect->SetLocalScale({s, s, s});
    }
    // Recorded because the look now matches: the next DoStateTransition with the same state starts
    // no tween.
    m_shownInteractable = on;
}

void Button::TweenColor(orin::Color to) {
    orin::ui::Graphic* g = targetGraphic();
    if (!g) return;
    // Two live tweens would both write the colour, for instance when a quick release follows a
    // press within transitionDuration.
    if (orin::tween::TweenBody* t = m_colorTween.Get()) t->Kill();
    m_colorTween = orin::tween::DOColor(g, to, transitionDuration);
}

void Button::TweenScale(float to) {
    auto* rect = GetComponent<orin::ui::RectTransform>();
    if (!rect) return;
    // Same rule as for the colour: a press still shrinking the button must not fight the release
    // that restores it.
    if (orin::tween::TweenBody* t = m_scaleTween.Get()) t->Kill();
    m_scaleTween = orin::tween::DOScale(rect, to, transitionDuration);
}

void Button::Fields(orin::FieldMap& f) {
    // Without this call the toolkit button's own fields would not reach the map.
    orin::ui::Button::Fields(f);
    f("transitionType", transitionType);
    f("text", text);
    f("transitionDuration", transitionDuration);
    f("scaleFactorOnPressed", scaleFactorOnPressed);
    f("scaleFactorOnDisabled", scaleFactorOnDisabled);
    f("colorOnNormal", colorOnNormal);
    f("colorOnPressed", colorOnPressed);
    f("colorOnDisabled", colorOnDisabled);
}

}  // namespace vela::UIExtension
