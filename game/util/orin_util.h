#pragma once
// String splitting and random picking of the in-house library. Stateless;
// called from any part of the game (the story's Add command, the choice
// cells' cost lists, the test-chapter generator). "Absent" texts and lists
// are std::nullopt / nullptr and give none (std::nullopt) back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/util/random_source.h"

namespace orin::util {

class OrinUtil {
public:
    // All pieces between separators; count does not limit them. An empty text
    // gives one empty piece.
    static std::optional<std::vector<std::string>> StringSplit(std::optional<std::string_view> text, char separator,
                                                               int count = 0);

    // The pieces that read as 32-bit integers (blanks around them allowed, as
    // " 50"), in order; the others are skipped. None for an absent or empty text.
    static std::optional<std::vector<int>> StringSplit2Int(std::optional<std::string_view> text, char separator);

    // A uniformly chosen element; T{} for an absent or empty list.
    template <class T>
    static T RandomPick(const std::vector<T>* list) {
        if (!list || list->empty()) return T{};
        return (*list)[vela::util::RandomSource::Get().Index(list->size())];
    }
    template <class T>
    static T RandomPick(const std::vector<T>& list) {
        return RandomPick(&list);
    }

    // Reads a whole piece as a 32-bit integer the way the content's numbers
    // are written: optional blanks, an optional sign, decimal digits.
    static std::optional<int> TryParseInt(std::string_view piece);
};

}  // namespace orin::util
