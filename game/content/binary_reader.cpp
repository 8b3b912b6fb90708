/*
 * Handles the reads BinaryReader does not decode inline: floats, strings that miss the
 * one-byte-length path, and counted lists. Strings and lists come out as views into the buffer, so
 * nothing is copied. A failing read records its error through Fail, and DescribeReadError later
 * words it using a field name its caller supplies.
 */
#include "game/content/binary_reader.h"

#include <bit>
#include <cstring>

#include "game/util/format.h"

namespace vela {

bool BinaryReader::ReadSingle(float& out) {
    std::uint32_t bits = 0;
    if (!ReadUInt32(bits)) return false;
    out = std::bit_cast<float>(bits);
    return true;
}

// Also reached by short strings that do not fit, so their error is recorded here. The prefix is
// walked with the local p, and m_pos moves only on success. Length bytes AC 02 give 0x2C + (2 <<
// 7) = 300.
bool BinaryReader::ReadLongString(std::string_view& out) {
    const std::size_t start = m_pos;
    std::size_t p = m_pos;
    std::uint32_t length = 0;
    // Seven bits per byte, least significant group first; at most 5 bytes
    // and 32 bits.
    for (int shift = 0;; shift += 7) {
        if (p >= m_length) {
            Fail(ReadErrorKind::PastEnd, start, p - start + 1);
            return false;
        }
        const std::uint8_t b = m_data[p++];
        // The fifth byte can supply only bits 28 to 31. A higher bit would overflow 32 bits or ask
        // for a sixth byte, so this check also bounds the loop.
        if (shift == 28 && (b & 0xF0u) != 0) {
            Fail(ReadErrorKind::BadStringLength, start, p - start);
            return false;
        }
        length |= static_cast<std::uint32_t>(b & 0x7Fu) << shift;
        if ((b & 0x80u) == 0) break;
    }
    if (length > m_length - p) {
        Fail(ReadErrorKind::StringTooLong, start, length);
        // Fail counted from the start of the prefix; only the bytes after it can hold text.
        m_error.left = m_length - p;
        return false;
    }
    out = std::string_view(reinterpret_cast<const char*>(m_data + p), length);
    m_pos = p + length;
    return true;
}

template <class T>
bool BinaryReader::ReadList(PackedList<T>& out) {
    const std::size_t start = m_pos;
    std::int32_t count = 0;
    if (!ReadInt32(count)) return false;
    if (count < 0) {
        // ReadInt32 has already stepped over the count, so the position goes back to the field's
        // start.
        m_pos = start;
        Fail(ReadErrorKind::NegativeCount, start, static_cast<std::uint64_t>(static_cast<std::int64_t>(count)));
        return false;
    }
    // Computed in 64 bits, so even the largest count cannot wrap and slip past the check.
    const std::uint64_t bytes = 4ull * static_cast<std::uint64_t>(count);
    if (bytes > m_length - m_pos) {
        m_pos = start;
        Fail(ReadErrorKind::CountTooLarge, start, static_cast<std::uint64_t>(count));
        m_error.left = m_length - start - 4;
        return false;
    }
    out = PackedList<T>(m_data + m_pos, static_cast<std::uint32_t>(count));
    m_pos += static_cast<std::size_t>(bytes);
    return true;
}

// The template body lives only in this file, while the header's inline list reads call it from
// other files; linking needs both instantiations.
template bool BinaryReader::ReadList(PackedList<std::int32_t>&);
template bool BinaryReader::ReadList(PackedList<std::uint32_t>&);

std::string DescribeReadError(const ReadError& e, std::string_view field) {
    using util::Format;
    switch (e.kind) {
        case ReadErrorKind::None: return "no error";
        case ReadErrorKind::PastEnd:
            return Format("runs past the end of the file ({0} at offset {1} needs {2} bytes, {3} left)", field, e.offset,
                          e.need, e.left);
        case ReadErrorKind::NegativeCount:
            // The count was sign-extended into the unsigned need; these casts bring back the
            // negative value.
            return Format("{0} at offset {1} has a negative count {2}", field, e.offset,
                          static_cast<std::int32_t>(static_cast<std::int64_t>(e.need)));
        case ReadErrorKind::CountTooLarge:
            return Format("{0} at offset {1} counts {2} elements, but only {3} bytes are left", field, e.offset, e.need,
                          e.left);
        case ReadErrorKind::StringTooLong:
            return Format("{0} at offset {1} is {2} bytes long, but only {3} bytes are left", field, e.offset, e.need,
                          e.left);
        case ReadErrorKind::BadStringLength:
            return Format("{0} at offset {1} has a malformed string length", field, e.offset);
    }
    return "unknown error";
}

}  // namespace vela
