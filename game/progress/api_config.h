#pragma once
// The game-data service's settings (ApiConfig): the server's base address,
// the game-service id, the encrypted key text and the password that opens it
// come from the studio's settings file (vela.json: dataServerUrl,
// dataServerServiceId, dataServerKeyText, dataServerPassword), never from
// the code; the API version and the key-set
// number are the protocol's. A plain value read when an exchange starts.

#include <string>
#include <string_view>

namespace vela {

struct ApiConfig {
    static constexpr std::string_view API_VERSION = "v1";
    static constexpr int KEY_ID = 11;

    // The settings-file keys.
    static constexpr std::string_view BASE_URL_KEY = "dataServerUrl";
    static constexpr std::string_view GAME_SERVICE_ID_KEY = "dataServerServiceId";
    static constexpr std::string_view KEY_TEXT_KEY = "dataServerKeyText";
    static constexpr std::string_view PASSWORD_KEY = "dataServerPassword";
    // Optional: a CA bundle that vouches for the server's certificate (a
    // studio's own server); the system's authorities otherwise.
    static constexpr std::string_view CA_FILE_KEY = "dataServerCaFile";

    std::string baseUrl;        // "https://host[:port]", no trailing slash needed
    std::string gameServiceId;  // a UUID text of 36 characters
    std::string keyText;        // Base64 of the encrypted key (44 characters)
    std::string password;       // opens keyText (6 characters)
    std::string caFile;         // empty: the system's authorities

    // The current world's settings file.
    static ApiConfig FromGameConfig();

    // All four settings are given: without them the cloud buttons are hidden.
    bool IsConfigured() const;

    // "{0}/{1}/{2}/" with the base address, the version and `api`
    // ("userGameData/save"); a trailing slash of the base is not doubled.
    std::string Url(std::string_view api) const;
};

}  // namespace vela
