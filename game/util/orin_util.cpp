/*
 * Splits text at a separator and reads integers from the pieces. StringSplit2Int takes its pieces
 * from StringSplit and keeps those TryParseInt accepts, so its list may be shorter than the number
 * of pieces, or empty.
 */
#include "game/util/orin_util.h"

#include <charconv>

#include "game/util/text.h"

namespace orin::util {

std::optional<std::vector<std::string>> OrinUtil::StringSplit(std::optional<std::string_view> text, char separator,
                                                               int /*count*/) {
    if (!text) return std::nullopt;
    std::vector<std::string> pieces;
    std::string_view rest = *text;
    while (true) {
        const std::size_t at = rest.find(separator);
        if (at == std::string_view::npos) {
            // What follows the last separator is added even when empty: "a,b," gives "a", "b" and
            // "".
            pieces.emplace_back(rest);
            break;
        }
        pieces.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
    return pieces;
}

std::optional<int> OrinUtil::TryParseInt(std::string_view piece) {
    piece = vela::util::TrimWhiteSpace(piece);
    if (piece.empty()) return std::nullopt;
    if (piece.front() == '+') {
        piece.remove_prefix(1);
        // from_chars accepts '-' but not '+', so the plus is removed first; without this check
        // "+-5" would read as -5.
        if (piece.empty() || piece.front() == '-' || piece.front() == '+') return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The error code rejects values outside int, such as 3000000000, and the end check rejects
    // leftovers, as in "12x".
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

std::optional<std::vector<int>> OrinUtil::StringSplit2Int(std::optional<std::string_view> text, char separator) {
    if (!text || text->empty()) return std::nullopt;
    std::vector<int> values;
    const std::optional<std::vector<std::string>> pieces = StringSplit(text, separator);
    for (const std::string& piece : *pieces) {
        if (const std::optional<int> v = TryParseInt(piece)) values.push_back(*v);
    }
    return values;
}

}  // namespace orin::util
