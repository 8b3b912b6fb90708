#pragma once
// Rich-text tags: <b>, <i>, <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=name>, <size=N>, each closed by its own </tag>, nested and closed
// in order. A tag that is malformed, unknown, unclosed or closed out of
// order is plain text. Used by the layouter for every text it lays out;
// keeps its scratch between calls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace orin::text {

struct TextStyle {
    float size = 40.0f;
    bool bold = false;
    bool italic = false;
    Color color;
    bool colorTag = false;  // the colour comes from a <color> tag, not the element

    bool operator==(const TextStyle&) const = default;
};

// A range of plain text in one style; runs cover the text in order.
struct StyleRun {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    TextStyle style;
};

struct StyledText {
    std::u16string text;
    std::vector<StyleRun> runs;
};

class RichTextParser {
public:
    // Sizes above this are taken as a typing error (and drawn as text).
    static constexpr float kMaxSize = 1000.0f;

    void Parse(std::u16string_view source, bool richText, const TextStyle& base, StyledText& out);

    // red, green, blue, white, black, yellow, ... (case-insensitive).
    static std::optional<Color> ColorByName(std::u16string_view name);

private:
    enum class Kind : int { Bold = 0, Italic = 1, Color = 2, Size = 3 };
    struct Tag {
        Kind kind;
        bool closing;
        bool matched;
        std::uint32_t begin;  // '<'
        std::uint32_t end;    // after '>'
        Color color;
        float size;
    };
    static bool ReadTag(std::u16string_view content, Tag& tag);

    std::vector<Tag> m_tags;
    std::vector<std::size_t> m_open;
    std::vector<TextStyle> m_styles;
};

}  // namespace orin::text
