/*
 * Places child objects in a grid of equal cells. Shape turns a child count into columns and rows,
 * from a fixed count or from the room in the rect, and the placement, the size queries and the
 * column and row getters all rely on it. SetLayout then aligns the whole block inside the padding
 * and overwrites each child's anchors, size and position. Nothing is cached, so results follow the
 * current children and rect, and the component registers with the UI system while enabled.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/ui_system.h"

namespace orin::ui {

void GridLayout::Padding::Fields(FieldMap& f) {
    f("left", left);
    f("right", right);
    f("top", top);
    f("bottom", bottom);
}

// Must skip the same children as the loop in SetLayout; otherwise the cell index would run past
// the grid computed from this count.
int GridLayout::ChildCount() const {
    int n = 0;
    for (const auto& child : gameObject()->Children()) {
        if (child->activeSelf() && !child->IsDestroyed() && child->GetComponent<RectTransform>()) ++n;
    }
    return n;
}

void GridLayout::Shape(int count, int& cols, int& rowCount) const {
    if (count <= 0) {
        cols = rowCount = 0;
        return;
    }
    // Rounds up, so a part-filled line gets its own row or column: 7 cells at 3 per line give (7 +
    // 2) / 3 = 3 lines.
    auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };
    if (m_constraint == Constraint::FixedColumnCount) {
        // Capped by the count so that two children in a three-column grid form a block two cells
        // wide, and alignment centres what is really there.
        cols = std::min(m_constraintCount, count);
        rowCount = ceilDiv(count, m_constraintCount);
        return;
    }
    if (m_constraint == Constraint::FixedRowCount) {
        rowCount = std::min(m_constraintCount, count);
        cols = ceilDiv(count, m_constraintCount);
        return;
    }
    // As many as fit along the start axis.
    const Rect r = rectTransform()->rect();
    if (m_startAxis == StartAxis::Horizontal) {
        // One spacing is added because n cells have only n - 1 gaps: a width of 320 with 100-unit
        // cells and spacing 10 gives 330 / 110 = 3 columns.
        const float room = r.width - m_padding.left - m_padding.right + m_spacing.x;
        const float step = m_cellSize.x + m_spacing.x;
        // The 0.001 keeps an exact fit from losing a column to float rounding. The minimum of 1
        // holds even when the rect is too small, and keeps the division below valid.
        cols = step > 0.0f ? std::max(1, static_cast<int>(std::floor(room / step + 0.001f))) : 1;
        cols = std::min(cols, count);
        rowCount = ceilDiv(count, cols);
    } else {
        const float room = r.height - m_padding.top - m_padding.bottom + m_spacing.y;
        const float step = m_cellSize.y + m_spacing.y;
        rowCount = step > 0.0f ? std::max(1, static_cast<int>(std::floor(room / step + 0.001f))) : 1;
        rowCount = std::min(rowCount, count);
        cols = ceilDiv(count, rowCount);
    }
}

int GridLayout::columns() const {
    int c = 0, r = 0;
    Shape(ChildCount(), c, r);
    return c;
}

int GridLayout::rows() const {
    int c = 0, r = 0;
    Shape(ChildCount(), c, r);
    return r;
}

void GridLayout::SetLayout() {
    if (!gameObject()) return;
    const int count = ChildCount();
    int cols = 0, rowCount = 0;
    Shape(count, cols, rowCount);
    // With no children both dimensions are 0, and the modulo and division in the loop would divide
    // by zero.
    if (count == 0) return;
    const Rect r = rectTransform()->rect();
    const float blockW = static_cast<float>(cols) * m_cellSize.x + static_cast<float>(cols - 1) * m_spacing.x;
    const float blockH = static_cast<float>(rowCount) * m_cellSize.y + static_cast<float>(rowCount - 1) * m_spacing.y;
    const int align = static_cast<int>(m_childAlignment);
    // Relies on the alignment values running row by row from the top left: value 5 gives 5 % 3 =
    // 2, right, and 5 / 3 = 1, middle.
    const float ax = static_cast<float>(align % 3) * 0.5f;  // 0 left, 0.5 centre, 1 right
    const float ay = static_cast<float>(align / 3) * 0.5f;  // 0 top, 0.5 middle, 1 bottom
    // Shares out the leftover width: 400 units with a 320-unit block, no padding and centre
    // alignment start at 40. A block wider than the room gives a negative leftover and, centred,
    // sticks out equally on both sides.
    const float startX = m_padding.left + (r.width - m_padding.left - m_padding.right - blockW) * ax;
    const float startY = m_padding.top + (r.height - m_padding.top - m_padding.bottom - blockH) * ay;
    const bool fromRight = m_startCorner == Corner::UpperRight || m_startCorner == Corner::LowerRight;
    const bool fromBottom = m_startCorner == Corner::LowerLeft || m_startCorner == Corner::LowerRight;

    int index = 0;
    for (const auto& child : gameObject()->Children()) {
        if (!child->activeSelf() || child->IsDestroyed()) continue;
        RectTransform* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        int col = 0, row = 0;
        // The start axis fills up first. In a 3 by 3 grid, index 5 lands in column 2, row 1 when
        // horizontal, and in column 1, row 2 when vertical.
        if (m_startAxis == StartAxis::Horizontal) {
            col = index % cols;
            row = index / cols;
        } else {
            row = index % rowCount;
            col = index / rowCount;
        }
        // Mirrored after the index is placed, so a part-filled last row sits against the right
        // edge and leaves its gap on the left.
        if (fromRight) col = cols - 1 - col;
        if (fromBottom) row = rowCount - 1 - row;
        const float left = startX + static_cast<float>(col) * (m_cellSize.x + m_spacing.x);
        const float top = startY + static_cast<float>(row) * (m_cellSize.y + m_spacing.y);
        // Cells hang from the parent's top-left corner.
        rt->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        rt->SetSizeDelta(m_cellSize);
        const Vec2 pivot = rt->pivot();
        // The position is that of the child's pivot, with y pointing up. A 100 by 50 cell at left
        // 110, top 60 with a centred pivot goes to (160, -85).
        rt->SetAnchoredPosition({left + m_cellSize.x * pivot.x, -top - m_cellSize.y * (1.0f - pivot.y)});
        ++index;
    }
}

float GridLayout::preferredWidth() {
    int cols = 0, rowCount = 0;
    const int count = ChildCount();
    if (m_constraint == Constraint::Flexible && m_startAxis == StartAxis::Horizontal) {
        // A flexible grid wants every cell in one row.
        cols = count;
    } else {
        // A fixed constraint decides the columns here; a flexible grid filled vertically derives
        // them from its current height.
        Shape(count, cols, rowCount);
    }
    return m_padding.left + m_padding.right +
           (cols > 0 ? static_cast<float>(cols) * m_cellSize.x + static_cast<float>(cols - 1) * m_spacing.x : 0.0f);
}

float GridLayout::preferredHeight() {
    int cols = 0, rowCount = 0;
    // A flexible horizontal grid wraps by its current width, so the width has to be settled before
    // this height means anything.
    Shape(ChildCount(), cols, rowCount);
    return m_padding.top + m_padding.bottom +
           (rowCount > 0 ? static_cast<float>(rowCount) * m_cellSize.y + static_cast<float>(rowCount - 1) * m_spacing.y
                         : 0.0f);
}

void GridLayout::OnEnable() { UISystem::Of(world()).AddLayoutController(this); }

void GridLayout::OnDisable() {
    // Uses Find and a null check, since without a UI system there is nothing to unregister from.
    if (UISystem* ui = UISystem::Find(world())) ui->RemoveLayoutController(this);
}

void GridLayout::Fields(FieldMap& f) {
    f("cellSize", m_cellSize);
    f("spacing", m_spacing);
    f("padding", m_padding);
    f("startCorner", m_startCorner);
    f("startAxis", m_startAxis);
    f("constraint", m_constraint);
    f("constraintCount", m_constraintCount);
    f("childAlignment", m_childAlignment);
}

}  // namespace orin::ui
