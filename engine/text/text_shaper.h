#pragma once
// Shapes one paragraph: splits it into runs of one script, one direction
// (bidi level), one style and one face (the first face of the font's chain
// that has the character; marks stay with their base), then shapes each run
// with HarfBuzz in the context of the whole paragraph. Owned by the
// layouter; keeps its buffers between calls.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <hb.h>

#include "engine/text/font.h"
#include "engine/text/rich_text_parser.h"

typedef struct UBiDi UBiDi;

namespace orin::text {

struct ShapedGlyph {
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0;  // UTF-16 index in the whole text
    float advance = 0.0f;       // canvas units at the run's size
    float xOffset = 0.0f;
    float yOffset = 0.0f;       // up
};

struct ShapedRun {
    std::uint32_t start = 0;  // UTF-16 range in the whole text
    std::uint32_t end = 0;
    FaceChoice face;
    TextStyle style;
    std::uint8_t level = 0;   // bidi embedding level: odd is right-to-left
    std::uint32_t firstGlyph = 0;
    std::uint32_t glyphCount = 0;  // in visual order within the run
};

class TextShaper {
public:
    TextShaper();
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // Appends the runs and glyphs of text[start, end); `styles` cover the
    // whole text in order.
    void Shape(std::u16string_view text, std::uint32_t start, std::uint32_t end, const std::vector<StyleRun>& styles,
               const Font& font, hb_language_t language, std::vector<ShapedRun>& runs,
               std::vector<ShapedGlyph>& glyphs);

    // Shaping language from a locale ("ja@lb=strict" -> ja); invalid for "".
    static hb_language_t LanguageOf(std::string_view locale);

private:
    hb_script_t HbScript(int icuScript);
    void ShapeRun(std::u16string_view paragraph, std::uint32_t base, ShapedRun& run, int icuScript,
                  hb_language_t language, std::vector<ShapedGlyph>& glyphs);

    hb_buffer_t* m_buffer = nullptr;
    UBiDi* m_bidi = nullptr;
    std::array<hb_script_t, 256> m_scripts{};
};

}  // namespace orin::text
