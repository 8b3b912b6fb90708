/*
 * Trims white space from both ends of UTF-8 text and compares texts without regard to ASCII case.
 * TrimWhiteSpace walks forward with WhiteSpaceAt, then backward, where CharStartBefore finds the
 * start of the last character so that the same test can be used. The result is a view into the
 * caller's text and is valid only as long as that text.
 */
#include "game/util/text.h"

#include <cstddef>
#include <cstdint>

namespace vela::util {
namespace {

// Length of the white-space character that starts at text[i], 0 if none.
std::size_t WhiteSpaceAt(std::string_view text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t c = b(i);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    // Each multi-byte test checks this first, so a character cut off at the end of the text is not
    // read past.
    const std::size_t left = text.size() - i;
    if (c == 0xC2 && left >= 2 && (b(i + 1) == 0x85 || b(i + 1) == 0xA0)) return 2;
    if (c == 0xE1 && left >= 3 && b(i + 1) == 0x9A && b(i + 2) == 0x80) return 3;   // U+1680
    if (c == 0xE2 && left >= 3) {
        const std::uint8_t c1 = b(i + 1), c2 = b(i + 2);
        if (c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
        if (c1 == 0x81 && c2 == 0x9F) return 3;   // U+205F
    }
    if (c == 0xE3 && left >= 3 && b(i + 1) == 0x80 && b(i + 2) == 0x80) return 3;   // U+3000
    return 0;
}

// Start of the UTF-8 character that ends at text[end - 1].
std::size_t CharStartBefore(std::string_view text, std::size_t end) {
    // Steps back over continuation bytes (10xxxxxx), three at most, since a UTF-8 character has up
    // to four bytes. The caller must pass an end above 0.
    std::size_t i = end - 1;
    while (i > 0 && (static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80 && end - i < 4) --i;
    return i;
}

}  // namespace

std::string_view TrimWhiteSpace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t n = WhiteSpaceAt(text, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = CharStartBefore(text, end);
        // Stray continuation bytes right after the leading blanks can lead back into the part
        // already trimmed.
        if (start < begin) break;
        const std::size_t n = WhiteSpaceAt(text, start);
        if (n == 0 || start + n != end) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Folding A-Z keeps the length, so texts of different sizes cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace vela::util
