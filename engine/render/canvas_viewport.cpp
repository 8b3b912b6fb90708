/*
 * Computes one scale and one pixel rect when constructed, and maps points both ways through them,
 * flipping y on the way.
 */
#include "engine/render/canvas_viewport.h"

#include <algorithm>
#include <cmath>

namespace orin::render {

CanvasViewport::CanvasViewport(Vec2 canvasSize, PixelSize target) : m_canvas(canvasSize), m_target(target) {
    // The negated comparisons also catch NaN. The scale then stays 0 and the area empty.
    if (target.empty() || !(canvasSize.x > 0.0f) || !(canvasSize.y > 0.0f)) return;
    const auto tw = static_cast<float>(target.width);
    const auto th = static_cast<float>(target.height);
    m_scale = std::min(tw / canvasSize.x, th / canvasSize.y);
    // The covered size rounds to whole pixels; a side that fits exactly
    // stays exact, so a target of the canvas's proportions has no bars.
    const int w = std::clamp(static_cast<int>(std::lround(canvasSize.x * m_scale)), 1, target.width);
    const int h = std::clamp(static_cast<int>(std::lround(canvasSize.y * m_scale)), 1, target.height);
    // A 1920 x 1080 canvas on 1280 x 1024 scales by 2/3 to 1280 x 720, with bars of 152 pixels. An
    // odd leftover pixel goes to the right or bottom.
    m_area = {(target.width - w) / 2, (target.height - h) / 2, w, h};
}

Vec2 CanvasViewport::CanvasToTarget(Vec2 p) const {
    return {static_cast<float>(m_area.x) + p.x * m_scale,
            static_cast<float>(m_area.y) + (m_canvas.y - p.y) * m_scale};
}

Vec2 CanvasViewport::TargetToCanvas(Vec2 p) const {
    // Avoids dividing by a zero scale.
    if (empty()) return {};
    return {(p.x - static_cast<float>(m_area.x)) / m_scale,
            m_canvas.y - (p.y - static_cast<float>(m_area.y)) / m_scale};
}

Vec2 CanvasViewport::WindowToCanvas(Vec2 windowPoint, Vec2 windowSize) const {
    // Without a usable window size the point is taken as target pixels.
    if (!(windowSize.x > 0.0f) || !(windowSize.y > 0.0f)) return TargetToCanvas(windowPoint);
    return TargetToCanvas({windowPoint.x * static_cast<float>(m_target.width) / windowSize.x,
                           windowPoint.y * static_cast<float>(m_target.height) / windowSize.y});
}

bool CanvasViewport::ContainsCanvasPoint(Vec2 p) const {
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= m_canvas.x && p.y <= m_canvas.y;
}

}  // namespace orin::render
