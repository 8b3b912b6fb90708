/*
 * Turns a service's configured secrets into the key its requests are checked against, and makes
 * new secrets in the same form. DeriveRequestKey chains the two text helpers: it opens the key
 * text with the password, then encrypts the service id with what came out. MakeServiceSecrets goes
 * the other way, drawing the inner text first and encrypting it into a key text, so its result
 * opens again in DeriveRequestKey.
 */
#include "server/request_key.h"

#include <array>

#include "engine/crypto/aes_cbc.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/hmac_sha256.h"
#include "engine/crypto/secure_random.h"
#include "engine/crypto/sha256.h"

namespace vela::server {

namespace {

using orin::crypto::AsBytes;

// Fixed, so equal inputs give equal cipher text; the derived key is compared as text and would not
// match if the IV varied.
constexpr std::array<std::uint8_t, orin::crypto::kAesBlockSize> kZeroIv{};

// Letters and digits only, so the secrets paste into JSON and shell lines
// as they are.
bool RandomText(std::string& out, std::size_t length) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    out.clear();
    std::array<std::uint8_t, 64> random{};
    while (out.size() < length) {
        if (!orin::crypto::SecureRandomBytes(random)) return false;
        // With 57 letters, 4 * 57 = 228, so bytes 228 to 255 are dropped; kept, they would favour
        // the first 28 letters.
        for (const std::uint8_t b : random) {
            // Rejection keeps every letter equally likely.
            if (b >= 256 / kAlphabet.size() * kAlphabet.size()) continue;
            out += kAlphabet[b % kAlphabet.size()];
            if (out.size() == length) break;
        }
    }
    return true;
}

}  // namespace

std::string EncryptText(std::string_view plain, std::string_view password) {
    const orin::crypto::Digest key = orin::crypto::Sha256Digest(AsBytes(password));
    return orin::crypto::Base64Encode(orin::crypto::Aes256CbcEncrypt(key, kZeroIv, AsBytes(plain)));
}

std::optional<std::string> DecryptText(std::string_view cipherBase64, std::string_view password) {
    const auto cipher = orin::crypto::Base64Decode(cipherBase64);
    // An empty cipher is refused here: even an empty plain text encrypts to one block of padding.
    if (!cipher || cipher->empty()) return std::nullopt;
    const orin::crypto::Digest key = orin::crypto::Sha256Digest(AsBytes(password));
    const auto plain = orin::crypto::Aes256CbcDecrypt(key, kZeroIv, *cipher);
    if (!plain) return std::nullopt;
    return orin::crypto::ToText(*plain);
}

std::optional<std::string> DeriveRequestKey(std::string_view keyText, std::string_view password,
                                            std::string_view gameServiceId) {
    const auto inner = DecryptText(keyText, password);
    if (!inner) return std::nullopt;
    return EncryptText(gameServiceId, *inner);
}

bool SameKey(std::string_view a, std::string_view b) {
    return orin::crypto::ConstantTimeEqual(AsBytes(a), AsBytes(b));
}

std::optional<ServiceSecrets> MakeServiceSecrets() {
    std::array<std::uint8_t, 16> id{};
    if (!orin::crypto::SecureRandomBytes(id)) return std::nullopt;
    id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x40);  // version 4
    id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);  // RFC 4122 variant
    const std::string hex = orin::crypto::ToHex(id);
    ServiceSecrets s;
    // Bytes 6 and 8 start at hex digits 12 and 16, so the version and variant digits lead the
    // third and fourth groups.
    s.gameServiceId = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
                      "-" + hex.substr(20);
    // 24 characters encrypt to two blocks: a key text of 44 Base64
    // characters, the length the game's settings hold.
    std::string inner;
    if (!RandomText(inner, 24) || !RandomText(s.password, 6)) return std::nullopt;
    s.keyText = EncryptText(inner, s.password);
    return s;
}

}  // namespace vela::server
