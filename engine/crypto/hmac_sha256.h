#pragma once
// HMAC-SHA-256 (OpenSSL EVP_MAC) and a comparison of digests whose running
// time does not depend on where they differ, for checking seals.

#include "engine/crypto/bytes.h"
#include "engine/crypto/sha256.h"

namespace orin::crypto {

Digest HmacSha256(ByteView key, ByteView data);

// True when both views hold the same bytes; false for different lengths.
bool ConstantTimeEqual(ByteView a, ByteView b);

}  // namespace orin::crypto
