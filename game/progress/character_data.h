#pragma once
// One character's progress: affinity, met, and locked again after being met.
// Element i of the progress store's character list belongs to the character
// whose id is i; the list lives in memory and reaches "CharactersData" at
// each save point.

#include <string_view>

#include "engine/storage/record_shape.h"

namespace vela {

struct CharacterData {
    int stat = 0;             // affinity; adjustments keep it in 0..100
    bool isUnlocked = false;  // the character has been met
    bool relocked = false;    // locked again after being met

    bool operator==(const CharacterData&) const = default;
};

}  // namespace vela

// Stored field by field; the names are part of the save-file format.
template <>
struct orin::storage::RecordShape<vela::CharacterData> {
    static constexpr std::string_view kName = "CharacterData";
    static void Fields(auto& record, auto& field) {
        field("stat", record.stat);
        field("isUnlocked", record.isUnlocked);
        field("relocked", record.relocked);
    }
};
