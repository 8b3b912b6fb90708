/*
 * Turns fixed-width values into bytes, lowest byte first, and back. Writer and Reader mirror each
 * other, and the bytes carry no tags, so fields must be read in the order and widths they were
 * written. On both sides the integers and floats go through a Little() template, and the reader
 * checks its bounds in Need().
 */
#pragma once
// Little-endian field encoding shared by the save-file and preference formats:
// a growing writer and a bounds-checked reader that fails instead of reading
// past the end. Internal to engine/storage.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/crypto/bytes.h"

namespace orin::storage::wire {

using crypto::ByteView;
using crypto::Bytes;

// Appends to the caller's buffer, which must outlive the writer; what it already holds stays in
// front.
class Writer {
public:
    explicit Writer(Bytes& out) : m_out(out) {}

    void U8(std::uint8_t v) { m_out.push_back(v); }
    void U16(std::uint16_t v) { Little(v); }
    void U32(std::uint32_t v) { Little(v); }
    void U64(std::uint64_t v) { Little(v); }
    void I32(std::int32_t v) { Little(static_cast<std::uint32_t>(v)); }
    void I64(std::int64_t v) { Little(static_cast<std::uint64_t>(v)); }
    void F32(float v) { Little(std::bit_cast<std::uint32_t>(v)); }
    void Raw(ByteView bytes) { m_out.insert(m_out.end(), bytes.begin(), bytes.end()); }
    void Str(std::string_view s) {
        // The length counts bytes and no terminator follows: "abc" becomes 03 00 00 00 61 62 63.
        U32(static_cast<std::uint32_t>(s.size()));
        Raw(crypto::AsBytes(s));
    }

private:
    template <class U>
    void Little(U v) {
        // Shifting makes the order independent of the machine: the U16 0x1234 gives 34 12.
        for (std::size_t i = 0; i < sizeof(U); ++i) {
            m_out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    Bytes& m_out;
};

// Every read answers false once the data ran out; the reader then stays
// failed, so a parser may check once after a group of reads.
class Reader {
public:
    explicit Reader(ByteView data) : m_data(data) {}

    bool failed() const { return m_failed; }
    std::size_t remaining() const { return m_failed ? 0 : m_data.size() - m_at; }
    std::size_t position() const { return m_at; }
    bool AtEnd() const { return !m_failed && m_at == m_data.size(); }

    bool U8(std::uint8_t& v) { return Little(v); }
    bool U16(std::uint16_t& v) { return Little(v); }
    bool U32(std::uint32_t& v) { return Little(v); }
    bool U64(std::uint64_t& v) { return Little(v); }
    bool I32(std::int32_t& v) {
        std::uint32_t u = 0;
        if (!Little(u)) return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool I64(std::int64_t& v) {
        std::uint64_t u = 0;
        if (!Little(u)) return false;
        v = static_cast<std::int64_t>(u);
        return true;
    }
    bool F32(float& v) {
        std::uint32_t u = 0;
        if (!Little(u)) return false;
        v = std::bit_cast<float>(u);
        return true;
    }
    bool Raw(std::size_t n, ByteView& out) {
        if (!Need(n)) return false;
        // A view into the source data, not a copy, so it is good only while that data lives; Str()
        // hands out the same kind of view.
        out = m_data.subspan(m_at, n);
        m_at += n;
        return true;
    }
    bool Str(std::string_view& out) {
        std::uint32_t n = 0;
        ByteView bytes;
        if (!U32(n) || !Raw(n, bytes)) return false;
        out = {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
        return true;
    }
    bool Skip(std::size_t n) {
        if (!Need(n)) return false;
        m_at += n;
        return true;
    }

private:
    bool Need(std::size_t n) {
        // Compares with what is left instead of adding n to m_at, which could wrap for a huge n.
        // m_at never passes the size, so the subtraction cannot go below zero.
        if (m_failed || m_data.size() - m_at < n) {
            m_failed = true;
            return false;
        }
        return true;
    }
    template <class U>
    bool Little(U& v) {
        // On failure v keeps its old value.
        if (!Need(sizeof(U))) return false;
        U r = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) {
            // The bytes 34 12 give 0x34, then 0x34 | 0x1200 = 0x1234.
            r = static_cast<U>(r | static_cast<U>(static_cast<U>(m_data[m_at + i]) << (8 * i)));
        }
        m_at += sizeof(U);
        v = r;
        return true;
    }

    ByteView m_data;
    std::size_t m_at = 0;
    bool m_failed = false;
};

}  // namespace orin::storage::wire
