/*
 * Converts between UTF-8 and UTF-16 with ICU in a single pass: the output is sized for the worst
 * case, written in place and then cut to the length ICU reports. If ICU still reports a failure,
 * the result is an empty string.
 */
#include "engine/text/utf16.h"
#include "engine/text/text_libraries.h"

#include <unicode/ustring.h>

#include <cstdint>

namespace orin::text {

void Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
    out.clear();
    if (utf8.empty()) return;
    // UTF-16 never needs more code units than UTF-8 has bytes.
    out.resize(utf8.size());
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    std::int32_t substitutions = 0;
    Icu().u_strFromUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &length, utf8.data(),
                         static_cast<std::int32_t>(utf8.size()), 0xFFFD, &substitutions, &status);
    if (U_FAILURE(status)) length = 0;
    out.resize(static_cast<std::size_t>(length));
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    Utf8ToUtf16(utf8, out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    if (utf16.empty()) return out;
    // Three bytes per unit are enough: a surrogate pair takes four bytes for its two units, and
    // the U+FFFD put in for an unpaired surrogate takes three.
    out.resize(utf16.size() * 3);
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    std::int32_t substitutions = 0;
    Icu().u_strToUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &length, utf16.data(),
                       static_cast<std::int32_t>(utf16.size()), 0xFFFD, &substitutions, &status);
    if (U_FAILURE(status)) length = 0;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace orin::text
