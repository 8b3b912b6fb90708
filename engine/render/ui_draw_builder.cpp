/*
 * Turns a world's active UI into a draw list of textured quads in canvas units. Build brings the
 * glyph atlas and its page copies in step with the world and scale, then walks each canvas root
 * depth first, parents before children. Text becomes one quad per glyph; other graphics supply
 * their own quads. While drawing, text only names page textures, and their pixels are filled in
 * one pass at the end, once the atlas has taken in the frame's glyphs.
 */
#include "engine/render/ui_draw_builder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/text/text_engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace orin::render {
namespace {

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin());
    const float y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax());
    const float y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Touching edges count as overlapping, so the test errs towards drawing.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMax() >= b.xMin() && b.xMax() >= a.xMin() && a.yMax() >= b.yMin() && b.yMax() >= a.yMin();
}

// Moves or only translates: glyphs can then sit on whole target pixels.
bool IsTranslation(const ui::Affine2D& m) {
    // Near-zero b and c rule out rotation and skew; a and d near 1 rule out scaling and mirroring.
    constexpr float kEps = 1e-4f;
    return std::fabs(m.a - 1.0f) < kEps && std::fabs(m.d - 1.0f) < kEps && std::fabs(m.b) < kEps &&
           std::fabs(m.c) < kEps;
}

}  // namespace

// With an empty viewport or no UI system the list is left empty.
void UIDrawBuilder::Build(World& world, const CanvasViewport& viewport, ui::DrawList& out) {
    out.Clear();
    m_clips.clear();
    m_viewport = viewport;
    if (viewport.empty()) return;

    text::GlyphAtlas& atlas = world.services().Get<text::TextEngine>().atlas();
    if (&atlas != m_atlas || world.Serial() != m_worldSerial || atlas.generation() != m_atlasGeneration) {
        // Another world, or the atlas forgot its glyphs: the page copies are stale.
        for (Page& page : m_pages) page.synced = false;
        if (&atlas != m_atlas || world.Serial() != m_worldSerial) m_pages.clear();
        m_atlas = &atlas;
        m_worldSerial = world.Serial();
        m_atlasGeneration = atlas.generation();
        // Zero marks that no scale has been used with this atlas state yet, so the check below
        // takes on the new scale without clearing the atlas.
        m_glyphScale = 0.0f;
    }
    if (m_glyphScale != viewport.scale()) {
        // The glyphs of the old size will not be asked for again (a resized
        // window): start the pages afresh rather than let them pile up.
        if (m_glyphScale > 0.0f && atlas.glyphCount() > 0) {
            atlas.Clear();
            // Read again after the clear, so the next frame does not take this clear for one made
            // elsewhere.
            m_atlasGeneration = atlas.generation();
            for (Page& page : m_pages) page.synced = false;
        }
        m_glyphScale = viewport.scale();
    }

    ui::UISystem* ui = ui::UISystem::Find(world);
    if (!ui) return;
    const Vec2 canvas = viewport.canvasSize();
    m_canvasClip = {0.0f, 0.0f, canvas.x, canvas.y};
    // The canvas itself is the bottom clip, so m_clips.back() is valid at any depth of the walk.
    m_clips.push_back(m_canvasClip);
    out.PushClip(m_canvasClip);
    for (const ui::Canvas* root : ui->canvases()) {
        if (root->gameObject()) DrawNode(*root->gameObject(), out);
    }
    out.PopClip();
    // Must come after the walk: drawing text can add glyphs to pages already named in the list.
    SyncPages();
}

void UIDrawBuilder::DrawNode(const GameObject& object, ui::DrawList& out) {
    if (!object.activeInHierarchy()) return;
    const ui::Graphic* graphic = object.GetComponent<ui::Graphic>();
    const ui::Mask* mask = object.GetComponent<ui::Mask>();
    const bool masking = mask && mask->isActiveAndEnabled();
    // The mask's own graphic is drawn before its clip is pushed, so it is cut only by the masks
    // above it.
    if (graphic && graphic->isActiveAndEnabled() && (!masking || mask->showMaskGraphic())) {
        if (const auto* label = dynamic_cast<const ui::Text*>(graphic)) {
            DrawText(*label, out);
        } else {
            m_scratch.Clear();
            graphic->Draw(m_scratch);
            for (const ui::DrawQuad& quad : m_scratch.quads()) out.AddQuad(quad);
        }
    }
    if (masking) {
        const Rect bounds = mask->rectTransform()->worldBounds();
        out.PushClip(bounds);
        // The list gets the plain bounds, while m_clips holds the running intersection that the
        // culling tests here need.
        m_clips.push_back(Intersect(m_clips.back(), bounds));
    }
    // Nothing below a mask that shows nothing can be seen.
    if (!masking || (m_clips.back().width > 0.0f && m_clips.back().height > 0.0f)) {
        for (const auto& child : object.Children()) DrawNode(*child, out);
    }
    // Popped even when the children were skipped, keeping both stacks level for the next sibling.
    if (masking) {
        out.PopClip();
        m_clips.pop_back();
    }
}

void UIDrawBuilder::DrawText(const ui::Text& label, ui::DrawList& out) {
    if (label.text().empty()) return;
    const Color plain = label.drawColor();
    const Color tint = label.tint();
    const float alpha = label.color().a * tint.a;
    if (alpha <= 0.0f) return;
    const ui::RectTransform* rt = label.rectTransform();
    // A label wholly outside the clip costs no glyph lookups. Glyphs may
    // reach past the rect (overflow), so the layout's size counts too.
    const std::shared_ptr<const text::TextLayout> laidOut = label.layout();
    if (laidOut->visibleLines == 0) return;
    const Rect r = rt->rect();
    const ui::Affine2D& toCanvas = rt->localToWorld();
    {
        // The larger overflow plus one font size is added on every side. A 100 x 20 rect with a
        // 130 x 20 layout at size 16 grows by 30 + 16 = 46, to 192 x 112.
        const float grow = std::max({laidOut->size.x - r.width, laidOut->size.y - r.height, 0.0f}) + label.fontSize();
        const Rect local{r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow};
        // All four corners are mapped because a rotated label's canvas bounds are not given by two
        // opposite ones.
        const Vec2 c[4] = {toCanvas.Apply(local.min()), toCanvas.Apply({local.xMin(), local.yMax()}),
                           toCanvas.Apply(local.max()), toCanvas.Apply({local.xMax(), local.yMin()})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const Vec2& p : c) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        if (!Overlaps({x0, y0, x1 - x0, y1 - y0}, m_clips.back())) return;
    }

    const text::TextLine& last = laidOut->lines[laidOut->visibleLines - 1];
    // Glyphs from the first up to the end of the last visible line are drawn; later lines are left
    // out.
    const std::size_t glyphEnd = last.firstGlyph + last.glyphCount;
    const float s = m_viewport.scale();
    const bool snap = IsTranslation(toCanvas);
    const auto ox = static_cast<float>(m_viewport.area().x);
    const auto oy = static_cast<float>(m_viewport.area().y);
    const float canvasTop = m_viewport.canvasSize().y;
    text::GlyphAtlas& atlas = *m_atlas;
    for (std::size_t i = 0; i < glyphEnd; ++i) {
        const text::LaidOutGlyph& g = laidOut->glyphs[i];
        const text::AtlasGlyph& a = atlas.Get(g, s);
        if (a.page < 0) continue;
        // A colour tag replaces the label's own colour but still takes the tint, and its alpha is
        // scaled by the label's.
        const Color c =
            g.colorTag ? Color{g.color.r * tint.r, g.color.g * tint.g, g.color.b * tint.b, g.color.a * alpha} : plain;
        if (c.a <= 0.0f) continue;
        // Layout positions run down from the rect's top; the rect runs up.
        // Bitmap metrics are target pixels.
        float left = r.xMin() + g.position.x + static_cast<float>(a.left) / s;
        float top = r.yMax() - g.position.y + static_cast<float>(a.top) / s;
        if (snap) {
            // Rounds in target pixels, then maps back to label units. At scale 1.5 with no offset,
            // x = 10.5 is pixel 15.75, rounded to 16, giving 10.667.
            const float px = std::round(ox + (toCanvas.tx + left) * s);
            // Canvas y runs up and target y runs down, hence the distance from the canvas top.
            const float py = std::round(oy + (canvasTop - (toCanvas.ty + top)) * s);
            left = (px - ox) / s - toCanvas.tx;
            top = canvasTop - (py - oy) / s - toCanvas.ty;
        }
        const float w = static_cast<float>(a.width) / s;
        const float h = static_cast<float>(a.height) / s;
        const text::AtlasPage& page = atlas.page(static_cast<std::size_t>(a.page));
        const auto pw = static_cast<float>(page.width);
        const auto ph = static_cast<float>(page.height);
        const Rect uv{static_cast<float>(a.x) / pw, static_cast<float>(a.y) / ph, static_cast<float>(a.width) / pw,
                      static_cast<float>(a.height) / ph};
        out.AddRect(&label, PageTexture(static_cast<std::size_t>(a.page)), toCanvas, Rect{left, top - h, w, h}, uv,
                    c);
    }
}

// Makes the page's texture on first use, or anew when the page's size differs. The entry keeps
// ownership of the returned pointer.
const Texture* UIDrawBuilder::PageTexture(std::size_t index) {
    if (m_pages.size() <= index) m_pages.resize(index + 1);
    Page& entry = m_pages[index];
    const text::AtlasPage& page = m_atlas->page(index);
    if (!entry.texture || entry.texture->width() != page.width || entry.texture->height() != page.height) {
        std::vector<std::uint8_t> blank(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height) * 4,
                                        255);
        // White with zero alpha: the page shows nothing until SyncPages fills it.
        for (std::size_t i = 3; i < blank.size(); i += 4) blank[i] = 0;
        entry.texture = Texture::FromPixels("Glyphs/" + std::to_string(index), page.width, page.height, std::move(blank));
        entry.synced = false;
    }
    return entry.texture.get();
}

void UIDrawBuilder::SyncPages() {
    if (!m_atlas) return;
    // Either count may be larger: the atlas can hold pages no label has drawn from, and entries
    // can outlast a cleared atlas.
    const std::size_t count = std::min(m_pages.size(), m_atlas->pageCount());
    for (std::size_t i = 0; i < count; ++i) {
        Page& entry = m_pages[i];
        const text::AtlasPage& page = m_atlas->page(i);
        if (!entry.texture || (entry.synced && entry.version == page.version)) continue;
        // Copied once per frame however many glyphs the page gained.
        std::vector<std::uint8_t> rgba(page.pixels.size() * 4, 255);
        // The page's byte becomes alpha over white, so the quad's colour alone tints the glyph:
        // 128 turns into 255, 255, 255, 128.
        for (std::size_t p = 0; p < page.pixels.size(); ++p) rgba[p * 4 + 3] = page.pixels[p];
        entry.texture->SetPixels(std::move(rgba));
        entry.version = page.version;
        entry.synced = true;
        ++m_pageUpdates;
    }
}

}  // namespace orin::render
