#pragma once
// Where the design canvas lands on a render target: scaled to fit whole (the
// smaller of the two ratios), centred, with bars on the other two sides. A
// value made from the canvas size and the target's size in pixels; the
// renderer makes one each frame (a window may be resized) and the front end
// uses it to map pointer positions back into canvas units.
//
// Canvas points are y up from the canvas's lower-left corner; target pixels
// are y down from the target's top-left corner.

#include "engine/core/math.h"

namespace orin::render {

struct PixelSize {
    int width = 0;
    int height = 0;

    constexpr bool operator==(const PixelSize&) const = default;
    constexpr bool empty() const { return width <= 0 || height <= 0; }
};

// A rect of target pixels: the top-left corner and the size, y down.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr bool operator==(const PixelRect&) const = default;
    constexpr bool empty() const { return width <= 0 || height <= 0; }
    constexpr int right() const { return x + width; }
    constexpr int bottom() const { return y + height; }
};

class CanvasViewport {
public:
    CanvasViewport() = default;
    CanvasViewport(Vec2 canvasSize, PixelSize target);

    Vec2 canvasSize() const { return m_canvas; }
    PixelSize targetSize() const { return m_target; }
    // Target pixels per canvas unit; 0 for an empty target or canvas.
    float scale() const { return m_scale; }
    // The pixels the canvas covers. Its corner sits on a whole pixel, so
    // canvas points map to the same pixels wherever the bars are.
    PixelRect area() const { return m_area; }
    bool empty() const { return m_scale <= 0.0f; }

    Vec2 CanvasToTarget(Vec2 canvasPoint) const;
    // Points in the bars map outside the canvas (x or y below 0 or beyond its
    // size), so a drag that leaves the picture keeps moving.
    Vec2 TargetToCanvas(Vec2 targetPoint) const;
    // A point in window coordinates, which differ from the target's pixels on
    // a high-density display: `windowSize` is the window's size in those
    // coordinates.
    Vec2 WindowToCanvas(Vec2 windowPoint, Vec2 windowSize) const;
    bool ContainsCanvasPoint(Vec2 canvasPoint) const;

private:
    Vec2 m_canvas;
    PixelSize m_target;
    float m_scale = 0.0f;
    PixelRect m_area;
};

}  // namespace orin::render
