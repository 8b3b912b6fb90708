#pragma once
// AES-256 in CBC mode with PKCS#7 padding and a caller-given IV (OpenSSL
// EVP), as the game-data server expects. A key that is not 32 bytes or an IV
// that is not 16 is a programmer error.

#include <optional>

#include "engine/crypto/bytes.h"

namespace orin::crypto {

inline constexpr std::size_t kAes256KeySize = 32;
inline constexpr std::size_t kAesBlockSize = 16;

// Always a whole number of blocks: a full padding block follows a plain text
// whose length is a multiple of 16.
Bytes Aes256CbcEncrypt(ByteView key, ByteView iv, ByteView plain);

// nullopt when the cipher text is empty, not a whole number of blocks, or its
// padding is wrong (which is also what a wrong key usually gives).
std::optional<Bytes> Aes256CbcDecrypt(ByteView key, ByteView iv, ByteView cipher);

}  // namespace orin::crypto
