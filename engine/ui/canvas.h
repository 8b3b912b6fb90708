#pragma once
// The root of a UI tree: a top-level object whose rect is the design canvas
// (1080 x 1920 unless set), spanning (0, 0) to its size in canvas units, the
// space pointer positions arrive in. Front ends scale it to the window.
// Registers with the world's UISystem while enabled, which hit-tests and
// draws canvases in sorting order (then in the order they were enabled). A
// Canvas below another one is an ordinary panel of its parent.

#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/ui_element.h"

namespace orin {
class FieldMap;
}

namespace orin::ui {

class DrawList;

class Canvas : public UIElement {
public:
    static constexpr Vec2 kDesignSize{1080.0f, 1920.0f};

    Vec2 referenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(Vec2 size);
    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    // True for a canvas with no canvas above it.
    bool isRootCanvas() const;

    // Appends the quads of every active graphic below, in draw order.
    void BuildDrawList(DrawList& list) const;

    void Fields(FieldMap& f);
    void OnFieldsApplied();
    std::string_view TypeName() const override { return "Canvas"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Drive();

    Vec2 m_referenceResolution = kDesignSize;
    int m_sortingOrder = 0;
};

}  // namespace orin::ui
