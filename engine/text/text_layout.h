#pragma once
// The result of laying out one text: the plain text (tags removed), its lines
// and positioned glyphs. Made by TextLayouter, shared read-only through the
// layout cache; the renderer draws the first visibleLines lines.
//
// Coordinates are rect-local: x to the right from the rect's left edge, y
// DOWN from the rect's top edge (a glyph's position is its pen position on
// the baseline). Widths and heights are canvas units.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace orin::text {

class FontFace;

// Synthesis bits of a glyph: drawn emboldened or slanted because the family
// has no real bold or italic face.
inline constexpr std::uint8_t kSynthBold = 1;
inline constexpr std::uint8_t kSynthItalic = 2;

struct LaidOutGlyph {
    const FontFace* face = nullptr;
    std::uint32_t glyph = 0;    // glyph index in the face
    std::uint32_t cluster = 0;  // UTF-16 index in TextLayout::text of the first character it draws
    float size = 0.0f;          // font size in canvas units
    std::uint8_t synthesis = 0;
    Vec2 position;
    float advance = 0.0f;
    Color color;
    // Coloured by a <color> tag; other glyphs carry the settings' colour, so
    // a text element may draw them in its own current colour instead.
    bool colorTag = false;
};

struct TextLine {
    std::uint32_t start = 0;  // UTF-16 range in TextLayout::text, trailing blanks included,
    std::uint32_t end = 0;    // the line-break character excluded
    std::uint32_t firstGlyph = 0;
    std::uint32_t glyphCount = 0;
    float x = 0.0f;       // left edge after alignment
    float width = 0.0f;   // without trailing blanks
    float top = 0.0f;
    float height = 0.0f;  // the tallest font size on the line, before line spacing
    float baseline = 0.0f;
};

struct TextLayout {
    std::u16string text;
    std::vector<TextLine> lines;
    std::vector<LaidOutGlyph> glyphs;
    std::size_t visibleLines = 0;  // lines that fit the rect's height (all lines with vertical overflow)
    Vec2 size;                     // widest line, height of all lines

    // A line's text in UTF-8 without its trailing blanks (tests, tools).
    std::string LineText(std::size_t line) const;
};

}  // namespace orin::text
