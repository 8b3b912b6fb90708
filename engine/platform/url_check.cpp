/*
 * Decides whether an address may be opened: an empty result means yes, any other text is the
 * reason for refusal. Problem first walks the whole text, decoding whatever lies beyond ASCII, and
 * stops at the first character that may not stand there. Only then does it split off the scheme
 * and apply the rule for that scheme, so the later steps work on text already free of blanks and
 * controls. A scheme that no rule names is refused.
 */
#include "engine/platform/url_check.h"

#include <cstdint>

namespace orin::platform {
namespace {

// Folds ASCII letters only and ignores the locale; bytes from 0x80 up pass unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Characters that may not stand unescaped in an address (RFC 3986), among
// them the quotes and bars a shell or a script would act on.
bool IsUnsafeAscii(unsigned char c) {
    return std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos;
}

// Unicode blanks, C1 controls and the invisible format characters (bidi
// overrides, zero-width marks) that make an address read other than it is.
bool IsUnsafeCodePoint(std::uint32_t cp) {
    if (cp >= 0x80 && cp <= 0xA0) return true;
    if (cp == 0xAD || cp == 0x061C || cp == 0x1680 || cp == 0x180E) return true;
    if (cp >= 0x2000 && cp <= 0x200F) return true;
    if (cp >= 0x2028 && cp <= 0x202F) return true;
    if (cp >= 0x205F && cp <= 0x206F) return true;
    if (cp == 0x3000 || cp == 0xFEFF) return true;
    if (cp >= 0xFFF9 && cp <= 0xFFFB) return true;
    return false;
}

// Decodes one UTF-8 sequence at `i`; false when it is malformed, overlong,
// a surrogate or past U+10FFFF.
bool DecodeUtf8(std::string_view s, std::size_t& i, std::uint32_t& cp) {
    // `i` must lie inside the text. It moves only on success, while `cp` may hold a partial value
    // after a failure.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int length = 0;
    std::uint32_t min = 0;
    // Lead bytes 0x80 to 0xC1 fall through to the refusal: they are continuation bytes or could
    // only start an overlong two-byte form.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1Fu;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0Fu;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07u;
        min = 0x10000;
    } else {
        return false;
    }
    if (i + static_cast<std::size_t>(length) > s.size()) return false;
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // E0 80 AF decodes to 0x2F, below the 0x800 minimum for three bytes, so a slash cannot hide in
    // a longer form.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(length);
    return true;
}

}  // namespace

bool UrlCheck::IsSchemeName(std::string_view scheme) {
    if (scheme.empty()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = Lower(scheme[i]);
        const bool letter = c >= 'a' && c <= 'z';
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // "a+b" passes; "+a" fails at its first character.
        if (!letter && !(i > 0 && other)) return false;
    }
    return true;
}

std::string UrlCheck::Problem(std::string_view url, std::string_view storeScheme) {
    if (url.empty()) return "the address is empty";
    if (url.front() == '-') return "the address starts with '-'";
    for (std::size_t i = 0; i < url.size();) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7F) return "the address holds a control character";
        if (c == ' ') return "the address holds a blank";
        if (c == '\\') return "the address holds a backslash";
        if (IsUnsafeAscii(c)) return "the address holds a character that must be escaped";
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        if (!DecodeUtf8(url, i, cp)) return "the address is not valid UTF-8";
        if (IsUnsafeCodePoint(cp)) return "the address holds an invisible or blank character";
    }

    const std::size_t colon = url.find(':');
    // Without a colon the scheme is empty and refused on the next line, so `colon + 1` is never
    // computed from npos.
    const std::string_view scheme = url.substr(0, colon == std::string_view::npos ? 0 : colon);
    if (!IsSchemeName(scheme)) return "the address has no scheme";
    const std::string_view rest = url.substr(colon + 1);
    if (EqualsNoCase(scheme, "https") || EqualsNoCase(scheme, "http")) {
        if (rest.substr(0, 2) != "//") return "a web address needs \"//\" and a host";
        std::string_view authority = rest.substr(2);
        // "//u@h:80/p" gives the authority "u@h:80" and then the host part "h:80". The last '@'
        // counts, so text before it is not mistaken for the host.
        authority = authority.substr(0, authority.find_first_of("/?#"));
        const std::size_t at = authority.rfind('@');
        const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
        // A leading ':' means a port with no host, as in "//:80".
        if (host.empty() || host.front() == ':') return "a web address needs a host";
        return {};
    }
    // An empty store scheme allows nothing beyond the built-in ones.
    if (EqualsNoCase(scheme, "mailto") || (!storeScheme.empty() && EqualsNoCase(scheme, storeScheme))) {
        if (rest.empty()) return "the address is empty after its scheme";
        return {};
    }
    return "the scheme is not allowed";
}

}  // namespace orin::platform
