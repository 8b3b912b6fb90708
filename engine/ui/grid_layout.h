#pragma once
// Places the active children of its object in a grid of equal cells: cell
// size, spacing, padding, the corner and axis it fills from, a fixed number
// of columns or rows (or as many as fit), and where the block sits when the
// rect is larger. Runs in the frame's layout phase (and on SetLayout); as a
// layout element it reports the size the cells need.

#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/layout_controller.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/ui_element.h"

namespace orin {
class FieldMap;
}

namespace orin::ui {

class GridLayout : public UIElement, public ILayoutController, public ILayoutElement {
public:
    enum class Corner : int { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class StartAxis : int { Horizontal = 0, Vertical = 1 };
    enum class Constraint : int { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
    // Where the block of cells sits in a larger rect.
    enum class Alignment : int {
        UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
        MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
        LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
    };
    struct Padding {
        float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
        void Fields(FieldMap& f);
    };

    Vec2 cellSize() const { return m_cellSize; }
    void SetCellSize(Vec2 size) { m_cellSize = size; }
    Vec2 spacing() const { return m_spacing; }
    void SetSpacing(Vec2 spacing) { m_spacing = spacing; }
    const Padding& padding() const { return m_padding; }
    void SetPadding(const Padding& p) { m_padding = p; }
    Corner startCorner() const { return m_startCorner; }
    void SetStartCorner(Corner c) { m_startCorner = c; }
    StartAxis startAxis() const { return m_startAxis; }
    void SetStartAxis(StartAxis a) { m_startAxis = a; }
    Constraint constraint() const { return m_constraint; }
    void SetConstraint(Constraint c) { m_constraint = c; }
    int constraintCount() const { return m_constraintCount; }
    void SetConstraintCount(int n) { m_constraintCount = n < 1 ? 1 : n; }
    Alignment childAlignment() const { return m_childAlignment; }
    void SetChildAlignment(Alignment a) { m_childAlignment = a; }

    // Columns and rows for the current children and rect.
    int columns() const;
    int rows() const;

    // Places the children now.
    void SetLayout() override;

    float preferredWidth() override;
    float preferredHeight() override;

    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "GridLayout"; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int ChildCount() const;
    void Shape(int count, int& cols, int& rowCount) const;

    Vec2 m_cellSize{100.0f, 100.0f};
    Vec2 m_spacing;
    Padding m_padding;
    Corner m_startCorner = Corner::UpperLeft;
    StartAxis m_startAxis = StartAxis::Horizontal;
    Constraint m_constraint = Constraint::Flexible;
    int m_constraintCount = 2;
    Alignment m_childAlignment = Alignment::UpperLeft;
};

}  // namespace orin::ui
