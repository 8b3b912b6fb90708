#pragma once
// One save or load exchange with the game-data server: builds the request
// (with its request key, made at run time from the configured key text and
// password), posts it as JSON, and turns what comes back into a ResponseData
// for the caller's callback, which runs once on the main thread in a later
// frame. Made fresh for each exchange (GameServiceSDKAdapter) and held by the
// request it sends until its callback has run; a world that ends first ends
// it without a callback.
//
// Only an answer with status 200 whose body is a ResponseData object with a
// whole-number ResultCode can succeed: a redirect is not followed (the
// server's address is fixed, and a POST turned into a GET would lose the
// data), and the answer is capped at MAX_RESPONSE_BYTES.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "game/progress/api_config.h"
#include "game/progress/cloud_save_records.h"

namespace orin::net {
class WebRequest;
}

namespace vela {

class UserGameDataContainer : public std::enable_shared_from_this<UserGameDataContainer> {
public:
    using ResponseCallback = std::function<void(const ResponseData&)>;

    // A save answer is small; a load answer carries both save files as a
    // JSON text of numbers (about four characters a byte, escaped once more
    // inside the answer). The server takes at most 8 MiB of request.
    static constexpr std::size_t MAX_RESPONSE_BYTES = 16u * 1024u * 1024u;
    static constexpr std::string_view SAVE_API = "userGameData/save";
    static constexpr std::string_view LOAD_API = "userGameData/load";

    static std::shared_ptr<UserGameDataContainer> Create(ApiConfig config = ApiConfig::FromGameConfig());

    // Uploads `gameDataJson` (a GameDataContainer's JSON text).
    void Save(std::string gameDataJson, ResponseCallback onComplete);
    void Load(ResponseCallback onComplete);
    void SetAccount(std::string email, std::string password);
    // The device whose data the requests name: this device's identifier
    // unless another device's is given (a move to a new phone).
    void SetAppUUID(std::string appUuid) { m_appUuid = std::move(appUuid); }
    const std::string& appUuid() const { return m_appUuid; }

    const std::string& saveUrl() const { return m_saveUrl; }
    const std::string& loadUrl() const { return m_loadUrl; }
    bool IsRequestUnderWay() const { return m_request != nullptr; }

    // The request key of `config`: the key text decrypted with the password,
    // used as the password that encrypts the game-service id. Empty when the
    // key text does not open with that password.
    static std::string RequestKey(const ApiConfig& config);

    explicit UserGameDataContainer(ApiConfig config);

private:
    enum class Kind : int { Save = 0, Load = 1 };

    void DoSave(std::string body);
    void DoLoad(std::string body);
    void Send(Kind kind, const std::string& url, std::string body);
    void OnRequestDone(Kind kind);
    // The completion's result, from the request under way.
    ResponseData Complete() const;
    // A failure found before anything was sent, delivered in the next frame
    // like any answer.
    void FailLater(Kind kind, ResponseData result);
    ResponseCallback& CallbackOf(Kind kind) { return kind == Kind::Save ? m_onSaveComplete : m_onLoadComplete; }

    ApiConfig m_config;
    std::string m_saveUrl;
    std::string m_loadUrl;
    std::string m_appUuid;
    std::string m_email;
    std::string m_password;
    std::shared_ptr<orin::net::WebRequest> m_request;
    ResponseCallback m_onSaveComplete;
    ResponseCallback m_onLoadComplete;
};

}  // namespace vela
