#pragma once
// How one story text (a bubble's line, a choice, an overlay's line, a
// speaker's name) looks under the player's reading options. Added to the
// text's object the first time the text is styled; it keeps the template's
// size and colours, so every restyle starts from them and switching an
// option off gives the template's look back exactly. The plate is the
// nearest picture above the text (its bubble, button or name plate).
//
// Callers restyle before they measure the text, so a bubble is sized for
// the scaled text; the chat measures its rows again when an option changes.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"

namespace orin::ui {
class Text;
}

namespace vela {

class StoryTextLook : public orin::Component {
public:
    // Styles `text` for the options now: its size scaled by the text size
    // (unless `sized` is false: a name plate of fixed height keeps its size),
    // its ink and plate for high contrast.
    static void Apply(orin::ui::Text& text, bool sized = true);

    float baseFontSize() const { return m_fontSize; }
    orin::ui::Image* plate() const { return m_plate.Get(); }

    std::string_view TypeName() const override { return "StoryTextLook"; }

private:
    void Capture(orin::ui::Text& text);
    void Restyle(orin::ui::Text& text, bool sized);

    bool m_captured = false;
    float m_fontSize = 0.0f;
    orin::Color m_ink;
    orin::Ref<orin::ui::Image> m_plate;
    orin::Color m_plateColor;
    bool m_plateChanged = false;
};

}  // namespace vela
