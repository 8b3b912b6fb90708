#include "engine/crypto/secure_random.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace orin::crypto {

bool SecureRandomBytes(std::span<std::uint8_t> out) {
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t n = std::min<std::size_t>(out.size() - at, INT_MAX);
        if (RAND_bytes(out.data() + at, static_cast<int>(n)) != 1) return false;
        at += n;
    }
    return true;
}

}  // namespace orin::crypto
