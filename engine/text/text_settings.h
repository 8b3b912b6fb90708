#pragma once
// What a text element asks of the layouter: font, size, style, colour,
// alignment, wrapping and the rect it lays out in. Plain values, compared
// and hashed whole by the layout cache.

#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace orin::text {

class Font;

enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

enum class HorizontalWrapMode : int {
    Wrap = 0,      // lines break at the rect's width
    Overflow = 1,  // lines end only at line-break characters
};

enum class VerticalWrapMode : int {
    Truncate = 0,  // lines that do not fit the rect's height are not shown
    Overflow = 1,
};

enum class FontStyle : int {
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

struct TextSettings {
    const Font* font = nullptr;
    float fontSize = 40.0f;  // canvas units (pixels of the 1080 x 1920 canvas)
    FontStyle fontStyle = FontStyle::Normal;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;  // multiplies each line's advance to the next
    bool richText = true;
    Vec2 extents;              // the rect: width for wrapping, height for truncation and alignment
    // Line-breaking and shaping language ("ja", "th", "ko", "ja@lb=strict").
    // Empty: Japanese rules when the text holds kana, the root rules otherwise.
    std::string locale;

    bool operator==(const TextSettings&) const = default;
};

}  // namespace orin::text
