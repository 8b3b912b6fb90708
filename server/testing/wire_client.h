#pragma once
// A small game-data client written from the wire format alone, for tests
// and the load bench: it builds RequestSaveData and RequestLoadData with
// their members in order, derives the request key the way the game does
// (its own code, not the server's), posts over TLS checked against the
// development authority, and reads ResponseData back. Requests can be
// taken apart and changed (ordered JSON) to send what a game never would.
// One client per thread.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class ClientImpl;
}

namespace vela::server::testing {

struct Account {
    std::string gameServiceId;
    std::string keyText;
    std::string password;
};

// Encryption as the game does it: AES-256-CBC, key SHA-256(password), IV
// zero, Base64; the request key is the service id encrypted with the
// decrypted key text.
std::string GameRequestKey(const Account& account);

// The GameDataContainer text of two save files.
std::string ContainerJson(const std::vector<std::uint8_t>& autoSaved, const std::vector<std::uint8_t>& collectible);

nlohmann::ordered_json SaveRequest(const Account& account, std::string_view appUuid, std::string_view gameData);
nlohmann::ordered_json LoadRequest(const Account& account, std::string_view appUuid);

class WireClient {
public:
    struct Answer {
        bool transportOk = false;  // an HTTP answer came back at all
        int httpStatus = 0;
        std::string body;
        std::string cacheControl;
        bool parsed = false;  // the body read as ResponseData
        int resultCode = -999;
        std::string description;
        std::string gameData;
    };

    // TLS checked against `caFile`; plain HTTP when it is empty.
    WireClient(int port, const std::string& caFile, const std::string& host = "127.0.0.1");
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    void KeepAlive(bool on);
    void Timeout(int seconds);

    Answer Save(const Account& account, std::string_view appUuid, std::string_view gameData);
    Answer Load(const Account& account, std::string_view appUuid);
    Answer Post(const std::string& path, const std::string& body);
    Answer Get(const std::string& path);

private:
    std::unique_ptr<httplib::ClientImpl> m_client;
};

}  // namespace vela::server::testing
