#pragma once
// Turns a world's UI into the draw list of one render target: the root
// canvases lowest first, each object's graphic before its children, masks
// clipping what lies below them (and the whole list clipped to the canvas).
// Images and other graphics add their own quads; labels are drawn here from
// their layouts with glyphs rasterised at the target's pixel size and set on
// whole pixels, so text stays sharp however the canvas is scaled. Owned by a
// renderer, run once per frame on the main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/canvas_viewport.h"
#include "engine/resources/texture.h"
#include "engine/ui/draw_list.h"

namespace orin {
class GameObject;
class World;
}  // namespace orin

namespace orin::text {
class GlyphAtlas;
}

namespace orin::ui {
class Text;
}

namespace orin::render {

class UIDrawBuilder {
public:
    // Replaces `out` with the world's quads for a target at `viewport`.
    void Build(World& world, const CanvasViewport& viewport, ui::DrawList& out);

    // The glyph atlas pages as textures (white, the coverage as alpha),
    // brought up to date at the end of every Build.
    std::size_t glyphPageCount() const { return m_pages.size(); }
    // Page copies made into textures so far (a page changes when it gains glyphs).
    std::uint64_t glyphPageUpdates() const { return m_pageUpdates; }

private:
    struct Page {
        std::shared_ptr<Texture> texture;
        std::uint32_t version = 0;
        bool synced = false;
    };

    void DrawNode(const GameObject& object, ui::DrawList& out);
    void DrawText(const ui::Text& label, ui::DrawList& out);
    const Texture* PageTexture(std::size_t index);
    void SyncPages();

    CanvasViewport m_viewport;
    Rect m_canvasClip;
    std::vector<Rect> m_clips;  // the canvas, then the clip of each mask above, innermost last
    ui::DrawList m_scratch;
    text::GlyphAtlas* m_atlas = nullptr;
    std::uint32_t m_worldSerial = 0;  // whose atlas m_pages copy
    std::uint32_t m_atlasGeneration = 0;
    float m_glyphScale = 0.0f;
    std::vector<Page> m_pages;
    std::uint64_t m_pageUpdates = 0;
};

}  // namespace orin::render
