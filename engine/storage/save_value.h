#pragma once
// The values a save file holds under its keys, as kept in memory. Stored type
// tags are part of the file format: never renumber them.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/crypto/bytes.h"

namespace orin::storage {

enum class ValueType : std::uint8_t {
    Int = 1,
    Bool = 2,
    Float = 3,
    Long = 4,
    String = 5,
    IntList = 6,
    RecordList = 7,
};

// "int", "record list", ... for reports.
std::string_view ValueTypeName(ValueType type);

struct RecordField {
    std::string name;
    ValueType type = ValueType::Int;  // Int, Bool, Float, Long or String
    bool operator==(const RecordField&) const = default;
};

// A list of records of one shape, kept encoded: the shape's name, its fields
// in stored order, and `count` records of those fields one after another.
// A list read from a file has been checked field by field when it was parsed.
struct RecordList {
    std::string shape;
    std::vector<RecordField> fields;
    std::uint32_t count = 0;
    crypto::Bytes payload;
    bool operator==(const RecordList&) const = default;
};

using SaveValue = std::variant<std::int32_t, bool, float, std::int64_t, std::string,
                               std::vector<std::int32_t>, RecordList>;

ValueType TypeOf(const SaveValue& value);

}  // namespace orin::storage
