#include "engine/crypto/sha256.h"

#include "engine/core/assert.h"
#include "engine/crypto/openssl_library.h"

namespace orin::crypto {

namespace {

EVP_MD_CTX* Context(void* p) { return static_cast<EVP_MD_CTX*>(p); }

}  // namespace

Sha256::Sha256() : m_context(OpenSsl().EVP_MD_CTX_new()) {
    ORIN_ASSERT(m_context != nullptr, "Sha256::Sha256(): out of memory");
    const int ok = OpenSsl().EVP_DigestInit_ex(Context(m_context), OpenSsl().EVP_sha256(), nullptr);
    ORIN_ASSERT(ok == 1, "Sha256::Sha256(): SHA-256 is not available");
}

Sha256::~Sha256() { OpenSsl().EVP_MD_CTX_free(Context(m_context)); }

void Sha256::Update(ByteView data) {
    if (data.empty()) return;
    const int ok = OpenSsl().EVP_DigestUpdate(Context(m_context), data.data(), data.size());
    ORIN_ASSERT(ok == 1, "Sha256::Update(): digest failed");
}

Digest Sha256::Final() {
    Digest digest{};
    unsigned int length = 0;
    const int ok = OpenSsl().EVP_DigestFinal_ex(Context(m_context), digest.data(), &length);
    ORIN_ASSERT(ok == 1 && length == kSha256Size, "Sha256::Final(): digest failed");
    OpenSsl().EVP_DigestInit_ex(Context(m_context), OpenSsl().EVP_sha256(), nullptr);
    return digest;
}

Digest Sha256Digest(ByteView data) {
    Sha256 hasher;
    hasher.Update(data);
    return hasher.Final();
}

std::string ToHex(ByteView bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0f]);
    }
    return text;
}

}  // namespace orin::crypto
