#pragma once
// What the UI asks the renderer to draw in one frame: textured or plain
// quads in canvas space, in draw order (later on top), each with the clip
// rect of the masks above it. Built by Canvas::BuildDrawList from the active
// graphics; a renderer turns it into draw calls.

#include <array>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/resources/texture.h"
#include "engine/ui/affine.h"

namespace orin::ui {

class Graphic;

struct DrawQuad {
    const Texture* texture = nullptr;  // nullptr: a plain colour
    std::array<Vec2, 4> corners;       // canvas space: bottom-left, top-left, top-right, bottom-right
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};   // texture coordinates, top-left origin
    Color color;
    Rect clip;                         // canvas space, valid when clipped
    bool clipped = false;
    const Graphic* source = nullptr;
};

class DrawList {
public:
    void Clear();
    // Clip rects nest: each push intersects with the one above.
    void PushClip(Rect canvasRect);
    void PopClip();
    // Group alphas nest too: each push multiplies with the one above, and
    // every quad added meanwhile is drawn with its alpha times the product.
    void PushAlpha(float alpha);
    void PopAlpha();
    // A quad of a local rect under a local-to-canvas matrix.
    void AddRect(const Graphic* source, const Texture* texture, const Affine2D& toCanvas, Rect local, Rect uv,
                 Color color);
    void AddQuad(const DrawQuad& quad);

    std::span<const DrawQuad> quads() const { return m_quads; }
    std::size_t size() const { return m_quads.size(); }

private:
    std::vector<DrawQuad> m_quads;
    std::vector<Rect> m_clips;
    std::vector<float> m_alphas;
};

}  // namespace orin::ui
