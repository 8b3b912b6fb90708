#pragma once
// A picture: a sprite drawn in the rect, tinted by the colour. Simple images
// stretch the sprite (or fit it, keeping its proportions, with
// preserveAspect); sliced images keep the sprite's borders at their size and
// stretch the middle (panels, bubbles); filled images show a part of the
// sprite (bars). Its preferred size is the sprite's size (the border sum for
// sliced images).

#include <string_view>

#include "engine/resources/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"

namespace orin::ui {

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type : int { Simple = 0, Sliced = 1, Filled = 3 };
    enum class FillMethod : int { Horizontal = 0, Vertical = 1 };

    const SpriteRef& sprite() const { return m_sprite; }
    void SetSprite(SpriteRef sprite) { m_sprite = std::move(sprite); }
    Type type() const { return m_type; }
    void SetType(Type type) { m_type = type; }
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool on) { m_preserveAspect = on; }
    bool fillCenter() const { return m_fillCenter; }
    void SetFillCenter(bool on) { m_fillCenter = on; }
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod m) { m_fillMethod = m; }
    // 0..1, from the left (horizontal) or the bottom (vertical).
    float fillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);

    // Sizes the rect to the sprite (its anchors should be together).
    void SetNativeSize();

    float preferredWidth() override;
    float preferredHeight() override;

    void Draw(DrawList& list) const override;

    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "Image"; }

private:
    SpriteRef m_sprite;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    bool m_preserveAspect = false;
    bool m_fillCenter = true;
    float m_fillAmount = 1.0f;
};

}  // namespace orin::ui
