#pragma once
// The reading contract every content record type implements: Read fills the
// record from a table file, Regist puts it into the registry, NUM answers its
// id. Record<T> implements all three from T's field list (record_schema.h);
// the loader parses files with ReadRecord directly so it can name the field
// that failed.

#include <bit>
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

// The record reader's fast path: a cursor in registers that decodes the
// common cases (a field that fits, a string under 128 bytes) inline and
// leaves everything else (long strings, every failure) to BinaryReader.
struct Cursor {
    const std::uint8_t* p;
    const std::uint8_t* end;
};

VELA_HOT_INLINE bool Fast(Cursor& c, std::int32_t& v) {
    if (c.end - c.p < 4) return false;
    v = static_cast<std::int32_t>(BinaryReader::Load32(c.p));
    c.p += 4;
    return true;
}
VELA_HOT_INLINE bool Fast(Cursor& c, std::uint32_t& v) {
    if (c.end - c.p < 4) return false;
    v = BinaryReader::Load32(c.p);
    c.p += 4;
    return true;
}
VELA_HOT_INLINE bool Fast(Cursor& c, float& v) {
    if (c.end - c.p < 4) return false;
    v = std::bit_cast<float>(BinaryReader::Load32(c.p));
    c.p += 4;
    return true;
}
VELA_HOT_INLINE bool Fast(Cursor& c, bool& v) {
    if (c.end == c.p) return false;
    v = *c.p != 0;
    c.p += 1;
    return true;
}
VELA_HOT_INLINE bool Fast(Cursor& c, std::string_view& v) {
    if (c.end == c.p) return false;
    const std::size_t length = *c.p;
    if (length >= 0x80 || length >= static_cast<std::size_t>(c.end - c.p)) return false;
    v = std::string_view(reinterpret_cast<const char*>(c.p + 1), length);
    c.p += 1 + length;
    return true;
}
template <class E>
VELA_HOT_INLINE bool Fast(Cursor& c, PackedList<E>& v) {
    if (c.end - c.p < 4) return false;
    const auto count = static_cast<std::int32_t>(BinaryReader::Load32(c.p));
    if (count < 0 || static_cast<std::uint64_t>(count) * 4 > static_cast<std::uint64_t>(c.end - c.p - 4)) return false;
    v = PackedList<E>(c.p + 4, static_cast<std::uint32_t>(count));
    c.p += 4 + 4 * static_cast<std::size_t>(count);
    return true;
}

template <class M>
VELA_HOT_INLINE bool ReadOne(Cursor& c, BinaryReader& reader, M& field) {
    if (Fast(c, field)) [[likely]] return true;
    reader.Seek(static_cast<std::size_t>(c.p - reader.Data()));
    if (!ReadField(reader, field)) return false;
    c.p = reader.Data() + reader.Position();
    return true;
}

template <class T, std::size_t... I>
bool ReadFields(BinaryReader& reader, T& record, std::string_view* failedField, std::index_sequence<I...>) {
    constexpr const auto& fields = kRecordFields<T>;
    Cursor c{reader.Data() + reader.Position(), reader.Data() + reader.Length()};
    // One fold, so the field reads inline into a single body.
    const bool ok = ((ReadOne(c, reader, record.*(std::get<I>(fields).member)) ||
                      (failedField && ((*failedField = std::get<I>(fields).name), false))) &&
                     ...);
    // On failure the reader stays where the failing field began.
    if (ok) reader.Seek(static_cast<std::size_t>(c.p - reader.Data()));
    return ok;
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
