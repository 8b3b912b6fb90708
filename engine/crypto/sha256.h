#pragma once
// SHA-256 (OpenSSL EVP). Sha256 hashes a message given in pieces, so a file
// header and its body can be checked without joining them; Sha256Digest is
// the one-shot form. Any thread; one Sha256 object per thread.

#include <array>
#include <cstdint>

#include "engine/crypto/bytes.h"

namespace orin::crypto {

inline constexpr std::size_t kSha256Size = 32;
using Digest = std::array<std::uint8_t, kSha256Size>;

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(ByteView data);
    // Ends the message and starts a new one.
    Digest Final();

private:
    void* m_context;  // EVP_MD_CTX, kept out of this header
};

Digest Sha256Digest(ByteView data);

// Lower-case hexadecimal, for messages and tests.
std::string ToHex(ByteView bytes);

}  // namespace orin::crypto
