#pragma once
// Clips what lies below its object to its rect: outside it nothing below is
// drawn or hit. A scroll view's viewport carries one. Its own graphic (if
// any) is drawn only when showMaskGraphic is set, and still takes hits.

#include <string_view>

#include "engine/ui/ui_element.h"

namespace orin {
class FieldMap;
}

namespace orin::ui {

class Mask : public UIElement {
public:
    bool showMaskGraphic() const { return m_showMaskGraphic; }
    void SetShowMaskGraphic(bool on) { m_showMaskGraphic = on; }
    // Whether a canvas point is inside the clipped area.
    bool Contains(Vec2 canvasPoint) const { return rectTransform()->ContainsWorldPoint(canvasPoint); }

    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "Mask"; }

private:
    bool m_showMaskGraphic = true;
};

}  // namespace orin::ui
