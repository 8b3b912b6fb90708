/*
 * Finds a glyph's place in the atlas and, on a miss, rasterises it, reserves a rectangle and
 * copies the coverage in. Both forms of Get end in one map, which stores blanks and failures as
 * well, so neither is tried again. Space is handed out shelf by shelf and comes back only when
 * Clear drops everything.
 */
#include "engine/text/glyph_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/report.h"

namespace orin::text {
namespace {

constexpr int kPadding = 1;  // empty pixels between glyphs so filtering does not bleed

}  // namespace

std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>{}(k.face);
    h ^= (static_cast<std::size_t>(k.glyph) << 1) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= (static_cast<std::size_t>(k.size64) << 3 | k.synthesis) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

GlyphAtlas::GlyphAtlas(int pageSize) : m_pageSize(std::max(64, pageSize)) {}

// Ends the life of the references Get returned. The generation must grow because a new page 0
// could otherwise pass for the old one.
void GlyphAtlas::Clear() {
    m_pages.clear();
    m_pageBottom.clear();
    m_shelves.clear();
    m_glyphs.clear();
    ++m_generation;
}

const AtlasGlyph& GlyphAtlas::Get(const LaidOutGlyph& glyph, float scale) {
    static const AtlasGlyph kNothing{};
    if (!glyph.face) return kNothing;
    return Get(*glyph.face, glyph.glyph, glyph.size * scale, glyph.synthesis);
}

const AtlasGlyph& GlyphAtlas::Get(const FontFace& face, std::uint32_t glyph, float pixelSize,
                                  std::uint8_t synthesis) {
    const float clamped = std::clamp(pixelSize, 0.0f, 4096.0f);
    // The size is rounded to 1/64 pixel and the glyph is rasterised at that rounded size, so one
    // key means one bitmap: 12.3 becomes 787, which is 12.296875 pixels. The face counts by
    // address.
    const Key key{&face, glyph, static_cast<std::uint32_t>(std::lround(clamped * 64.0f)), synthesis};
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;

    AtlasGlyph entry;
    ++m_rasterized;
    if (key.size64 > 0 && face.Rasterize(glyph, static_cast<float>(key.size64) / 64.0f, synthesis, m_bitmap) &&
        m_bitmap.width > 0) {
        entry.width = m_bitmap.width;
        entry.height = m_bitmap.height;
        entry.left = m_bitmap.left;
        entry.top = m_bitmap.top;
        int page = -1;
        int x = 0;
        int y = 0;
        if (Place(entry.width, entry.height, page, x, y)) {
            AtlasPage& target = m_pages[static_cast<std::size_t>(page)];
            for (int row = 0; row < entry.height; ++row) {
                std::memcpy(target.pixels.data() + static_cast<std::size_t>(y + row) * static_cast<std::size_t>(target.width) +
                                static_cast<std::size_t>(x),
                            m_bitmap.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(entry.width),
                            static_cast<std::size_t>(entry.width));
            }
            ++target.version;
            entry.page = page;
            entry.x = x;
            entry.y = y;
        } else {
            ReportOnce("glyph-too-large", "Text: a glyph of " + std::to_string(entry.width) + "x" +
                                              std::to_string(entry.height) + " pixels does not fit an atlas page");
        }
    }
    // Map elements stay put when the table grows, so the returned reference survives later Gets.
    return m_glyphs.emplace(key, entry).first->second;
}

bool GlyphAtlas::Place(int width, int height, int& page, int& x, int& y) {
    // Padding goes on the right and bottom only. On a 1024 page the largest glyph side is
    // therefore 1023.
    const int w = width + kPadding;
    const int h = height + kPadding;
    if (w > m_pageSize || h > m_pageSize) return false;
    // The first shelf that is tall enough without wasting much height.
    for (Shelf& shelf : m_shelves) {
        // A shelf 40 high takes padded heights from 28 to 40, since 28 * 4 = 112 = 40 * 3 - 8.
        // Shorter glyphs look further or open a shelf of their own.
        if (h <= shelf.height && h * 4 >= shelf.height * 3 - 8 && shelf.x + w <= m_pageSize) {
            page = shelf.page;
            x = shelf.x;
            y = shelf.y;
            shelf.x += w;
            return true;
        }
    }
    // New shelves open only on the last page, though shelves on earlier pages still fill up
    // through the loop above.
    if (m_pages.empty() || m_pageBottom.back() + h > m_pageSize) {
        AtlasPage fresh;
        fresh.width = m_pageSize;
        fresh.height = m_pageSize;
        fresh.pixels.assign(static_cast<std::size_t>(m_pageSize) * static_cast<std::size_t>(m_pageSize), 0);
        m_pages.push_back(std::move(fresh));
        m_pageBottom.push_back(0);
    }
    const int last = static_cast<int>(m_pages.size()) - 1;
    Shelf shelf{last, m_pageBottom.back(), h, w};
    m_pageBottom.back() += h;
    m_shelves.push_back(shelf);
    page = last;
    x = 0;
    y = shelf.y;
    return true;
}

}  // namespace orin::text
