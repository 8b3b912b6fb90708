/*
 * Converts between bytes and padded Base64 text by feeding OpenSSL's block functions one chunk at
 * a time. Decoding is strict: it checks the length and every character before the first chunk,
 * then cuts off the bytes that padding stood for.
 */
#include "engine/crypto/base64.h"

#include <algorithm>
#include <vector>

#include "engine/crypto/openssl_library.h"

namespace orin::crypto {

namespace {

// EVP counts in int, so long inputs go in chunks; both sizes keep whole
// groups (3 bytes in, 4 characters out).
constexpr std::size_t kEncodeChunk = 3 * 16384;
constexpr std::size_t kDecodeChunk = 4 * 16384;

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '+' || c == '/';
}

}  // namespace

std::string Base64Encode(ByteView bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    // The division rounds down, so the extra 5 covers a last partial group of 4 characters and the
    // terminating NUL EVP_EncodeBlock writes. For 4 bytes that is 9: 8 characters plus the NUL.
    std::vector<unsigned char> buffer(std::min(kEncodeChunk, bytes.size()) / 3 * 4 + 5);
    for (std::size_t at = 0; at < bytes.size(); at += kEncodeChunk) {
        const std::size_t n = std::min(kEncodeChunk, bytes.size() - at);
        const int written = OpenSsl().EVP_EncodeBlock(buffer.data(), bytes.data() + at, static_cast<int>(n));
        text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(written));
    }
    return text;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    // EVP_DecodeBlock skips surrounding whitespace, so it is refused here. A misplaced '=' fails
    // too: "ab=c" counts one padding character, and the loop still reaches the '='.
    for (std::size_t i = 0; i + padding < text.size(); ++i) {
        if (!IsAlphabet(text[i])) return std::nullopt;
    }

    // Empty text skips the loop and gives empty bytes, not nullopt. "QQ==" decodes to 3 bytes, and
    // dropping the 2 for padding leaves 1.
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::vector<unsigned char> buffer(std::min(kDecodeChunk, text.size()) / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += kDecodeChunk) {
        const std::size_t n = std::min(kDecodeChunk, text.size() - at);
        const int written = OpenSsl().EVP_DecodeBlock(
            buffer.data(), reinterpret_cast<const unsigned char*>(text.data() + at), static_cast<int>(n));
        if (written < 0) return std::nullopt;
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    // EVP_DecodeBlock decodes the padding characters as zero bytes.
    out.resize(out.size() - padding);
    return out;
}

}  // namespace orin::crypto
