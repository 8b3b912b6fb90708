/*
 * Plays the game's side of the save protocol over HTTP or HTTPS. SaveRequest and LoadRequest build
 * the JSON bodies, with a request key that GameRequestKey derives from the account. Save and Load
 * send them through Post, which sorts the outcome into an Answer: no response, a response of some
 * other shape, or a well-formed result. Get fetches a path without reading the body as JSON.
 */
#include "server/testing/wire_client.h"

#include <httplib.h>

#include <signal.h>

#include <array>

#include "engine/crypto/aes_cbc.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/sha256.h"

namespace vela::server::testing {

namespace {

using orin::crypto::AsBytes;

// SHA-256 turns a password of any length into the 32 bytes AES-256 needs. The IV is fixed, so the
// same text and password give the same result each time, and Decrypt has to use the same one.
std::string Encrypt(std::string_view plain, std::string_view password) {
    const std::array<std::uint8_t, 16> iv{};
    const auto key = orin::crypto::Sha256Digest(AsBytes(password));
    return orin::crypto::Base64Encode(orin::crypto::Aes256CbcEncrypt(key, iv, AsBytes(plain)));
}

// Bad base64 and a failed decryption both come back as an empty string, which a caller cannot tell
// from an empty plain text.
std::string Decrypt(std::string_view cipher, std::string_view password) {
    const std::array<std::uint8_t, 16> iv{};
    const auto key = orin::crypto::Sha256Digest(AsBytes(password));
    const auto bytes = orin::crypto::Base64Decode(cipher);
    if (!bytes) return {};
    const auto plain = orin::crypto::Aes256CbcDecrypt(key, iv, *bytes);
    return plain ? orin::crypto::ToText(*plain) : std::string();
}

nlohmann::ordered_json DeviceInfo() {
    return {{"DeviceModel", "Test Phone 3"}, {"DeviceType", "test-device"}, {"OSType", "TestOS 14"}};
}

}  // namespace

// Works in two steps: the password opens keyText, and the text inside then serves as the password
// that encrypts the service id. A keyText that does not open raises no error here, and the request
// is built all the same.
std::string GameRequestKey(const Account& account) {
    return Encrypt(account.gameServiceId, Decrypt(account.keyText, account.password));
}

// Byte vectors become arrays of numbers, and ordered_json keeps the keys in the order they are
// set. With autoSaved {7, 255} and no collectible bytes the text is
// {"autoSavedData":[7,255],"chapterInitialData":[],"collectibleItemData":[]}.
std::string ContainerJson(const std::vector<std::uint8_t>& autoSaved, const std::vector<std::uint8_t>& collectible) {
    nlohmann::ordered_json c;
    c["autoSavedData"] = autoSaved;
    c["chapterInitialData"] = nlohmann::json::array();
    c["collectibleItemData"] = collectible;
    return c.dump();
}

nlohmann::ordered_json SaveRequest(const Account& account, std::string_view appUuid, std::string_view gameData) {
    nlohmann::ordered_json r;
    r["GameServiceId"] = account.gameServiceId;
    r["AppUUID"] = appUuid;
    r["Email"] = "";
    r["Password"] = "";
    // The save travels as a JSON string, not as nested JSON, so the quotes in a ContainerJson text
    // are escaped when the request is dumped.
    r["GameData"] = gameData;
    r["Key"] = GameRequestKey(account);
    r["KeyID"] = 11;
    r["DeviceInfo"] = DeviceInfo();
    return r;
}

// Has the same fields as SaveRequest apart from GameData; keep the two in step.
nlohmann::ordered_json LoadRequest(const Account& account, std::string_view appUuid) {
    nlohmann::ordered_json r;
    r["GameServiceId"] = account.gameServiceId;
    r["AppUUID"] = appUuid;
    r["Email"] = "";
    r["Password"] = "";
    r["Key"] = GameRequestKey(account);
    r["KeyID"] = 11;
    r["DeviceInfo"] = DeviceInfo();
    return r;
}

WireClient::WireClient(int port, const std::string& caFile, const std::string& host) {
    // A server that goes away mid-request (the fault tests kill it) is a
    // failed request, not the end of the process.
    ::signal(SIGPIPE, SIG_IGN);
    // Without a CA file the client speaks plain HTTP. With one it uses TLS and accepts just a
    // server whose certificate that CA vouches for, so `host` has to be a name in the certificate.
    if (caFile.empty()) {
        m_client = std::make_unique<httplib::ClientImpl>(host, port);
    } else {
        auto tls = std::make_unique<httplib::SSLClient>(host, port);
        tls->set_ca_cert_path(caFile.c_str());
        tls->enable_server_certificate_verification(true);
        m_client = std::move(tls);
    }
    m_client->set_connection_timeout(10, 0);
    Timeout(30);
}

WireClient::~WireClient() = default;

void WireClient::KeepAlive(bool on) { m_client->set_keep_alive(on); }

// Covers reading and writing. The 10 seconds allowed for connecting are set in the constructor and
// stay as they are.
void WireClient::Timeout(int seconds) {
    m_client->set_read_timeout(seconds, 0);
    m_client->set_write_timeout(seconds, 0);
}

WireClient::Answer WireClient::Post(const std::string& path, const std::string& body) {
    Answer a;
    auto result = m_client->Post(path.c_str(), body, "application/json");
    // With no response at all, the Answer goes back as it was created, without transportOk being
    // set.
    if (!result) return a;
    a.transportOk = true;
    a.httpStatus = result->status;
    a.body = result->body;
    a.cacheControl = result->get_header_value("Cache-Control");
    // With exceptions off, a body that is not JSON gives a discarded value, which fails the
    // is_object test below.
    const auto json = nlohmann::json::parse(a.body, nullptr, false);
    // The types are checked first because get would throw on a mismatch. A reply lacking any of
    // the three fields, such as {"ResultCode":0}, is not marked parsed, but its status and raw
    // body are still there to inspect. The HTTP status plays no part in this.
    if (json.is_object() && json.contains("ResultCode") && json["ResultCode"].is_number_integer() &&
        json.contains("Description") && json["Description"].is_string() && json.contains("GameData") &&
        json["GameData"].is_string()) {
        a.parsed = true;
        a.resultCode = json["ResultCode"].get<int>();
        a.description = json["Description"].get<std::string>();
        a.gameData = json["GameData"].get<std::string>();
    }
    return a;
}

WireClient::Answer WireClient::Get(const std::string& path) {
    Answer a;
    auto result = m_client->Get(path.c_str());
    if (!result) return a;
    a.transportOk = true;
    a.httpStatus = result->status;
    a.body = result->body;
    a.cacheControl = result->get_header_value("Cache-Control");
    return a;
}

WireClient::Answer WireClient::Save(const Account& account, std::string_view appUuid, std::string_view gameData) {
    // dump throws if a string is not valid UTF-8, so `gameData` has to be text.
    return Post("/v1/userGameData/save/", SaveRequest(account, appUuid, gameData).dump());
}

WireClient::Answer WireClient::Load(const Account& account, std::string_view appUuid) {
    return Post("/v1/userGameData/load/", LoadRequest(account, appUuid).dump());
}

}  // namespace vela::server::testing
