/*
 * Encrypts and decrypts whole buffers in one call through OpenSSL's EVP cipher interface. Both
 * directions take the same path: check the sizes, create a context that frees itself, initialise
 * it, run Update, then Final, and trim the output to the bytes really written. Encryption treats
 * every failure as an assertion, while decryption returns nullopt for cipher text it cannot
 * accept.
 */
#include "engine/crypto/aes_cbc.h"

#include <climits>
#include <memory>

#include "engine/core/assert.h"
#include "engine/crypto/openssl_library.h"

namespace orin::crypto {

namespace {

// Frees the context on each return path, including the early nullopt ones in decryption.
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { OpenSsl().EVP_CIPHER_CTX_free(c); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// EVP counts in int; anything near that size is not a save file.
constexpr std::size_t kMaxInput = static_cast<std::size_t>(INT_MAX) - 2 * kAesBlockSize;

}  // namespace

Bytes Aes256CbcEncrypt(ByteView key, ByteView iv, ByteView plain) {
    ORIN_ASSERT(key.size() == kAes256KeySize, "Aes256CbcEncrypt(): the key must be 32 bytes");
    ORIN_ASSERT(iv.size() == kAesBlockSize, "Aes256CbcEncrypt(): the IV must be 16 bytes");
    ORIN_ASSERT(plain.size() <= kMaxInput, "Aes256CbcEncrypt(): plain text too large");
    Context ctx(OpenSsl().EVP_CIPHER_CTX_new());
    ORIN_ASSERT(ctx != nullptr, "Aes256CbcEncrypt(): out of memory");
    int ok = OpenSsl().EVP_EncryptInit_ex(ctx.get(), OpenSsl().EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    ORIN_ASSERT(ok == 1, "Aes256CbcEncrypt(): AES-256-CBC is not available");

    // Padding adds 1 to 16 bytes, so one extra block is enough. For 20 bytes the buffer is 36:
    // Update writes 16, Final writes the padded last 16, and the result shrinks to 32.
    Bytes out(plain.size() + kAesBlockSize);
    int written = 0;
    // With empty input written stays 0, and Final alone produces one block of padding.
    if (!plain.empty()) {
        ok = OpenSsl().EVP_EncryptUpdate(ctx.get(), out.data(), &written, plain.data(),
                               static_cast<int>(plain.size()));
        ORIN_ASSERT(ok == 1, "Aes256CbcEncrypt(): encryption failed");
    }
    int tail = 0;
    ok = OpenSsl().EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &tail);
    ORIN_ASSERT(ok == 1, "Aes256CbcEncrypt(): encryption failed");
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

std::optional<Bytes> Aes256CbcDecrypt(ByteView key, ByteView iv, ByteView cipher) {
    ORIN_ASSERT(key.size() == kAes256KeySize, "Aes256CbcDecrypt(): the key must be 32 bytes");
    ORIN_ASSERT(iv.size() == kAesBlockSize, "Aes256CbcDecrypt(): the IV must be 16 bytes");
    // The size limit also keeps the later cast to int from overflowing.
    if (cipher.empty() || cipher.size() % kAesBlockSize != 0 || cipher.size() > kMaxInput) {
        return std::nullopt;
    }
    Context ctx(OpenSsl().EVP_CIPHER_CTX_new());
    ORIN_ASSERT(ctx != nullptr, "Aes256CbcDecrypt(): out of memory");
    int ok = OpenSsl().EVP_DecryptInit_ex(ctx.get(), OpenSsl().EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    ORIN_ASSERT(ok == 1, "Aes256CbcDecrypt(): AES-256-CBC is not available");

    Bytes out(cipher.size() + kAesBlockSize);
    int written = 0;
    if (OpenSsl().EVP_DecryptUpdate(ctx.get(), out.data(), &written, cipher.data(),
                          static_cast<int>(cipher.size())) != 1) {
        return std::nullopt;
    }
    // Update holds back the last block, because only Final can check and strip its padding. A
    // 32-byte cipher text gives 16 bytes from Update and 0 to 15 from Final.
    int tail = 0;
    if (OpenSsl().EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &tail) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

}  // namespace orin::crypto
