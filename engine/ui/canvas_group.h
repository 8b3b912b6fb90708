#pragma once
// Fades everything drawn below its object together: the colours of its
// object's graphic and of every graphic below it are drawn with their alpha
// times the group's (nested groups multiply). A panel that cross-fades
// instead of sliding carries one. Hit-testing is not affected: a caller that
// fades a panel out turns its input off as it would for a slide.

#include <string_view>

#include "engine/ui/ui_element.h"

namespace orin {
class FieldMap;
}

namespace orin::ui {

class CanvasGroup : public UIElement {
public:
    float alpha() const { return m_alpha; }
    // Clamped to 0..1.
    void SetAlpha(float alpha);

    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "CanvasGroup"; }

private:
    float m_alpha = 1.0f;
};

}  // namespace orin::ui
