#pragma once
// The game's languages, stored as ints in the options, and their codes
// ("KOR", "ENG", ...) as handed to the common-table load.

#include <string_view>

namespace vela {

enum class Languages : int {
    NONE = -1,
    KOR = 0,
    ENG = 1,
    JPN = 2,
    CNT = 3,
    PRT = 4,
    GER = 5,
    FRE = 6,
    RUS = 7,
    ESP = 8,
    IDN = 9,
    THA = 10,
    VNM = 11,
    TUR = 12,
    CNS = 13,
};

// "KOR" ... "CNS", "NONE"; a value outside the enumeration gives its number.
std::string_view LanguageCode(Languages language);

}  // namespace vela
