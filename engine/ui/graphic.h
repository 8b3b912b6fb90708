#pragma once
// Base of everything the UI draws and hit-tests: a colour (RGBA), whether it
// takes pointer events (raycast target) and the component's enabled flag.
// Image derives from it, and so does the Text component (which also
// implements ILayoutElement and ITextElement). The event system hit-tests
// active, enabled raycast targets; Canvas::BuildDrawList asks each active
// graphic to Draw itself. Selectables tint their target graphic through
// SetTint, which multiplies into the colour when drawn, so a game script that
// tweens the colour and a button's pressed tint do not fight.

#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/ui_element.h"

namespace orin {
class FieldMap;
}

namespace orin::ui {

class DrawList;

class Graphic : public UIElement {
public:
    const Color& color() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    float alpha() const { return m_color.a; }
    void SetAlpha(float a) { m_color.a = a; }

    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool on) { m_raycastTarget = on; }

    const Color& tint() const { return m_tint; }
    void SetTint(Color c) { m_tint = c; }
    // The colour the renderer uses: colour times tint.
    Color drawColor() const {
        return {m_color.r * m_tint.r, m_color.g * m_tint.g, m_color.b * m_tint.b, m_color.a * m_tint.a};
    }

    // Whether a canvas point hits this graphic; the default is its rect.
    virtual bool Raycast(Vec2 canvasPoint) const;
    // Adds this graphic's quads; the base draws nothing.
    virtual void Draw(DrawList& list) const;

    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "Graphic"; }

private:
    Color m_color = Color::White();
    Color m_tint = Color::White();
    bool m_raycastTarget = true;
};

}  // namespace orin::ui
