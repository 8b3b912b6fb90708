#pragma once
// The header every stored file carries: a 4-byte magic naming the kind of
// file, the format version, the body length and a SHA-256 checksum over the
// header fields and the body. A file that fails any of these is damaged.
//
//   offset  size  field
//        0     4  magic
//        4     4  format version (little endian)
//        8     8  body length (little endian)
//       16    32  SHA-256 of bytes 0..15 followed by the body
//       48     n  body

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/crypto/bytes.h"

namespace orin::storage {

using crypto::ByteView;
using crypto::Bytes;

using FileMagic = std::array<char, 4>;

inline constexpr std::size_t kFrameHeaderSize = 48;

enum class FrameError : int {
    None = 0,
    Empty = 1,
    Truncated = 2,      // shorter than its header or its stated body
    WrongMagic = 3,
    WrongVersion = 4,   // written by a newer game, or garbage
    TrailingBytes = 5,  // longer than its stated body
    WrongChecksum = 6,
};

struct DecodedFrame {
    FrameError error = FrameError::None;
    std::uint32_t version = 0;
    ByteView body;  // into the decoded bytes; empty unless error is None
};

Bytes EncodeFrame(FileMagic magic, std::uint32_t version, ByteView body);

// Accepts versions 1 to maxVersion.
DecodedFrame DecodeFrame(ByteView file, FileMagic magic, std::uint32_t maxVersion);

// The checks the header alone allows, for a file of `fileSize` bytes whose
// first bytes are `head` (kFrameHeaderSize of them, fewer when the file is
// shorter): magic, version and the stated body length against the size. None
// means only the checksum is left to check.
FrameError CheckFrameHeader(ByteView head, std::uint64_t fileSize, FileMagic magic, std::uint32_t maxVersion);

// "checksum mismatch" and so on, for reports.
std::string_view FrameErrorText(FrameError error);

}  // namespace orin::storage
