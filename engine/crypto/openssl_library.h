#pragma once
// OpenSSL's crypto library is opened when the game first hashes, seals or
// encodes something, not mapped by the dynamic loader at process start: it is
// one of the largest libraries the game uses, and its relocation alone is a
// good part of starting the program. The program starts opening it on a
// thread of its own as it begins (PreloadOpenSsl), so the boot's first sealed
// preference finds it ready. The functions this folder calls are bound once,
// under their own names, in OpenSsl().

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace orin::crypto {

#define ORIN_OPENSSL_FUNCTIONS(X) \
    X(CRYPTO_memcmp)              \
    X(EVP_CIPHER_CTX_free)        \
    X(EVP_CIPHER_CTX_new)         \
    X(EVP_DecodeBlock)            \
    X(EVP_DecryptFinal_ex)        \
    X(EVP_DecryptInit_ex)         \
    X(EVP_DecryptUpdate)          \
    X(EVP_DigestFinal_ex)         \
    X(EVP_DigestInit_ex)          \
    X(EVP_DigestUpdate)           \
    X(EVP_EncodeBlock)            \
    X(EVP_EncryptFinal_ex)        \
    X(EVP_EncryptInit_ex)         \
    X(EVP_EncryptUpdate)          \
    X(EVP_MD_CTX_free)            \
    X(EVP_MD_CTX_new)             \
    X(EVP_Q_mac)                  \
    X(EVP_aes_256_cbc)            \
    X(EVP_sha256)

struct OpenSslApi {
#define ORIN_OPENSSL_POINTER(name) decltype(&::name) name = nullptr;
    ORIN_OPENSSL_FUNCTIONS(ORIN_OPENSSL_POINTER)
#undef ORIN_OPENSSL_POINTER
};

// OpenSSL's file name as the system names it.
inline constexpr const char* kOpenSslLibraryName = "libcrypto.so.3";

// The functions, the library opened at the first call (later callers wait
// for the first). Without the library, or with one that lacks a function,
// the program stops with the dynamic loader's reason: nothing the game keeps
// can be read or written without it.
const OpenSslApi& OpenSsl();

// Starts opening the library on a thread of its own.
void PreloadOpenSsl();

}  // namespace orin::crypto
