/*
 * Turns tagged UTF-16 text into plain text plus style runs. Parse works in three passes: it scans
 * for tags and has ReadTag check each one, pairs openers with closers on a stack, then copies the
 * text between paired tags and cuts runs where they stand. Whatever fails a check stays in the
 * text as ordinary characters, so bad input gives no error. The scratch vectors are reset before
 * use and carry no results from one call to the next.
 */
#include "engine/text/rich_text_parser.h"

#include <array>
#include <cmath>

namespace orin::text {
namespace {

constexpr std::size_t kMaxTagLength = 32;

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Only a is folded, so b must already be lowercase ASCII.
bool EqualsIgnoreCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != static_cast<char16_t>(b[i])) return false;
    }
    return true;
}

int Hex(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Expects the digits without the '#'. The length check also keeps digits[i + 1] in range, as both
// accepted lengths are even. With six digits alpha keeps its preset 255: ff8000 gives 255, 128, 0,
// 255.
std::optional<Color> HexColor(std::u16string_view digits) {
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    std::array<unsigned, 4> channel{0, 0, 0, 255};
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int hi = Hex(digits[i]);
        const int lo = Hex(digits[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channel[i / 2] = static_cast<unsigned>(hi * 16 + lo);
    }
    return Color::FromRGBA8(channel[0], channel[1], channel[2], channel[3]);
}

// Digits with an optional fraction; nothing else.
std::optional<float> Number(std::u16string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    double scale = 0.0;
    bool digits = false;
    for (char16_t c : text) {
        // A scale of zero means no point was seen yet. For 12.5 value goes 1, 12, then the point
        // sets scale to 1 and the 5 adds 5 * 0.1. A second point falls through to the digit test
        // and is refused.
        if (c == u'.' && scale == 0.0) {
            scale = 1.0;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        digits = true;
        if (scale == 0.0) {
            value = value * 10.0 + (c - u'0');
        } else {
            scale *= 0.1;
            value += (c - u'0') * scale;
        }
    }
    if (!digits) return std::nullopt;
    return static_cast<float>(value);
}

struct NamedColor {
    const char* name;
    unsigned rgba;
};

// Packed as 0xRRGGBBAA. Names must be lowercase, since the comparison folds only the text being
// looked up.
constexpr NamedColor kColors[] = {
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},   {"blue", 0x0000ffff},   {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},    {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},    {"gray", 0x808080ff},    {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},  {"navy", 0x000080ff},   {"olive", 0x808000ff},
    {"orange", 0xffa500ff},  {"purple", 0x800080ff},  {"red", 0xff0000ff},    {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},    {"white", 0xffffffff},   {"yellow", 0xffff00ff},
};

}  // namespace

std::optional<Color> RichTextParser::ColorByName(std::u16string_view name) {
    for (const NamedColor& c : kColors) {
        if (EqualsIgnoreCase(name, c.name)) {
            return Color::FromRGBA8((c.rgba >> 24) & 0xffu, (c.rgba >> 16) & 0xffu, (c.rgba >> 8) & 0xffu,
                                    c.rgba & 0xffu);
        }
    }
    return std::nullopt;
}

// Takes what stands between '<' and '>' and fills kind, closing and the value; the caller sets the
// positions. On false the tag may be half filled and must be dropped.
bool RichTextParser::ReadTag(std::u16string_view content, Tag& tag) {
    tag.closing = !content.empty() && content.front() == u'/';
    if (tag.closing) content.remove_prefix(1);
    const std::size_t equals = content.find(u'=');
    const std::u16string_view name = content.substr(0, equals);
    const bool hasValue = equals != std::u16string_view::npos;
    const std::u16string_view value = hasValue ? content.substr(equals + 1) : std::u16string_view{};
    if (tag.closing && hasValue) return false;

    if (EqualsIgnoreCase(name, "b") || EqualsIgnoreCase(name, "i")) {
        tag.kind = EqualsIgnoreCase(name, "b") ? Kind::Bold : Kind::Italic;
        return !hasValue;
    }
    if (EqualsIgnoreCase(name, "color")) {
        tag.kind = Kind::Color;
        if (tag.closing) return true;
        const std::optional<Color> color =
            (!value.empty() && value.front() == u'#') ? HexColor(value.substr(1)) : ColorByName(value);
        if (!color) return false;
        tag.color = *color;
        return true;
    }
    if (EqualsIgnoreCase(name, "size")) {
        tag.kind = Kind::Size;
        if (tag.closing) return true;
        const std::optional<float> size = Number(value);
        // A size below 1 would draw nothing: it prints as text like other bad tags.
        if (!size || *size < 1.0f || *size > kMaxSize) return false;
        tag.size = *size;
        return true;
    }
    return false;
}

void RichTextParser::Parse(std::u16string_view source, bool richText, const TextStyle& base, StyledText& out) {
    out.text.clear();
    out.runs.clear();
    const auto length = static_cast<std::uint32_t>(source.size());
    if (!richText || source.find(u'<') == std::u16string_view::npos) {
        out.text.assign(source);
        if (length > 0) out.runs.push_back({0, length, base});
        return;
    }

    // Find the tags.
    m_tags.clear();
    // After a refused '<' the search resumes at the next character, so of two in a row the second
    // can still open a tag. An accepted tag moves i to its '>'.
    for (std::size_t i = source.find(u'<'); i != std::u16string_view::npos; i = source.find(u'<', i + 1)) {
        // Leaves room for at most 32 characters between the brackets, so a stray '<' in a long
        // text ends its scan early.
        const std::size_t limit = std::min(source.size(), i + 2 + kMaxTagLength);
        std::size_t close = i + 1;
        while (close < limit && source[close] != u'>' && source[close] != u'<') ++close;
        if (close >= limit || source[close] != u'>') continue;
        Tag tag{};
        if (!ReadTag(source.substr(i + 1, close - i - 1), tag)) continue;
        tag.begin = static_cast<std::uint32_t>(i);
        tag.end = static_cast<std::uint32_t>(close + 1);
        m_tags.push_back(tag);
        i = close;
    }

    // Pair them: a closing tag closes the innermost open tag of its kind only.
    m_open.clear();
    // With bold opened, then italic, a bold closer meets italic on top and stays text; the italic
    // closer then pairs, and bold is left open and prints as text too.
    for (std::size_t t = 0; t < m_tags.size(); ++t) {
        Tag& tag = m_tags[t];
        if (!tag.closing) {
            m_open.push_back(t);
        } else if (!m_open.empty() && m_tags[m_open.back()].kind == tag.kind) {
            tag.matched = true;
            m_tags[m_open.back()].matched = true;
            m_open.pop_back();
        }
    }

    // Copy the text, applying the paired tags.
    m_styles.assign(1, base);
    std::uint32_t runStart = 0;
    // Ends the run at the current end of the text in the style on top of the stack, so it must be
    // called before that style changes. Empty ranges add nothing, and a range that continues the
    // last run in an equal style extends it: an empty bold pair inside plain text leaves one run.
    auto cut = [&] {
        const auto here = static_cast<std::uint32_t>(out.text.size());
        if (here == runStart) return;
        if (!out.runs.empty() && out.runs.back().style == m_styles.back() && out.runs.back().end == runStart) {
            out.runs.back().end = here;
        } else {
            out.runs.push_back({runStart, here, m_styles.back()});
        }
        runStart = here;
    };
    std::uint32_t copied = 0;
    for (const Tag& tag : m_tags) {
        // copied does not move past an unpaired tag, so the next append takes it along as text.
        if (!tag.matched) continue;
        out.text.append(source.substr(copied, tag.begin - copied));
        copied = tag.end;
        cut();
        if (tag.closing) {
            // Paired tags nest, so each pop removes the style its opener pushed and base stays at
            // the bottom.
            m_styles.pop_back();
            continue;
        }
        TextStyle style = m_styles.back();
        switch (tag.kind) {
            case Kind::Bold: style.bold = true; break;
            case Kind::Italic: style.italic = true; break;
            case Kind::Color:
                style.color = tag.color;
                style.colorTag = true;
                break;
            case Kind::Size: style.size = tag.size; break;
        }
        m_styles.push_back(style);
    }
    out.text.append(source.substr(copied));
    cut();
}

}  // namespace orin::text
