/*
 * Turns text into Base64 cipher text and back, with a key digested afresh from the password on
 * each call. Decrypt undoes the steps of Encrypt in reverse order, so a change to one must be
 * matched in the other.
 */
#include "game/progress/encryption.h"

#include <array>
#include <cstdint>

#include "engine/crypto/aes_cbc.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/sha256.h"

namespace vela {

namespace {

constexpr std::array<std::uint8_t, orin::crypto::kAesBlockSize> kZeroIv{};

}  // namespace

// The SHA-256 digest is 32 bytes, the key length AES-256 takes, so a password needs no particular
// length.
std::string Encryption::Encrypt(std::string_view plain, std::string_view password) {
    const orin::crypto::Digest key = orin::crypto::Sha256Digest(orin::crypto::AsBytes(password));
    return orin::crypto::Base64Encode(orin::crypto::Aes256CbcEncrypt(key, kZeroIv, orin::crypto::AsBytes(plain)));
}

std::optional<std::string> Encryption::Decrypt(std::string_view cipher, std::string_view password) {
    const std::optional<orin::crypto::Bytes> bytes = orin::crypto::Base64Decode(cipher);
    if (!bytes) return std::nullopt;
    const orin::crypto::Digest key = orin::crypto::Sha256Digest(orin::crypto::AsBytes(password));
    const std::optional<orin::crypto::Bytes> plain = orin::crypto::Aes256CbcDecrypt(key, kZeroIv, *bytes);
    if (!plain) return std::nullopt;
    return orin::crypto::ToText(*plain);
}

}  // namespace vela
