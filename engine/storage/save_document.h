#pragma once
// The contents of one save file in memory: typed values under string keys,
// kept in key order. Parse checks a body completely (every length, type tag,
// bool and record field) so a file it accepts can be read without further
// checks; Serialize writes the same layout back. Plain value type.
//
// Body layout (little endian): u32 entry count, then per entry a key (u32
// length + UTF-8), a u8 ValueType and the value: Int i32, Bool u8 (0 or 1),
// Float f32, Long i64, String u32 length + bytes, IntList u32 count + i32s,
// RecordList shape name, u8 field count (1..255), per field name + u8 type,
// u32 record count and the records' field values in field order.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/record_shape.h"
#include "engine/storage/save_value.h"

namespace orin::storage {

class SaveDocument {
public:
    // nullopt when the body is malformed; `error` then says where.
    static std::optional<SaveDocument> Parse(crypto::ByteView body, std::string* error = nullptr);
    crypto::Bytes Serialize() const;

    bool Contains(std::string_view key) const { return m_values.find(key) != m_values.end(); }
    const SaveValue* Find(std::string_view key) const;
    void Set(std::string_view key, SaveValue value);
    // Answer whether the key was there.
    bool Erase(std::string_view key);
    // Erases every key containing `part`; answers how many.
    std::size_t EraseContaining(std::string_view part);

    template <SaveRecord R>
    void SetRecords(std::string_view key, const std::vector<R>& records) {
        Set(key, EncodeRecords(records));
    }

    std::size_t size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    std::vector<std::string> Keys() const;

    bool operator==(const SaveDocument&) const = default;

private:
    std::map<std::string, SaveValue, std::less<>> m_values;
};

}  // namespace orin::storage
