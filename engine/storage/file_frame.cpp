/*
 * Wraps a body in a checked header and takes it apart again. EncodeFrame writes the fields, hashes
 * them with the body and appends both. DecodeFrame tests size, magic, version, length and checksum
 * in that order and reports the first failure, while CheckFrameHeader makes the same tests except
 * the checksum, from the header and file size alone. The two must stay in step, or a file could
 * pass one and fail the other for its header.
 */
#include "engine/storage/file_frame.h"

#include <algorithm>

#include "engine/crypto/hmac_sha256.h"
#include "engine/crypto/sha256.h"
#include "engine/storage/wire.h"

namespace orin::storage {

namespace {

// Magic, version and length: 4 + 4 + 8 bytes. The checksum itself starts right after them and is
// not part of what is hashed.
constexpr std::size_t kChecksumFieldsSize = 16;

crypto::Digest Checksum(ByteView headerFields, ByteView body) {
    crypto::Sha256 hasher;
    hasher.Update(headerFields);
    hasher.Update(body);
    return hasher.Final();
}

}  // namespace

Bytes EncodeFrame(FileMagic magic, std::uint32_t version, ByteView body) {
    Bytes out;
    out.reserve(kFrameHeaderSize + body.size());
    wire::Writer w(out);
    for (char c : magic) w.U8(static_cast<std::uint8_t>(c));
    w.U32(version);
    w.U64(body.size());
    // Only the 16 field bytes are in the buffer yet, so they are hashed exactly as stored. A
    // 5-byte body ends up as 16 + 32 + 5 = 53 bytes.
    const crypto::Digest sum = Checksum(ByteView(out.data(), kChecksumFieldsSize), body);
    w.Raw(sum);
    w.Raw(body);
    return out;
}

DecodedFrame DecodeFrame(ByteView file, FileMagic magic, std::uint32_t maxVersion) {
    DecodedFrame result;
    if (file.empty()) {
        result.error = FrameError::Empty;
        return result;
    }
    // From here the reads below cannot run short, and the subtraction for the available bytes
    // cannot wrap.
    if (file.size() < kFrameHeaderSize) {
        result.error = FrameError::Truncated;
        return result;
    }
    wire::Reader r(file);
    ByteView storedMagic, storedSum;
    std::uint32_t version = 0;
    std::uint64_t length = 0;
    r.Raw(magic.size(), storedMagic);
    r.U32(version);
    r.U64(length);
    r.Raw(crypto::kSha256Size, storedSum);
    if (!std::equal(storedMagic.begin(), storedMagic.end(), magic.begin(), magic.end(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
        result.error = FrameError::WrongMagic;
        return result;
    }
    if (version == 0 || version > maxVersion) {
        result.error = FrameError::WrongVersion;
        return result;
    }
    const std::size_t available = file.size() - kFrameHeaderSize;
    // Compares with what is left instead of adding the header size to a stored length, which could
    // overflow. In a 60-byte file 12 bytes are available: a length of 20 is Truncated, 8 is
    // TrailingBytes.
    if (length > available) {
        result.error = FrameError::Truncated;
        return result;
    }
    if (length < available) {
        result.error = FrameError::TrailingBytes;
        return result;
    }
    const ByteView body = file.subspan(kFrameHeaderSize);
    const crypto::Digest sum = Checksum(file.first(kChecksumFieldsSize), body);
    if (!crypto::ConstantTimeEqual(sum, storedSum)) {
        result.error = FrameError::WrongChecksum;
        return result;
    }
    result.version = version;
    // A view into the caller's bytes, not a copy, so they must outlive the result.
    result.body = body;
    return result;
}

FrameError CheckFrameHeader(ByteView head, std::uint64_t fileSize, FileMagic magic, std::uint32_t maxVersion) {
    if (fileSize == 0) return FrameError::Empty;
    // A head cut short counts as truncated even when the stated file size is large enough.
    if (fileSize < kFrameHeaderSize || head.size() < kFrameHeaderSize) return FrameError::Truncated;
    wire::Reader r(head);
    ByteView storedMagic;
    std::uint32_t version = 0;
    std::uint64_t length = 0;
    r.Raw(magic.size(), storedMagic);
    r.U32(version);
    r.U64(length);
    if (!std::equal(storedMagic.begin(), storedMagic.end(), magic.begin(), magic.end(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
        return FrameError::WrongMagic;
    }
    if (version == 0 || version > maxVersion) return FrameError::WrongVersion;
    const std::uint64_t available = fileSize - kFrameHeaderSize;
    if (length > available) return FrameError::Truncated;
    if (length < available) return FrameError::TrailingBytes;
    return FrameError::None;
}

std::string_view FrameErrorText(FrameError error) {
    switch (error) {
        case FrameError::None: return "sound";
        case FrameError::Empty: return "empty file";
        case FrameError::Truncated: return "truncated";
        case FrameError::WrongMagic: return "not a file of this kind";
        case FrameError::WrongVersion: return "unknown format version";
        case FrameError::TrailingBytes: return "bytes after the end";
        case FrameError::WrongChecksum: return "checksum mismatch";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "unknown error";
}

}  // namespace orin::storage
