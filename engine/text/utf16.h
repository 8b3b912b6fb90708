#pragma once
// UTF-8 <-> UTF-16 for the text stack (ICU and HarfBuzz both take UTF-16).
// Ill-formed input never fails: each bad sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace orin::text {

std::u16string Utf8ToUtf16(std::string_view utf8);
void Utf8ToUtf16(std::string_view utf8, std::u16string& out);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace orin::text
