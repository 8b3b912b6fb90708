#pragma once
// The reading contract every content record type implements: Read fills the
// record from a table file, Regist puts it into the registry, NUM answers its
// id. Record<T> implements all three from T's field list (record_schema.h);
// the loader parses files with ReadRecord directly so it can name the field
// that failed.

#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

#include "game/content/binary_reader.h"
#include "game/content/record_schema.h"

namespace vela {

class BReader {
public:
    virtual ~BReader() = default;

    // The base reads nothing and answers whether unread bytes remain.
    virtual bool Read(BinaryReader& reader) { return reader.Position() < reader.Length(); }
    // The base registers nothing.
    virtual bool Regist() { return true; }
    virtual int NUM() const { return 0; }

protected:
    BReader() = default;
    BReader(const BReader&) = default;
    BReader& operator=(const BReader&) = default;
};

VELA_HOT_INLINE bool ReadField(BinaryReader& r, std::int32_t& v) { return r.ReadInt32(v); }
VELA_HOT_INLINE bool ReadField(BinaryReader& r, std::uint32_t& v) { return r.ReadUInt32(v); }
VELA_HOT_INLINE bool ReadField(BinaryReader& r, float& v) { return r.ReadSingle(v); }
VELA_HOT_INLINE bool ReadField(BinaryReader& r, bool& v) { return r.ReadBoolean(v); }
VELA_HOT_INLINE bool ReadField(BinaryReader& r, std::string_view& v) { return r.ReadString(v); }
VELA_HOT_INLINE bool ReadField(BinaryReader& r, UIntList& v) { return r.ReadUIntList(v); }
VELA_HOT_INLINE bool ReadField(BinaryReader& r, IntList& v) { return r.ReadIntList(v); }

namespace detail {
template <class T, std::size_t... I>
bool ReadFields(BinaryReader& reader, T& record, std::string_view* failedField, std::index_sequence<I...>) {
    constexpr const auto& fields = kRecordFields<T>;
    // Written as one fold so the field reads inline into a single loop body.
    return ((ReadField(reader, record.*(std::get<I>(fields).member)) ||
             (failedField && ((*failedField = std::get<I>(fields).name), false))) &&
            ...);
}
}  // namespace detail

// Reads every field of `record` in storage order. On failure the reader
// holds the error and `failedField` (if given) names the field.
template <class T>
bool ReadRecord(BinaryReader& reader, T& record, std::string_view* failedField = nullptr) {
    return detail::ReadFields(reader, record, failedField, std::make_index_sequence<FieldCount<T>()>{});
}

template <class T>
class Record : public BReader {
public:
    bool Read(BinaryReader& reader) override {
        if (!BReader::Read(reader)) return false;
        return ReadRecord(reader, static_cast<T&>(*this));
    }
    bool Regist() override { return RegistRecord(static_cast<const T&>(*this)); }
    int NUM() const override { return static_cast<const T&>(*this).*(std::get<0>(kRecordFields<T>).member); }
};

}  // namespace vela
