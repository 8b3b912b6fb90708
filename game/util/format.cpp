/*
 * Expands numbered holes in a text from a list of arguments already turned into strings.
 * FormatArgs copies the text from left to right; at a single '{' it asks ParseHole for the index,
 * the alignment and the place to resume, and AppendAligned writes the argument. A failed parse, or
 * an index without an argument, drops the partial output and gives the whole format back, so a
 * caller gets either a full expansion or the raw text. The FormatText overloads here turn
 * floating-point numbers into such arguments.
 */
#include "game/util/format.h"

#include <charconv>
#include <cstddef>
#include <optional>

namespace vela::util {
namespace {

// One parsed hole: index, alignment, and where it ends in the format.
struct Hole {
    std::size_t index = 0;
    long alignment = 0;
    std::size_t end = 0;   // one past the closing '}'
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
    while (i < s.size() && s[i] == ' ') ++i;
    return i;
}

// Parses the hole starting at format[open] == '{' (not "{{").
std::optional<Hole> ParseHole(std::string_view format, std::size_t open) {
    Hole hole;
    std::size_t i = open + 1;
    // The index must follow the brace directly, so "{}" and "{ 0}" both fail here.
    if (i >= format.size() || !IsDigit(format[i])) return std::nullopt;
    const std::size_t digitsBegin = i;
    while (i < format.size() && IsDigit(format[i])) ++i;
    // At most six digits keep the index below a million, so from_chars cannot overflow and its
    // result needs no check.
    if (i - digitsBegin > 6) return std::nullopt;   // no content has a million arguments
    std::from_chars(format.data() + digitsBegin, format.data() + i, hole.index);
    i = SkipBlanks(format, i);
    if (i < format.size() && format[i] == ',') {
        i = SkipBlanks(format, i + 1);
        bool negative = false;
        if (i < format.size() && format[i] == '-') {
            negative = true;
            ++i;
        }
        const std::size_t alignBegin = i;
        while (i < format.size() && IsDigit(format[i])) ++i;
        // "{0,}" and "{0,-}" have no digits and fail; the limit of four digits keeps the padding
        // at 9999 or less.
        if (i == alignBegin || i - alignBegin > 4) return std::nullopt;
        long width = 0;
        std::from_chars(format.data() + alignBegin, format.data() + i, width);
        hole.alignment = negative ? -width : width;
        i = SkipBlanks(format, i);
    }
    if (i < format.size() && format[i] == ':') {
        // A format string: braces inside it must come doubled; we only skip it.
        ++i;
        // Stops at the first '}' that is not doubled. Pairs are taken from the left, so in
        // "{0:N0}}}" the first two braces are skipped and the third closes the hole.
        while (i < format.size()) {
            if (format[i] == '}') {
                if (i + 1 < format.size() && format[i + 1] == '}') {
                    i += 2;
                    continue;
                }
                break;
            }
            if (format[i] == '{') {
                if (i + 1 < format.size() && format[i + 1] == '{') {
                    i += 2;
                    continue;
                }
                return std::nullopt;
            }
            ++i;
        }
    }
    if (i >= format.size() || format[i] != '}') return std::nullopt;
    hole.end = i + 1;
    return hole;
}

// Text that already fills the width is never cut, because the padding is then 0. For "42", an
// alignment of 5 puts three blanks before it and -5 puts three after it.
void AppendAligned(std::string& out, const std::string& text, long alignment) {
    const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    if (alignment > 0) out.append(pad, ' ');
    out += text;
    if (alignment < 0) out.append(pad, ' ');
}

}  // namespace

std::string FormatArgs(std::string_view format, std::span<const std::string> args) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                out += '{';
                i += 2;
                continue;
            }
            const std::optional<Hole> hole = ParseHole(format, i);
            if (!hole || hole->index >= args.size()) return std::string(format);
            AppendAligned(out, args[hole->index], hole->alignment);
            i = hole->end;
            continue;
        }
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return std::string(format);
        }
        out += c;
        ++i;
    }
    return out;
}

std::string FormatText(float v) {
    // Without a precision, to_chars writes the shortest text that reads back as the same value, so
    // 0.1f gives "0.1". The longest such text fits in 32 bytes, and as no terminator is written
    // the string is built from the end pointer.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string FormatText(double v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

}  // namespace vela::util
