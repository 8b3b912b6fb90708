#pragma once
// Small text helpers shared by the content code: white-space trimming that
// knows the Unicode blanks content authors paste in (no-break and ideographic
// spaces), and ASCII case-insensitive comparison.

#include <string_view>

namespace vela::util {

// Removes leading and trailing white space: ASCII blanks and controls
// \t \n \v \f \r, and the Unicode space separators (U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view TrimWhiteSpace(std::string_view text);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace vela::util
