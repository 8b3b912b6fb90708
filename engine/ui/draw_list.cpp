/*
 * Collects quads in draw order and stamps each with the clip and alpha in force when it is added.
 * The two stacks hold combined values, so the top entry already accounts for those below it, and
 * each push needs its pop once the subtree is drawn.
 */
#include "engine/ui/draw_list.h"

#include <algorithm>

#include "engine/core/assert.h"

namespace orin::ui {

void DrawList::Clear() {
    m_quads.clear();
    m_clips.clear();
    m_alphas.clear();
}

void DrawList::PushClip(Rect r) {
    if (!m_clips.empty()) {
        const Rect& top = m_clips.back();
        const float x0 = std::max(top.xMin(), r.xMin());
        const float y0 = std::max(top.yMin(), r.yMin());
        const float x1 = std::min(top.xMax(), r.xMax());
        const float y1 = std::min(top.yMax(), r.yMax());
        // Clips that do not overlap give an empty rect, not a negative one: x from 0 to 100
        // against 150 to 200 gives a width of max(0, 100 - 150) = 0.
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    m_clips.push_back(r);
}

void DrawList::PopClip() {
    ORIN_ASSERT(!m_clips.empty(), "DrawList::PopClip(): no clip to pop");
    m_clips.pop_back();
}

// Stores the product, so 0.5 inside 0.5 puts 0.25 on top.
void DrawList::PushAlpha(float alpha) { m_alphas.push_back(m_alphas.empty() ? alpha : m_alphas.back() * alpha); }

void DrawList::PopAlpha() {
    ORIN_ASSERT(!m_alphas.empty(), "DrawList::PopAlpha(): no alpha to pop");
    m_alphas.pop_back();
}

void DrawList::AddRect(const Graphic* source, const Texture* texture, const Affine2D& toCanvas, Rect local, Rect uv,
                       Color color) {
    DrawQuad q;
    q.texture = texture;
    q.corners = {toCanvas.Apply({local.xMin(), local.yMin()}), toCanvas.Apply({local.xMin(), local.yMax()}),
                 toCanvas.Apply({local.xMax(), local.yMax()}), toCanvas.Apply({local.xMax(), local.yMin()})};
    q.uv = uv;
    q.color = color;
    q.source = source;
    AddQuad(q);
}

void DrawList::AddQuad(const DrawQuad& quad) {
    m_quads.push_back(quad);
    // Changes the stored copy, so the caller's quad keeps its own alpha.
    if (!m_alphas.empty()) m_quads.back().color.a *= m_alphas.back();
    if (!m_clips.empty()) {
        m_quads.back().clip = m_clips.back();
        m_quads.back().clipped = true;
    }
}

}  // namespace orin::ui
