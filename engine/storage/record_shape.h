#pragma once
// How a plain record (a struct with public fields) is stored in a save file.
// The game describes each record type once by specialising RecordShape:
//
//   template <> struct orin::storage::RecordShape<vela::SavedChatData> {
//       static constexpr std::string_view kName = "SavedChatData";
//       static void Fields(auto& record, auto& field) {
//           field("id", record.id);
//           field("height", record.height);
//           field("isNameCell", record.isNameCell);
//       }
//   };
//
// Fields are int, bool, float, std::int64_t or std::string. They are matched
// by name when read, so a field added later reads as its default value in old
// files and a field that was dropped is skipped.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/storage/save_value.h"
#include "engine/storage/wire.h"

namespace orin::storage {

template <class R>
struct RecordShape;

template <class R>
concept SaveRecord = std::default_initializable<R> && requires {
    { RecordShape<R>::kName } -> std::convertible_to<std::string_view>;
};

namespace record_detail {

template <class T>
constexpr ValueType FieldTypeOf() {
    if constexpr (std::is_same_v<T, bool>) return ValueType::Bool;
    else if constexpr (std::is_same_v<T, std::int32_t>) return ValueType::Int;
    else if constexpr (std::is_same_v<T, float>) return ValueType::Float;
    else if constexpr (std::is_same_v<T, std::int64_t>) return ValueType::Long;
    else if constexpr (std::is_same_v<T, std::string>) return ValueType::String;
    else {
        static_assert(sizeof(T) == 0,
                      "RecordShape: a field must be int, bool, float, std::int64_t or std::string");
        return ValueType::Int;
    }
}

struct SchemaVisitor {
    std::vector<RecordField>* fields;
    template <class T>
    void operator()(std::string_view name, const T&) {
        fields->push_back({std::string(name), FieldTypeOf<T>()});
    }
};

struct EncodeVisitor {
    wire::Writer* w;
    template <class T>
    void operator()(std::string_view, const T& v) {
        constexpr ValueType type = FieldTypeOf<T>();
        if constexpr (type == ValueType::Bool) w->U8(v ? 1 : 0);
        else if constexpr (type == ValueType::Int) w->I32(v);
        else if constexpr (type == ValueType::Float) w->F32(v);
        else if constexpr (type == ValueType::Long) w->I64(v);
        else w->Str(v);
    }
};

// One decoded stored field, waiting to be handed to the record.
struct Slot {
    std::int64_t number = 0;  // Int, Long and Bool
    float real = 0.0f;
    std::string_view text;
};

// Reads one stored value of a checked payload into a slot.
inline void ReadSlot(wire::Reader& r, ValueType type, Slot& slot) {
    switch (type) {
        case ValueType::Bool: {
            std::uint8_t b = 0;
            r.U8(b);
            slot.number = b;
            break;
        }
        case ValueType::Int: {
            std::int32_t i = 0;
            r.I32(i);
            slot.number = i;
            break;
        }
        case ValueType::Float: r.F32(slot.real); break;
        case ValueType::Long: r.I64(slot.number); break;
        case ValueType::String: r.Str(slot.text); break;
        default: break;
    }
}

struct AssignVisitor {
    const std::vector<int>* storedIndexOfField;  // -1: not stored, keep the default
    const std::vector<Slot>* slots;
    std::size_t next = 0;

    template <class T>
    void operator()(std::string_view, T& field) {
        const int at = (*storedIndexOfField)[next++];
        if (at < 0) return;
        const Slot& s = (*slots)[static_cast<std::size_t>(at)];
        if constexpr (std::is_same_v<T, bool>) field = s.number != 0;
        else if constexpr (std::is_same_v<T, std::int32_t>) field = static_cast<std::int32_t>(s.number);
        else if constexpr (std::is_same_v<T, float>) field = s.real;
        else if constexpr (std::is_same_v<T, std::int64_t>) field = s.number;
        else field = std::string(s.text);
    }
};

}  // namespace record_detail

template <SaveRecord R>
std::vector<RecordField> RecordFieldsOf() {
    std::vector<RecordField> fields;
    R probe{};
    record_detail::SchemaVisitor visitor{&fields};
    RecordShape<R>::Fields(probe, visitor);
    return fields;
}

template <SaveRecord R>
RecordList EncodeRecords(const std::vector<R>& records) {
    RecordList list;
    list.shape = std::string(RecordShape<R>::kName);
    list.fields = RecordFieldsOf<R>();
    list.count = static_cast<std::uint32_t>(records.size());
    wire::Writer w(list.payload);
    record_detail::EncodeVisitor visitor{&w};
    for (const R& record : records) RecordShape<R>::Fields(record, visitor);
    return list;
}

// nullopt when the list holds records of another shape.
template <SaveRecord R>
std::optional<std::vector<R>> DecodeRecords(const RecordList& list) {
    if (list.shape != RecordShape<R>::kName) return std::nullopt;
    const std::vector<RecordField> wanted = RecordFieldsOf<R>();
    std::vector<int> storedIndexOfField(wanted.size(), -1);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        for (std::size_t j = 0; j < list.fields.size(); ++j) {
            // A field whose type changed keeps its default rather than a
            // reinterpretation of other bytes.
            if (list.fields[j] == wanted[i]) storedIndexOfField[i] = static_cast<int>(j);
        }
    }
    std::vector<record_detail::Slot> slots(list.fields.size());
    std::vector<R> records;
    records.reserve(list.count);
    wire::Reader r(list.payload);
    for (std::uint32_t n = 0; n < list.count; ++n) {
        for (std::size_t j = 0; j < list.fields.size(); ++j) {
            record_detail::ReadSlot(r, list.fields[j].type, slots[j]);
        }
        if (r.failed()) return std::nullopt;  // unchecked list built by hand
        R record{};
        record_detail::AssignVisitor visitor{&storedIndexOfField, &slots};
        RecordShape<R>::Fields(record, visitor);
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace orin::storage
