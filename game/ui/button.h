#pragma once
// The game's button: the toolkit's button (interactable state, target graphic,
// click event) with press feedback of its own. On press it tweens its colour
// and scale to the pressed look, on release back to normal and plays the
// click sound, each as its transition flags say; a button that is not
// interactable takes no press at all. Lives on a template or scene object;
// every handler runs inside the event system's input pass.

#include <optional>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace orin {
class FieldMap;
}

namespace vela::UIExtension {

// Bit flags; a button combines them.
enum TransitionType : int {
    Scale = 1,
    ColorFade = 2,
    Sound = 4,
};

class Button : public orin::ui::Button {
public:
    TransitionType transitionType = static_cast<TransitionType>(Scale | ColorFade | Sound);
    // The label the screens write to.
    orin::Ref<orin::ui::Text> text;
    float transitionDuration = 0.1f;
    float scaleFactorOnPressed = 0.95f;
    float scaleFactorOnDisabled = 1.0f;
    orin::Color colorOnNormal = orin::Color::White();
    orin::Color colorOnPressed{0.85f, 0.85f, 0.85f, 1.0f};
    orin::Color colorOnDisabled{0.6f, 0.6f, 0.6f, 0.8f};

    bool HasTransition(TransitionType flag) const { return (transitionType & flag) != 0; }

    bool Interactable() const { return interactable(); }
    // Sets the toolkit's interactable state, then runs OnStateChanged (once,
    // also when the state stays the same). Setting it through the toolkit's
    // Selectable runs OnStateChanged as well when the state changes.
    void SetInteractable(bool value);
    // Tweens colour and scale to the look of the current interactable state.
    virtual void OnStateChanged();

    void OnPointerDown(orin::ui::PointerEventData& eventData) override;
    void OnPointerUp(orin::ui::PointerEventData& eventData) override;
    void OnPointerClick(orin::ui::PointerEventData& eventData) override;
    // Runs the click event whatever the state (for subclasses).
    virtual void OnProcessOnClick();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "UIExtension.Button"; }

protected:
    // The toolkit's tint is replaced by the colour tweens.
    void DoStateTransition(SelectionState state, bool instant) override;
    // A pooled button that is hidden mid-press comes back at rest.
    void OnDisable() override;

private:
    void TweenColor(orin::Color to);
    void TweenScale(float to);

    orin::tween::Tween m_colorTween;
    orin::tween::Tween m_scaleTween;
    // The interactable state the look last followed; empty until enabled.
    std::optional<bool> m_shownInteractable;
};

}  // namespace vela::UIExtension
