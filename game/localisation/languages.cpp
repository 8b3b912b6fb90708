/*
 * Turns a language into its code by using the enumeration value as the array index, so both must
 * keep the same order: RUS is 7 and reads the eighth entry.
 */
#include "game/localisation/languages.h"

#include <array>

namespace vela {

std::string_view LanguageCode(Languages language) {
    static constexpr std::array<std::string_view, 14> kCodes = {"KOR", "ENG", "JPN", "CNT", "PRT", "GER", "FRE",
                                                                "RUS", "ESP", "IDN", "THA", "VNM", "TUR", "CNS"};
    const int v = static_cast<int>(language);
    // Tested before the range check, which would answer "?" for -1.
    if (v == -1) return "NONE";
    if (v < 0 || v >= static_cast<int>(kCodes.size())) return "?";
    return kCodes[static_cast<std::size_t>(v)];
}

}  // namespace vela
