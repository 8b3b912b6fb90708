#pragma once
// The text stack of a world: its fonts, its layouter (with the layout cache)
// and its glyph atlas. A per-world service (World::services()), made on first
// use; the boot loads the fonts manifest into fonts() before the first text.

#include "engine/text/font_library.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/text_layouter.h"

namespace orin::text {

class TextEngine {
public:
    TextEngine() = default;
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // The current world's text engine.
    static TextEngine& Current();

    FontLibrary& fonts() { return m_fonts; }
    TextLayouter& layouter() { return m_layouter; }
    GlyphAtlas& atlas() { return m_atlas; }

private:
    // Declared first, ended last: layouts and glyphs point at its faces.
    FontLibrary m_fonts;
    TextLayouter m_layouter;
    GlyphAtlas m_atlas;
};

}  // namespace orin::text
