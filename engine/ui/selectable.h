#pragma once
// Base of the controls a player presses: an interactable flag, a target
// graphic tinted by the control's state (normal, pressed, disabled) and the
// press and release hooks that derived controls (the game's own button)
// extend. Not interactable, it ignores presses. Tints go through
// Graphic::SetTint, so they combine with the graphic's own colour.

#include <string_view>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_element.h"

namespace orin {
class FieldMap;
}

namespace orin::ui {

class Selectable : public UIElement, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition : int { None = 0, ColorTint = 1 };
    enum class SelectionState : int { Normal = 0, Pressed = 1, Disabled = 2 };

    struct ColorBlock {
        Color normalColor = Color::White();
        Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        void Fields(FieldMap& f);
    };

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on);
    // Interactable, active and enabled.
    bool IsInteractable() const;
    bool IsPressed() const { return m_pressed; }

    Graphic* targetGraphic() const { return m_targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* g);
    Transition transition() const { return m_transition; }
    void SetTransition(Transition t);
    const ColorBlock& colors() const { return m_colors; }
    void SetColors(const ColorBlock& c);

    SelectionState currentSelectionState() const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "Selectable"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Called whenever the state may have changed; the base applies the tint.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void UpdateState(bool instant);

private:
    bool m_interactable = true;
    bool m_pressed = false;
    Ref<Graphic> m_targetGraphic;
    Transition m_transition = Transition::ColorTint;
    ColorBlock m_colors;
};

}  // namespace orin::ui
