/*
 * Derives a state from the interactable and pressed flags and shows it as a tint on the target
 * graphic. Changes run through UpdateState, which works the state out afresh and passes it to the
 * virtual DoStateTransition, where derived controls can react. OnDisable resets the tint directly
 * instead, and OnEnable applies the state again.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"

namespace orin::ui {

void Selectable::ColorBlock::Fields(FieldMap& f) {
    f("normalColor", normalColor);
    f("pressedColor", pressedColor);
    f("disabledColor", disabledColor);
}

void Selectable::SetInteractable(bool on) {
    if (m_interactable == on) return;
    m_interactable = on;
    // Forgets a press in progress, so its release is ignored and the control does not come back
    // looking pressed.
    if (!on) m_pressed = false;
    UpdateState(false);
}

bool Selectable::IsInteractable() const { return m_interactable && isActiveAndEnabled(); }

void Selectable::SetTargetGraphic(Graphic* g) {
    m_targetGraphic = g;
    UpdateState(true);
}

void Selectable::SetTransition(Transition t) {
    m_transition = t;
    UpdateState(true);
}

void Selectable::SetColors(const ColorBlock& c) {
    m_colors = c;
    UpdateState(true);
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // Disabled wins over pressed. Only the flag counts here, while IsInteractable also asks for an
    // active, enabled component.
    if (!m_interactable) return SelectionState::Disabled;
    return m_pressed ? SelectionState::Pressed : SelectionState::Normal;
}

void Selectable::OnPointerDown(PointerEventData& /*eventData*/) {
    if (!IsInteractable()) return;
    m_pressed = true;
    UpdateState(false);
}

void Selectable::OnPointerUp(PointerEventData& /*eventData*/) {
    if (!m_pressed) return;
    m_pressed = false;
    UpdateState(false);
}

void Selectable::Awake() {
    // A graphic assigned earlier takes precedence over the one on this object.
    if (!m_targetGraphic) m_targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { UpdateState(true); }

void Selectable::OnDisable() {
    m_pressed = false;
    if (m_transition == Transition::ColorTint) {
        if (Graphic* g = m_targetGraphic.Get()) g->SetTint(Color::White());
    }
}

void Selectable::UpdateState(bool instant) {
    // Without an object only the fields change; OnEnable applies the tint later.
    if (!gameObject()) return;
    DoStateTransition(currentSelectionState(), instant);
}

void Selectable::DoStateTransition(SelectionState state, bool /*instant*/) {
    if (m_transition != Transition::ColorTint) return;
    Graphic* g = m_targetGraphic.Get();
    if (!g) return;
    switch (state) {
        case SelectionState::Normal:
            g->SetTint(m_colors.normalColor);
            break;
        case SelectionState::Pressed:
            g->SetTint(m_colors.pressedColor);
            break;
        case SelectionState::Disabled:
            g->SetTint(m_colors.disabledColor);
            break;
    }
}

void Selectable::Fields(FieldMap& f) {
    f("interactable", m_interactable);
    f("targetGraphic", m_targetGraphic);
    f("transition", m_transition);
    f("colors", m_colors);
}

}  // namespace orin::ui
