#pragma once
// The value formats of a story node's command slot. A number is a decimal
// int, optionally signed, with blanks allowed before and after it; a pair is
// exactly two such numbers separated by ","; anything else is neither (a
// name is used as it stands). Stateless.

#include <optional>
#include <string_view>
#include <utility>

namespace vela {

class CommandValue {
public:
    CommandValue() = delete;

    // None when the text is not one number (also when it overflows an int).
    static std::optional<int> Number(std::string_view value);
    // The number, or `fallback` when the text is not one.
    static int NumberOr(std::string_view value, int fallback);
    // None when the text is not exactly two numbers joined by ",".
    static std::optional<std::pair<int, int>> Pair(std::string_view value);
};

}  // namespace vela
