#pragma once
// Decodes the fields of a table file (little-endian ints and floats, bytes
// as bools, 7-bit-length-prefixed UTF-8 strings, counted lists) from a
// buffer the caller keeps alive: strings and lists come back as views into
// it. Never reads outside the buffer: a field that does not fit fails with a
// ReadError and leaves the position where the field began.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/packed_list.h"

// The per-field reads are tiny and run millions of times per chapter: keep
// them in the caller's loop.
#if defined(__GNUC__) || defined(__clang__)
#define VELA_HOT_INLINE inline __attribute__((always_inline))
#else
#define VELA_HOT_INLINE inline
#endif

namespace vela {

enum class ReadErrorKind : int {
    None = 0,
    PastEnd = 1,          // a fixed-size field or a string length runs past the end
    NegativeCount = 2,    // a list count below 0
    CountTooLarge = 3,    // a list count needing more bytes than are left
    StringTooLong = 4,    // a string length larger than the bytes left
    BadStringLength = 5,  // a 7-bit length of more than 5 bytes or above 32 bits
};

struct ReadError {
    ReadErrorKind kind = ReadErrorKind::None;
    std::size_t offset = 0;   // where the failing field begins
    std::uint64_t need = 0;   // bytes the field asked for (or the list count)
    std::size_t left = 0;     // bytes left from `offset`
};

class BinaryReader {
public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : m_data(bytes.data()), m_length(bytes.size()) {}
    // Strings and lists point into the buffer: it must outlive the reader.
    explicit BinaryReader(std::vector<std::uint8_t>&&) = delete;

    std::size_t Position() const { return m_pos; }
    std::size_t Length() const { return m_length; }
    std::size_t Remaining() const { return m_length - m_pos; }
    bool AtEnd() const { return m_pos >= m_length; }

    bool Failed() const { return m_error.kind != ReadErrorKind::None; }
    const std::uint8_t* Data() const { return m_data; }
    // Moves to an offset within the buffer (the record reader's fast path
    // hands its position back this way).
    void Seek(std::size_t position) { m_pos = position <= m_length ? position : m_length; }
    const ReadError& Error() const { return m_error; }

    VELA_HOT_INLINE bool ReadInt32(std::int32_t& out) {
        if (!Need(4)) return false;
        out = static_cast<std::int32_t>(Load32(m_data + m_pos));
        m_pos += 4;
        return true;
    }
    VELA_HOT_INLINE bool ReadUInt32(std::uint32_t& out) {
        if (!Need(4)) return false;
        out = Load32(m_data + m_pos);
        m_pos += 4;
        return true;
    }
    bool ReadSingle(float& out);
    VELA_HOT_INLINE bool ReadBoolean(bool& out) {
        if (!Need(1)) return false;
        out = m_data[m_pos] != 0;
        m_pos += 1;
        return true;
    }
    VELA_HOT_INLINE bool ReadString(std::string_view& out) {
        // Most texts are shorter than 128 bytes: a one-byte length.
        if (m_pos < m_length) {
            const std::size_t length = m_data[m_pos];
            if (length < 0x80 && length < m_length - m_pos) {
                out = std::string_view(reinterpret_cast<const char*>(m_data + m_pos + 1), length);
                m_pos += 1 + length;
                return true;
            }
        }
        return ReadLongString(out);
    }
    bool ReadIntList(IntList& out) { return ReadList(out); }
    bool ReadUIntList(UIntList& out) { return ReadList(out); }

    static std::uint32_t Load32(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }

private:
    VELA_HOT_INLINE bool Need(std::size_t n) {
        if (m_length - m_pos >= n) return true;
        Fail(ReadErrorKind::PastEnd, m_pos, n);
        return false;
    }
    void Fail(ReadErrorKind kind, std::size_t offset, std::uint64_t need) {
        m_error = ReadError{kind, offset, need, m_length - offset};
    }
    template <class T>
    bool ReadList(PackedList<T>& out);
    bool ReadLongString(std::string_view& out);

    const std::uint8_t* m_data;
    std::size_t m_length;
    std::size_t m_pos = 0;
    ReadError m_error;
};

// "past the end of the file (nextIndices at offset 40 needs 4 bytes, 2 left)".
std::string DescribeReadError(const ReadError& error, std::string_view field);

}  // namespace vela
