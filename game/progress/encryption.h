#pragma once
// The cipher of the game-data server's request key: AES-256 in CBC mode with
// PKCS#7 padding, a key that is the SHA-256 of the password's UTF-8 bytes and
// an initialisation vector of sixteen zero bytes, with Base64 text outside.
// Plain functions over strings (engine/crypto underneath); any thread.
//
// The fixed IV is the server's protocol, not a choice: the same text and
// password always give the same cipher text, which is what lets the server
// compare the request key. Nothing else is encrypted with it.

#include <optional>
#include <string>
#include <string_view>

namespace vela {

class Encryption {
public:
    // UTF-8 bytes of `plain` -> cipher -> Base64.
    static std::string Encrypt(std::string_view plain, std::string_view password);
    // Base64 -> cipher -> text. nullopt for malformed Base64 or a padding
    // error (a wrong password as a rule), which the caller must handle.
    static std::optional<std::string> Decrypt(std::string_view cipher, std::string_view password);
};

}  // namespace vela
