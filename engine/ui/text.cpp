/*
 * Turns a string and its style into textured quads, keeping the last layout until something it
 * depends on changes. The setters compare first and drop the layout only on a real change;
 * layout() builds a new one from Settings() when next asked, and also when the rect has another
 * size. Draw takes that layout, has the glyph atlas rasterise the visible glyphs, fetches page
 * textures from a cache held in the world's services, and adds a quad for each glyph that has a
 * page and some opacity.
 */
#include "engine/ui/text.h"

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/resources/texture.h"
#include "engine/text/text_engine.h"
#include "engine/ui/draw_list.h"

namespace orin::ui {
namespace {

// The glyph atlas's pages as textures the renderer draws (white, the
// coverage as alpha), refreshed when a page gained glyphs. One per world.
class GlyphPageTextures {
public:
    // The returned pointer stays owned by the cache entry, which is dropped when the atlas
    // generation changes. Within one generation a page is converted again only when its version
    // differs from the stored one. The index must be below the atlas's page count.
    const Texture* Page(const text::GlyphAtlas& atlas, std::size_t index) {
        if (atlas.generation() != m_generation) {
            m_pages.clear();
            m_generation = atlas.generation();
        }
        if (m_pages.size() < atlas.pageCount()) m_pages.resize(atlas.pageCount());
        Entry& entry = m_pages[index];
        const text::AtlasPage& page = atlas.page(index);
        if (!entry.texture || entry.version != page.version) {
            std::vector<std::uint8_t> rgba(page.pixels.size() * 4, 255);
            // One coverage byte becomes four, the first three left at 255: coverage 0, 128 gives
            // 255, 255, 255, 0, 255, 255, 255, 128.
            for (std::size_t i = 0; i < page.pixels.size(); ++i) rgba[i * 4 + 3] = page.pixels[i];
            if (entry.texture) {
                // Refilling the same Texture keeps pointers already handed to a draw list on the
                // right page.
                entry.texture->SetPixels(std::move(rgba));
            } else {
                entry.texture =
                    Texture::FromPixels("Glyphs/" + std::to_string(index), page.width, page.height, std::move(rgba));
            }
            entry.version = page.version;
        }
        return entry.texture.get();
    }

private:
    struct Entry {
        std::shared_ptr<Texture> texture;
        std::uint32_t version = 0;
    };
    std::vector<Entry> m_pages;
    std::uint32_t m_generation = 0;
};

}  // namespace

void Text::SetText(std::string value) {
    if (value == m_text) return;
    m_text = std::move(value);
    Invalidate();
}

void Text::SetText(std::string_view value) {
    if (value == m_text) return;
    m_text.assign(value);
    Invalidate();
}

// Looks the font up once and keeps the pointer, which is mutable so that const callers such as
// Settings() can fill it.
const text::Font& Text::font() const {
    if (!m_font) {
        text::FontLibrary& fonts = text::TextEngine::Current().fonts();
        m_font = &fonts.GetFont(m_fontName.empty() ? std::string_view(fonts.manifest().defaultFont())
                                                   : std::string_view(m_fontName));
    }
    return *m_font;
}

void Text::SetFont(const text::Font& f) {
    if (m_font == &f) return;
    m_font = &f;
    // The name is stored beside the pointer so that font() can look it up again after Fields() has
    // cleared the pointer.
    m_fontName = f.name();
    Invalidate();
}

void Text::SetFont(std::string_view name) { SetFont(text::TextEngine::Current().fonts().GetFont(name)); }

void Text::SetFontSize(float size) {
    if (size == m_fontSize) return;
    m_fontSize = size;
    Invalidate();
}

void Text::SetFontStyle(text::FontStyle style) {
    if (style == m_fontStyle) return;
    m_fontStyle = style;
    Invalidate();
}

void Text::SetAlignment(text::TextAnchor alignment) {
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    Invalidate();
}

void Text::SetSupportRichText(bool on) {
    if (on == m_richText) return;
    m_richText = on;
    Invalidate();
}

void Text::SetHorizontalOverflow(text::HorizontalWrapMode mode) {
    if (mode == m_horizontalOverflow) return;
    m_horizontalOverflow = mode;
    Invalidate();
}

void Text::SetVerticalOverflow(text::VerticalWrapMode mode) {
    if (mode == m_verticalOverflow) return;
    m_verticalOverflow = mode;
    Invalidate();
}

void Text::SetLineSpacing(float spacing) {
    if (spacing == m_lineSpacing) return;
    m_lineSpacing = spacing;
    Invalidate();
}

text::TextSettings Text::Settings() const {
    text::TextSettings s;
    s.font = &font();
    s.fontSize = m_fontSize;
    s.fontStyle = m_fontStyle;
    s.color = Color::White();  // untagged glyphs take the element's colour when drawn
    s.alignment = m_alignment;
    s.horizontalOverflow = m_horizontalOverflow;
    s.verticalOverflow = m_verticalOverflow;
    s.lineSpacing = m_lineSpacing;
    s.richText = m_richText;
    s.extents = rectTransform()->rect().size();
    return s;
}

// The size is compared here because a resize goes through no setter of this class. Callers share
// ownership, so a layout in hand outlives a later Invalidate().
std::shared_ptr<const text::TextLayout> Text::layout() const {
    const Vec2 size = rectTransform()->rect().size();
    if (!m_layout || size != m_layoutSize) {
        m_layout = text::TextEngine::Current().layouter().Layout(m_text, Settings());
        m_layoutSize = size;
    }
    return m_layout;
}

// Both preferred sizes ask the layouter directly and leave m_layout as it is.
float Text::preferredWidth() { return text::TextEngine::Current().layouter().PreferredWidth(m_text, Settings()); }

float Text::preferredHeight() {
    return text::TextEngine::Current().layouter().PreferredHeight(m_text, Settings(),
                                                                  rectTransform()->rect().width);
}

void Text::Draw(DrawList& list) const {
    if (m_text.empty()) return;
    const Color plain = drawColor();
    const Color t = tint();
    const float alpha = color().a * t.a;
    // Leaving before layout() means fully faded text costs no layout work. An element alpha of 0.5
    // under a tint alpha of 0.5 gives 0.25.
    if (alpha <= 0.0f) return;
    const std::shared_ptr<const text::TextLayout> laidOut = layout();
    if (laidOut->visibleLines == 0) return;
    // The check above keeps this index from wrapping below zero when no line fits.
    const text::TextLine& last = laidOut->lines[laidOut->visibleLines - 1];
    // Lines past the visible ones are cut here: a last line starting at glyph 12 with 5 glyphs
    // gives 17, so glyphs 0 to 16 are drawn.
    const std::size_t glyphEnd = last.firstGlyph + last.glyphCount;

    text::GlyphAtlas& atlas = text::TextEngine::Current().atlas();
    // Rasterise every glyph first, so each page is turned into a texture
    // once for the whole text.
    struct Placed {
        const text::LaidOutGlyph* glyph;
        // Held by value, so it does not rely on the reference from one Get() surviving the next.
        text::AtlasGlyph atlas;
    };
    std::vector<Placed> placed;
    placed.reserve(glyphEnd);
    for (std::size_t i = 0; i < glyphEnd; ++i) {
        const text::AtlasGlyph& a = atlas.Get(laidOut->glyphs[i]);
        if (a.page >= 0) placed.push_back({&laidOut->glyphs[i], a});
    }

    GlyphPageTextures& textures = world().services().Get<GlyphPageTextures>();
    const RectTransform* rt = rectTransform();
    const Rect r = rt->rect();
    const Affine2D& toCanvas = rt->localToWorld();
    for (const Placed& p : placed) {
        const text::LaidOutGlyph& g = *p.glyph;
        // A tagged glyph replaces the element's colour but still takes the tint and the combined
        // alpha: a tag alpha of 0.8 with alpha 0.25 draws at 0.2.
        const Color c = g.colorTag ? Color{g.color.r * t.r, g.color.g * t.g, g.color.b * t.b, g.color.a * alpha} : plain;
        if (c.a <= 0.0f) continue;
        const text::AtlasPage& page = atlas.page(static_cast<std::size_t>(p.atlas.page));
        const Texture* texture = textures.Page(atlas, static_cast<std::size_t>(p.atlas.page));
        // Layout positions run down from the rect's top; the rect runs up.
        const float left = r.xMin() + g.position.x + static_cast<float>(p.atlas.left);
        // With yMax 50, a glyph position of 20 and an atlas top of 12, the quad's top is 42; a
        // height of 15 puts its lower edge at 27.
        const float top = r.yMax() - g.position.y + static_cast<float>(p.atlas.top);
        const auto w = static_cast<float>(p.atlas.width);
        const auto h = static_cast<float>(p.atlas.height);
        const auto pw = static_cast<float>(page.width);
        const auto ph = static_cast<float>(page.height);
        // Texels become fractions of the page: x 64 and width 32 on a page 256 wide give 0.25 and
        // 0.125.
        const Rect uv{static_cast<float>(p.atlas.x) / pw, static_cast<float>(p.atlas.y) / ph, w / pw, h / ph};
        list.AddRect(this, texture, toCanvas, Rect{left, top - h, w, h}, uv, c);
    }
}

void Text::Fields(FieldMap& f) {
    Graphic::Fields(f);
    f("text", m_text);
    f("font", m_fontName);
    f("fontSize", m_fontSize);
    f("fontStyle", m_fontStyle);
    f("alignment", m_alignment);
    f("supportRichText", m_richText);
    f("horizontalOverflow", m_horizontalOverflow);
    f("verticalOverflow", m_verticalOverflow);
    f("lineSpacing", m_lineSpacing);
    // The name may have just changed, so the next font() call has to resolve it afresh. The layout
    // is dropped separately, in OnFieldsApplied().
    m_font = nullptr;
}

}  // namespace orin::ui
