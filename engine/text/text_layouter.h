#pragma once
// Lays out a text for a rect: rich-text tags, paragraphs at line-break
// characters, shaping per run, line breaking by the Unicode rules with the
// rect's width (a word wider than the rect breaks between its characters),
// line heights from the sizes on each line, the nine alignments and
// vertical truncation. Also answers the preferred width (unwrapped) and the
// preferred height for a width, as a UI layout system asks for them. Results
// are cached; one layouter per text engine, main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/line_breaker.h"
#include "engine/text/rich_text_parser.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_layout_cache.h"
#include "engine/text/text_settings.h"
#include "engine/text/text_shaper.h"

namespace orin::text {

class TextLayouter {
public:
    explicit TextLayouter(std::size_t cacheCapacity = 1024) : m_cache(cacheCapacity) {}

    // From the cache when the same text was laid out with the same settings.
    std::shared_ptr<const TextLayout> Layout(std::string_view text, const TextSettings& settings);

    // The width of the widest line when lines end only at line breaks.
    float PreferredWidth(std::string_view text, const TextSettings& settings);
    // The height of all lines wrapped at `width` (settings' wrap mode holds).
    float PreferredHeight(std::string_view text, const TextSettings& settings, float width);

    // Lays out without the cache.
    void Build(std::string_view text, const TextSettings& settings, TextLayout& out);

    TextLayoutCache& cache() { return m_cache; }

private:
    struct Line {
        std::uint32_t start;
        std::uint32_t end;
        float width;
        std::uint32_t firstRun;  // runs of the line's paragraph
        std::uint32_t lastRun;
    };

    void BreakParagraph(std::uint32_t start, std::uint32_t end, std::uint32_t firstRun, bool wrap, float maxWidth,
                        std::string_view locale);
    void EmitLine(std::uint32_t start, std::uint32_t end, std::uint32_t firstRun);
    float Width(std::uint32_t from, std::uint32_t to) const;  // paragraph offsets
    void PlaceLines(const TextSettings& settings, TextLayout& out);

    RichTextParser m_parser;
    TextShaper m_shaper;
    LineBreaker m_breaker;
    TextLayoutCache m_cache;

    // Scratch, kept between calls.
    std::u16string m_source;
    StyledText m_styled;
    std::vector<ShapedRun> m_runs;
    std::vector<ShapedGlyph> m_glyphs;
    std::vector<std::uint32_t> m_breaks;
    std::vector<float> m_advance;  // prefix sums of advances over the paragraph
    std::vector<std::uint8_t> m_clusterStart;
    std::vector<Line> m_lines;
    std::uint32_t m_paragraph = 0;  // start of the paragraph being broken
    const Font* m_font = nullptr;
};

}  // namespace orin::text
