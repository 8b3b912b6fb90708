#pragma once
// Glyph bitmaps for the renderer: each glyph of a face at a pixel size (and
// synthesis) is rasterised once and packed into coverage pages, shelf by
// shelf. The renderer uploads a page again when its version changed. One
// per text engine; main thread only.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/text/font_face.h"
#include "engine/text/text_layout.h"

namespace orin::text {

struct AtlasGlyph {
    int page = -1;  // -1: nothing to draw (a blank, or a glyph that failed)
    int x = 0;      // top-left of the bitmap in the page, pixels
    int y = 0;
    int width = 0;
    int height = 0;
    int left = 0;  // pen position to the bitmap's left edge
    int top = 0;   // baseline to the bitmap's top edge, up
};

struct AtlasPage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // coverage, rows top-down
    std::uint32_t version = 0;         // bumped by every glyph added
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(int pageSize = 1024);

    const AtlasGlyph& Get(const FontFace& face, std::uint32_t glyph, float pixelSize, std::uint8_t synthesis);
    // A laid-out glyph drawn at `scale` pixels per canvas unit.
    const AtlasGlyph& Get(const LaidOutGlyph& glyph, float scale = 1.0f);

    std::size_t pageCount() const { return m_pages.size(); }
    const AtlasPage& page(std::size_t index) const { return m_pages[index]; }
    std::size_t glyphCount() const { return m_glyphs.size(); }
    std::uint64_t rasterized() const { return m_rasterized; }

    // Forgets every glyph and page (a change of display scale).
    void Clear();
    // Grows with every Clear: page indexes and versions start again.
    std::uint32_t generation() const { return m_generation; }

private:
    struct Key {
        const FontFace* face;
        std::uint32_t glyph;
        std::uint32_t size64;  // pixel size in 1/64 pixel
        std::uint8_t synthesis;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Shelf {
        int page;
        int y;
        int height;
        int x;  // next free column
    };

    bool Place(int width, int height, int& page, int& x, int& y);

    int m_pageSize;
    std::vector<AtlasPage> m_pages;
    std::vector<int> m_pageBottom;  // first row below the last shelf, per page
    std::vector<Shelf> m_shelves;
    std::unordered_map<Key, AtlasGlyph, KeyHash> m_glyphs;
    std::uint64_t m_rasterized = 0;
    std::uint32_t m_generation = 0;
    GlyphBitmap m_bitmap;
};

}  // namespace orin::text
