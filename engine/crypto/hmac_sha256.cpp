#include "engine/crypto/hmac_sha256.h"

#include "engine/core/assert.h"
#include "engine/crypto/openssl_library.h"

namespace orin::crypto {

Digest HmacSha256(ByteView key, ByteView data) {
    Digest digest{};
    std::size_t length = 0;
    // EVP_Q_mac refuses a null key pointer even for an empty key.
    static constexpr std::uint8_t kEmpty = 0;
    const std::uint8_t* keyBytes = key.empty() ? &kEmpty : key.data();
    const std::uint8_t* dataBytes = data.empty() ? &kEmpty : data.data();
    unsigned char* result = OpenSsl().EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, keyBytes,
                                      key.size(), dataBytes, data.size(), digest.data(),
                                      digest.size(), &length);
    ORIN_ASSERT(result != nullptr && length == kSha256Size, "HmacSha256(): HMAC failed");
    return digest;
}

bool ConstantTimeEqual(ByteView a, ByteView b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return OpenSsl().CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace orin::crypto
