#pragma once
// Draws the eye to a button: while its object is enabled and the button is
// interactable, the button's graphic pulses between its own colour and that
// colour at half opacity, starting after a delay. Sits beside the button on a
// template or scene object; the pulse is a tween that stops, with the colour
// restored, as soon as the object is disabled.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela {

class ButtonAlphaFadeEffect : public orin::Component {
public:
    static constexpr float PULSE_ALPHA = 0.5f;
    static constexpr float PULSE_DURATION = 0.3f;

    float m_DelayTime = 1.0f;
    orin::Ref<orin::ui::Button> m_Button;

    // Sets the button from code and remembers its graphic's colour, as a
    // template's button is remembered when the effect is created.
    void SetButton(orin::ui::Button* button);
    const orin::Color& rememberedColor() const { return m_color; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "ButtonAlphaFadeEffect"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Remember();

    orin::Color m_color = orin::Color::White();
};

}  // namespace vela
