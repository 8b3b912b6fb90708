#pragma once
// The one formatter for texts that come from content ("id:{0} / ...",
// "{0} ({1})"): numbered holes "{0}", "{1,5}" (right-aligned in 5),
// "{1,-5}" (left-aligned), "{2:N0}" (the part after ':' is accepted and
// ignored), and "{{" / "}}" for literal braces. It never throws: a malformed
// format, or a hole whose number has no argument, is returned as it stands.

#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vela::util {

std::string FormatArgs(std::string_view format, std::span<const std::string> args);

// Texts of the values a format may take.
inline std::string FormatText(std::string_view v) { return std::string(v); }
inline std::string FormatText(const char* v) { return v ? std::string(v) : std::string(); }
inline std::string FormatText(const std::string& v) { return v; }
inline std::string FormatText(char v) { return std::string(1, v); }
inline std::string FormatText(bool v) { return v ? "True" : "False"; }
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string FormatText(T v) {
    return std::to_string(v);
}
std::string FormatText(float v);
std::string FormatText(double v);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    const std::string texts[sizeof...(A) + 1] = {FormatText(args)..., std::string()};
    return FormatArgs(format, std::span<const std::string>(texts, sizeof...(A)));
}

}  // namespace vela::util
