#include "engine/crypto/secure_random.h"

#include <sys/random.h>

#include <cerrno>

namespace orin::crypto {

// Straight from the kernel's generator (the one OpenSSL seeds its own from):
// an install key is drawn once, and setting up OpenSSL's generator for it
// would cost a first start more than the key itself.
bool SecureRandomBytes(std::span<std::uint8_t> out) {
    for (std::size_t at = 0; at < out.size();) {
        const ssize_t n = getrandom(out.data() + at, out.size() - at, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace orin::crypto
