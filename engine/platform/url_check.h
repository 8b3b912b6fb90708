#pragma once
// The rule an address must pass before the desktop opens it: https and http
// (with a host), mailto, and the store's scheme; no control or format
// characters, no blanks (ASCII or Unicode), no backslash or other character
// that an address cannot hold unescaped, no leading '-', valid UTF-8.
// Addresses come from content and servers, so nothing else gets through.

#include <string>
#include <string_view>

namespace orin::platform {

class UrlCheck {
public:
    // "" when `url` may be opened, else the reason (which never repeats the
    // address: it may be hostile).
    static std::string Problem(std::string_view url, std::string_view storeScheme);

    // A scheme name as RFC 3986 writes it: a letter, then letters, digits,
    // '+', '-' or '.'.
    static bool IsSchemeName(std::string_view scheme);
};

}  // namespace orin::platform
