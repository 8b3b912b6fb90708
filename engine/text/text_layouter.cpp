/*
 * Lays out text as positioned glyphs, asking the cache first. On a miss Build parses the rich
 * text, then shapes and breaks one paragraph at a time, collecting runs, glyphs and lines in
 * member scratch; PlaceLines turns these into the finished layout. The steps pass data through
 * members such as m_font, m_styled and m_runs, so they work only in that order, and one layout
 * must be finished before the next begins. Offsets are UTF-16 indices into the tag-free text,
 * except within BreakParagraph, where most count from the paragraph's start.
 */
#include "engine/text/text_layouter.h"

#include <unicode/ubidi.h>

#include <algorithm>

#include "engine/core/assert.h"
#include "engine/text/font.h"
#include "engine/text/utf16.h"
#include "engine/text/text_libraries.h"

namespace orin::text {
namespace {

constexpr float kFitSlack = 0.01f;  // rounding of summed advances

bool IsParagraphEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

// Blanks that hang at a line's end and never count against its width. The
// no-break spaces (U+00A0, U+2007, U+202F) are not among them.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x3000 || c == 0x1680 || c == 0x205F ||
           (c >= 0x2000 && c <= 0x200A && c != 0x2007);
}

TextStyle BaseStyle(const TextSettings& s) {
    TextStyle style;
    style.size = std::max(0.0f, s.fontSize);
    style.bold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    style.italic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
    style.color = s.color;
    return style;
}

float AlignX(TextAnchor a, float room) {
    switch (a) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter: return room * 0.5f;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight: return room;
        default: return 0.0f;
    }
}

float AlignY(TextAnchor a, float room) {
    switch (a) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight: return room * 0.5f;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight: return room;
        default: return 0.0f;
    }
}

}  // namespace

std::shared_ptr<const TextLayout> TextLayouter::Layout(std::string_view text, const TextSettings& settings) {
    if (auto hit = m_cache.Find(text, settings)) return hit;
    auto layout = std::make_shared<TextLayout>();
    Build(text, settings, *layout);
    m_cache.Insert(text, settings, layout);
    return layout;
}

// Fixes the settings that do not affect an unwrapped width, so calls that differ only in alignment
// or rect share one cache entry.
float TextLayouter::PreferredWidth(std::string_view text, const TextSettings& settings) {
    TextSettings s = settings;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.alignment = TextAnchor::UpperLeft;
    s.extents = {};
    return Layout(text, s)->size.x;
}

float TextLayouter::PreferredHeight(std::string_view text, const TextSettings& settings, float width) {
    TextSettings s = settings;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.alignment = TextAnchor::UpperLeft;
    // The width enters the cache key only when wrapping; otherwise the lines do not depend on it.
    s.extents = {s.horizontalOverflow == HorizontalWrapMode::Wrap ? width : 0.0f, 0.0f};
    return Layout(text, s)->size.y;
}

void TextLayouter::Build(std::string_view text, const TextSettings& settings, TextLayout& out) {
    ORIN_ASSERT(settings.font != nullptr, "TextLayouter::Build(): settings without a font");
    m_font = settings.font;
    Utf8ToUtf16(text, m_source);
    m_parser.Parse(m_source, settings.richText, BaseStyle(settings), m_styled);
    m_runs.clear();
    m_glyphs.clear();
    m_lines.clear();

    const std::u16string& t = m_styled.text;
    const auto length = static_cast<std::uint32_t>(t.size());
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    const float maxWidth = std::max(0.0f, settings.extents.x);
    std::uint32_t start = 0;
    // Empty text skips the loop and yields no lines, unlike an empty paragraph, which yields one.
    while (length > 0) {
        std::uint32_t end = start;
        while (end < length && !IsParagraphEnd(t[end])) ++end;
        const std::u16string_view paragraph(t.data() + start, end - start);
        const std::string_view locale = LineBreaker::LocaleFor(paragraph, settings.locale);
        const auto firstRun = static_cast<std::uint32_t>(m_runs.size());
        if (end > start) {
            m_shaper.Shape(t, start, end, m_styled.runs, *m_font, TextShaper::LanguageOf(locale), m_runs, m_glyphs);
        }
        BreakParagraph(start, end, firstRun, wrap, maxWidth, locale);
        if (end >= length) break;
        start = end + 1;
        // CR LF ends one paragraph, not two: in a, CR, LF, b the second paragraph starts at 3.
        if (t[end] == u'\r' && start < length && t[start] == u'\n') ++start;
        if (start >= length) {  // a final line break opens an empty last line
            BreakParagraph(length, length, static_cast<std::uint32_t>(m_runs.size()), wrap, maxWidth, locale);
            break;
        }
    }
    PlaceLines(settings, out);
    out.text = t;
}

float TextLayouter::Width(std::uint32_t from, std::uint32_t to) const { return m_advance[to] - m_advance[from]; }

// The line keeps its trailing blanks in its range but not in its width. Each line of a paragraph
// gets that paragraph's whole run range, so PlaceLines has to filter runs by offset.
void TextLayouter::EmitLine(std::uint32_t start, std::uint32_t end, std::uint32_t firstRun) {
    const std::u16string& t = m_styled.text;
    std::uint32_t content = end;
    while (content > start && IsBlank(t[content - 1])) --content;
    const float width = content > start ? Width(start - m_paragraph, content - m_paragraph) : 0.0f;
    m_lines.push_back({start, end, width, firstRun, static_cast<std::uint32_t>(m_runs.size())});
}

void TextLayouter::BreakParagraph(std::uint32_t start, std::uint32_t end, std::uint32_t firstRun, bool wrap,
                                  float maxWidth, std::string_view locale) {
    m_paragraph = start;
    const std::uint32_t n = end - start;
    if (n == 0) {
        EmitLine(start, start, firstRun);
        return;
    }
    // Advance of each cluster at its first code unit, as prefix sums.
    m_advance.assign(n + 1, 0.0f);
    m_clusterStart.assign(n + 1, 0);
    // Each advance goes one slot past its cluster, so the running sum makes m_advance[i] the width
    // of all clusters before i. Clusters at 0, 1 and 3 with advances 10, 12 and 8 in four code
    // units give 0, 10, 22, 22, 30. Glyphs sharing a cluster add up, and glyph order does not
    // matter.
    for (std::size_t r = firstRun; r < m_runs.size(); ++r) {
        const ShapedRun& run = m_runs[r];
        for (std::uint32_t g = run.firstGlyph; g < run.firstGlyph + run.glyphCount; ++g) {
            const std::uint32_t at = m_glyphs[g].cluster - start;
            m_advance[at + 1] += m_glyphs[g].advance;
            m_clusterStart[at] = 1;
        }
    }
    for (std::uint32_t i = 1; i <= n; ++i) m_advance[i] += m_advance[i - 1];
    m_clusterStart[n] = 1;
    if (!wrap) {
        EmitLine(start, end, firstRun);
        return;
    }

    const std::u16string& t = m_styled.text;
    m_breaker.Breaks(std::u16string_view(t.data() + start, n), locale, m_breaks);
    // Blanks at the end may hang past the rect, so they are dropped before measuring.
    auto fits = [&](std::uint32_t from, std::uint32_t to) {
        while (to > from && IsBlank(t[start + to - 1])) --to;
        return Width(from, to) <= maxWidth + kFitSlack;
    };

    std::uint32_t lineStart = 0;
    std::uint32_t fit = 0;  // the furthest break that fits; lineStart when none
    std::size_t k = 0;
    // Greedy filling: fit moves on while breaks fit; the first that does not ends the line at fit
    // and is tried again on the next line, so k stays. With letters 10 wide, blanks 5 and a width
    // of 50, "aa bb cc" has breaks 3, 6 and 8, measuring 20, 45 and 70, so the lines are 0-6 and
    // 6-8.
    while (k < m_breaks.size()) {
        const std::uint32_t b = m_breaks[k];
        // Blanks taken in after a split word can carry lineStart up to this break or past it.
        if (b <= lineStart) {
            ++k;
            continue;
        }
        if (fits(lineStart, b)) {
            fit = b;
            ++k;
            continue;
        }
        std::uint32_t e = fit;
        if (e <= lineStart) {
            // One word wider than the rect: break it between clusters, at
            // least one cluster per line.
            e = lineStart;
            // Four clusters 10 wide in a width of 25: offsets 1 and 2 fit, 3 measures 30, so e
            // stays 2.
            for (std::uint32_t j = lineStart + 1; j < b; ++j) {
                if (!m_clusterStart[j]) continue;
                if (Width(lineStart, j) > maxWidth + kFitSlack) break;
                e = j;
            }
            // Not even one cluster is known to fit. Taking it whole keeps its code units together
            // and moves e forward; without that the loop would never end.
            if (e == lineStart) {
                e = lineStart + 1;
                while (e < b && !m_clusterStart[e]) ++e;
            }
            while (e < n && IsBlank(t[start + e])) ++e;
        }
        EmitLine(start + lineStart, start + e, firstRun);
        lineStart = e;
        fit = e;
    }
    // The last breaks all fitted, so their line has not been emitted yet.
    if (lineStart < n) EmitLine(start + lineStart, end, firstRun);
}

// Works in two passes: vertical alignment needs the height of the visible lines, so tops and
// heights come first and glyphs are placed in the second.
void TextLayouter::PlaceLines(const TextSettings& settings, TextLayout& out) {
    const Font& font = *m_font;
    const TextStyle base = BaseStyle(settings);
    const float spacing = std::max(0.0f, settings.lineSpacing);
    out.lines.clear();
    out.glyphs.clear();
    out.lines.reserve(m_lines.size());

    // Heights: the tallest size on each line.
    float top = 0.0f;
    float widest = 0.0f;
    float bottom = 0.0f;
    for (const Line& line : m_lines) {
        float ascent = 0.0f;
        float height = 0.0f;
        bool sized = false;
        for (std::uint32_t r = line.firstRun; r < line.lastRun; ++r) {
            const ShapedRun& run = m_runs[r];
            if (run.end <= line.start || run.start >= line.end) continue;
            ascent = std::max(ascent, font.Ascent(run.style.size));
            height = std::max(height, font.LineHeight(run.style.size));
            sized = true;
        }
        if (!sized) {  // an empty line: the size in force where it starts
            float size = base.size;
            // Takes the first run that ends after the line's start, or the last run when the line
            // lies past them all.
            for (const StyleRun& s : m_styled.runs) {
                size = s.style.size;
                if (s.end > line.start) break;
            }
            ascent = font.Ascent(size);
            height = font.LineHeight(size);
        }
        TextLine out_line;
        out_line.start = line.start;
        out_line.end = line.end;
        out_line.width = line.width;
        out_line.top = top;
        out_line.height = height;
        out_line.baseline = top + ascent;
        out.lines.push_back(out_line);
        widest = std::max(widest, line.width);
        // Spacing moves the next top but adds nothing below the last line: two lines of height 20
        // at spacing 1.5 have tops 0 and 30 and a bottom of 50.
        bottom = top + height;
        top += height * spacing;
    }
    out.size = {widest, bottom};

    // Truncation and alignment.
    std::size_t visible = out.lines.size();
    // Only whole lines count. With those two lines and a rect 45 high the second would end at 50,
    // so one is visible.
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        visible = 0;
        while (visible < out.lines.size() &&
               out.lines[visible].top + out.lines[visible].height <= settings.extents.y + kFitSlack) {
            ++visible;
        }
    }
    out.visibleLines = visible;
    // Alignment uses the visible lines alone: in that case block is 20 and lower alignment shifts
    // by 25. Hidden lines are shifted and given glyphs as well.
    const float block = visible > 0 ? out.lines[visible - 1].top + out.lines[visible - 1].height : 0.0f;
    const float dy = AlignY(settings.alignment, settings.extents.y - block);

    std::vector<std::int32_t> order;
    std::vector<UBiDiLevel> levels;
    std::vector<std::uint32_t> pieces;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        TextLine& line = out.lines[i];
        const Line& src = m_lines[i];
        line.top += dy;
        line.baseline += dy;
        line.x = AlignX(settings.alignment, settings.extents.x - line.width);
        line.firstGlyph = static_cast<std::uint32_t>(out.glyphs.size());

        pieces.clear();
        bool rtl = false;
        for (std::uint32_t r = src.firstRun; r < src.lastRun; ++r) {
            if (m_runs[r].end <= line.start || m_runs[r].start >= line.end) continue;
            pieces.push_back(r);
            rtl = rtl || (m_runs[r].level & 1);
        }
        // Visual order is settled per line, so this has to follow line breaking. order[v] is the
        // logical index of the piece shown at v: levels 0, 1, 1 give 0, 2, 1. Without an odd level
        // the pieces are already in visual order.
        if (rtl) {
            levels.clear();
            for (std::uint32_t r : pieces) levels.push_back(m_runs[r].level);
            order.assign(pieces.size(), 0);
            Icu().ubidi_reorderVisual(levels.data(), static_cast<std::int32_t>(levels.size()), order.data());
            std::vector<std::uint32_t> visual(pieces.size());
            for (std::size_t v = 0; v < pieces.size(); ++v) visual[v] = pieces[static_cast<std::size_t>(order[v])];
            pieces.swap(visual);
        }

        float pen = line.x;
        for (std::uint32_t r : pieces) {
            const ShapedRun& run = m_runs[r];
            for (std::uint32_t g = run.firstGlyph; g < run.firstGlyph + run.glyphCount; ++g) {
                const ShapedGlyph& sg = m_glyphs[g];
                // A run can span several lines; only the clusters of this one are taken. Trailing
                // blanks get glyphs too, though line.width leaves them out.
                if (sg.cluster < line.start || sg.cluster >= line.end) continue;
                LaidOutGlyph glyph;
                glyph.face = run.face.face;
                glyph.glyph = sg.glyph;
                glyph.cluster = sg.cluster;
                glyph.size = run.style.size;
                glyph.synthesis = run.face.synthesis;
                // y grows downwards here, so a positive yOffset lifts the glyph.
                glyph.position = {pen + sg.xOffset, line.baseline - sg.yOffset};
                glyph.advance = sg.advance;
                glyph.color = run.style.color;
                glyph.colorTag = run.style.colorTag;
                out.glyphs.push_back(glyph);
                pen += sg.advance;
            }
        }
        line.glyphCount = static_cast<std::uint32_t>(out.glyphs.size()) - line.firstGlyph;
    }
}

}  // namespace orin::text
