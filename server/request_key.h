#pragma once
// The request key the game sends with every save and load. The service's
// configured key text is an AES-256-CBC cipher (key: SHA-256 of the
// password, IV: 16 zero bytes) in Base64; its plain text is in turn the
// password that encrypts the game-service id the same way, and that Base64
// text is the key. It depends only on configuration, so the server derives
// it once per service at start and compares each request's key with it in
// constant time.

#include <optional>
#include <string>
#include <string_view>

namespace vela::server {

// The Base64 cipher of `plain` under `password`, as the game encrypts.
std::string EncryptText(std::string_view plain, std::string_view password);

// The plain text of a Base64 cipher; nullopt for malformed Base64 or a
// padding error (the usual sign of a wrong password).
std::optional<std::string> DecryptText(std::string_view cipherBase64, std::string_view password);

// nullopt when the key text does not open with the password.
std::optional<std::string> DeriveRequestKey(std::string_view keyText, std::string_view password,
                                            std::string_view gameServiceId);

// True when both texts are equal; the time taken depends only on their
// lengths.
bool SameKey(std::string_view a, std::string_view b);

// Fresh secrets for one service: a random UUID as the id, a random inner
// key and a 6-character password, and the key text that holds the inner key.
struct ServiceSecrets {
    std::string gameServiceId;
    std::string keyText;
    std::string password;
};
std::optional<ServiceSecrets> MakeServiceSecrets();

}  // namespace vela::server
