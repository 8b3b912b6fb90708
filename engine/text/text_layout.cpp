/*
 * Converts one laid-out line to UTF-8, cutting spaces, tabs and ideographic spaces from its end.
 */
#include "engine/text/text_layout.h"

#include "engine/text/utf16.h"

namespace orin::text {

std::string TextLayout::LineText(std::size_t line) const {
    // An index past the last line gives an empty string.
    if (line >= lines.size()) return {};
    const TextLine& l = lines[line];
    std::uint32_t end = l.end;
    while (end > l.start && (text[end - 1] == u' ' || text[end - 1] == u'\t' || text[end - 1] == 0x3000)) --end;
    return Utf16ToUtf8(std::u16string_view(text).substr(l.start, end - l.start));
}

}  // namespace orin::text
