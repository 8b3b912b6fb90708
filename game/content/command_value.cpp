/*
 * Parses command slot text without allocating or throwing. Number does all the checking; NumberOr
 * and Pair build on it, so both accept the same blanks, signs and range.
 */
#include "game/content/command_value.h"

#include <cstdint>
#include <limits>

namespace vela {
namespace {

// The blanks a number may carry around it: space and the ASCII control blanks.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<int> CommandValue::Number(std::string_view value) {
    std::size_t begin = 0;
    std::size_t end = value.size();
    while (begin < end && IsBlank(value[begin])) ++begin;
    while (end > begin && IsBlank(value[end - 1])) --end;
    if (begin == end) return std::nullopt;
    bool negative = false;
    if (value[begin] == '+' || value[begin] == '-') {
        negative = value[begin] == '-';
        ++begin;
    }
    // A sign with no digits after it is not a number.
    if (begin == end) return std::nullopt;
    // Accumulated as a negative magnitude so that the int's minimum fits.
    std::int64_t magnitude = 0;
    // 2147483648, one above the int maximum, because the minimum has that magnitude.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = value[i];
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after every digit, so the 64-bit total cannot overflow however long the text is.
        if (magnitude > kLimit) return std::nullopt;
    }
    // "-2147483648" passes, while the same digits without the minus are refused.
    if (!negative && magnitude == kLimit) return std::nullopt;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int CommandValue::NumberOr(std::string_view value, int fallback) {
    const std::optional<int> n = Number(value);
    return n ? *n : fallback;
}

// "10, -3" gives (10, -3), since Number trims each half. "5," fails on its empty second half and
// "1,2,3" on its second comma.
std::optional<std::pair<int, int>> CommandValue::Pair(std::string_view value) {
    const std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view rest = value.substr(comma + 1);
    if (rest.find(',') != std::string_view::npos) return std::nullopt;
    const std::optional<int> a = Number(value.substr(0, comma));
    const std::optional<int> b = Number(rest);
    if (!a || !b) return std::nullopt;
    return std::pair<int, int>(*a, *b);
}

}  // namespace vela
