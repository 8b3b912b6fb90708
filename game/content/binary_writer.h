/*
 * Appends encoded fields to one growing byte vector. Multi-byte numbers, list counts and list
 * elements all pass through WriteUInt32, which fixes the byte order in one place. WriteRecord
 * walks a record's field list and lets overload resolution on each member's type pick the
 * encoding.
 */
#pragma once
// Encodes table fields exactly as BinaryReader decodes them; used by the
// content compiler and by tests that need hand-made table bytes.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "game/content/packed_list.h"
#include "game/content/record_schema.h"

namespace vela {

class BinaryWriter {
public:
    void WriteInt32(std::int32_t v) { WriteUInt32(static_cast<std::uint32_t>(v)); }
    void WriteUInt32(std::uint32_t v) {
        m_bytes.push_back(static_cast<std::uint8_t>(v));
        m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        m_bytes.push_back(static_cast<std::uint8_t>(v >> 16));
        m_bytes.push_back(static_cast<std::uint8_t>(v >> 24));
    }
    void WriteSingle(float v);
    void WriteBoolean(bool v) { m_bytes.push_back(v ? 1 : 0); }
    // Emits the low seven bits first and sets the top bit while more follow: 300 becomes AC 02.
    // Zero still takes one byte, which the reader needs as a length.
    void Write7BitEncoded(std::uint32_t v) {
        while (v >= 0x80u) {
            m_bytes.push_back(static_cast<std::uint8_t>(v | 0x80u));
            v >>= 7;
        }
        m_bytes.push_back(static_cast<std::uint8_t>(v));
    }
    // The prefix counts bytes, not characters, so multi-byte UTF-8 text is measured by its encoded
    // size.
    void WriteString(std::string_view s) {
        Write7BitEncoded(static_cast<std::uint32_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    }
    template <class T>
    void WriteList(std::span<const T> values) {
        WriteInt32(static_cast<std::int32_t>(values.size()));
        for (T v : values) WriteUInt32(static_cast<std::uint32_t>(v));
    }
    // A separate overload because template deduction does not convert a PackedList to a span.
    template <class T>
    void WriteList(const PackedList<T>& values) {
        WriteInt32(static_cast<std::int32_t>(values.size()));
        for (T v : values) WriteUInt32(static_cast<std::uint32_t>(v));
    }
    void WriteRaw(std::span<const std::uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }

    // Every field of a record in storage order.
    template <class T>
    void WriteRecord(const T& record) {
        ForEachField<T>([&](const auto& f, std::size_t) {
            WriteField(record.*(f.member));
            return true;
        });
    }

    // The reference shows later writes too, but pointers taken into the vector can dangle once a
    // write makes it grow.
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    // Hands the storage over to the caller, unlike Clear, which keeps the capacity for reuse.
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }
    std::size_t size() const { return m_bytes.size(); }
    void Reserve(std::size_t bytes) { m_bytes.reserve(bytes); }
    // Empties the writer, keeping its storage for the next record.
    void Clear() { m_bytes.clear(); }

private:
    // One overload per member type used in records. A new field type needs its counterpart here as
    // well as a ReadField overload on the reading side.
    void WriteField(std::int32_t v) { WriteInt32(v); }
    void WriteField(std::uint32_t v) { WriteUInt32(v); }
    void WriteField(float v) { WriteSingle(v); }
    void WriteField(bool v) { WriteBoolean(v); }
    void WriteField(std::string_view v) { WriteString(v); }
    void WriteField(const UIntList& v) { WriteList(v); }
    void WriteField(const IntList& v) { WriteList(v); }

    std::vector<std::uint8_t> m_bytes;
};

}  // namespace vela
