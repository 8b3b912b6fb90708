/*
 * Carries out one save or load exchange with the server and hands the outcome to the caller's
 * callback as a ResponseData. Save and Load store the callback, fill a request record and make its
 * key; without a key the refusal goes through FailLater, otherwise Send posts the JSON. When the
 * request ends, OnRequestDone lets Complete turn transport errors, a wrong status or an unreadable
 * body into error results, then runs the callback. The two kinds share m_request but have separate
 * callback slots, which CallbackOf selects.
 */
#include "game/progress/user_game_data_container.h"

#include "engine/core/main_thread.h"
#include "engine/net/web_request.h"
#include "engine/platform/platform.h"
#include "game/progress/cloud_save_json.h"
#include "game/progress/encryption.h"
#include "game/progress/user_game_data_storage.h"

namespace vela {

std::shared_ptr<UserGameDataContainer> UserGameDataContainer::Create(ApiConfig config) {
    // The object has to be owned by a shared_ptr: Send and FailLater call shared_from_this, which
    // throws std::bad_weak_ptr on one that is not.
    return std::make_shared<UserGameDataContainer>(std::move(config));
}

// The URLs are built from m_config, not from the parameter, which has been moved from by then.
// This relies on m_config being declared before them in the class.
UserGameDataContainer::UserGameDataContainer(ApiConfig config)
    : m_config(std::move(config)),
      m_saveUrl(m_config.Url(SAVE_API)),
      m_loadUrl(m_config.Url(LOAD_API)),
      m_appUuid(orin::platform::Platform::Current().deviceUniqueIdentifier()) {}

void UserGameDataContainer::SetAccount(std::string email, std::string password) {
    // Save and Load copy these into their record when called, so an account set afterwards does
    // not reach a request already built.
    m_email = std::move(email);
    m_password = std::move(password);
}

std::string UserGameDataContainer::RequestKey(const ApiConfig& config) {
    const std::optional<std::string> keyPassword = Encryption::Decrypt(config.keyText, config.password);
    // The empty string is the failure sign that Save and Load test before they send anything.
    if (!keyPassword) return {};
    return Encryption::Encrypt(config.gameServiceId, *keyPassword);
}

void UserGameDataContainer::Save(std::string gameDataJson, ResponseCallback onComplete) {
    // Stored before the key is checked, because FailLater finds the callback in this slot too.
    m_onSaveComplete = std::move(onComplete);
    RequestSaveData record;
    record.GameServiceId = m_config.gameServiceId;
    record.AppUUID = m_appUuid;
    record.Email = m_email;
    record.Password = m_password;
    record.GameData = std::move(gameDataJson);
    record.Key = RequestKey(m_config);
    record.KeyID = ApiConfig::KEY_ID;
    record.deviceInfo = DeviceInfo::Current();
    // Without a key nothing is sent. The refusal carries a text code for the player and a
    // description for the error report, and it arrives after Save has returned, as a server answer
    // would.
    if (record.Key.empty()) {
        FailLater(Kind::Save, ResponseData::CreateRefusal(ResultCode::INTERNAL_ERROR,
                                                          UserGameDataStorage::TXT_SETTINGS_INVALID,
                                                          "the key text does not open with the password"));
        return;
    }
    DoSave(CloudSaveJson::ToJson(record));
}

void UserGameDataContainer::Load(ResponseCallback onComplete) {
    // Load has its own slot and sends no game data; the rest of the record is filled as in Save,
    // and a missing key is refused the same way.
    m_onLoadComplete = std::move(onComplete);
    RequestLoadData record;
    record.GameServiceId = m_config.gameServiceId;
    record.AppUUID = m_appUuid;
    record.Email = m_email;
    record.Password = m_password;
    record.Key = RequestKey(m_config);
    record.KeyID = ApiConfig::KEY_ID;
    record.deviceInfo = DeviceInfo::Current();
    if (record.Key.empty()) {
        FailLater(Kind::Load, ResponseData::CreateRefusal(ResultCode::INTERNAL_ERROR,
                                                          UserGameDataStorage::TXT_SETTINGS_INVALID,
                                                          "the key text does not open with the password"));
        return;
    }
    DoLoad(CloudSaveJson::ToJson(record));
}

void UserGameDataContainer::DoSave(std::string body) { Send(Kind::Save, m_saveUrl, std::move(body)); }
void UserGameDataContainer::DoLoad(std::string body) { Send(Kind::Load, m_loadUrl, std::move(body)); }

void UserGameDataContainer::Send(Kind kind, const std::string& url, std::string body) {
    m_request = orin::net::WebRequest::Post(url, std::move(body), "application/json");
    m_request->SetFollowRedirects(false);
    m_request->SetMaxResponseBytes(MAX_RESPONSE_BYTES);
    // With no file configured, the request keeps its own default for certificates.
    if (!m_config.caFile.empty()) m_request->SetCaFile(m_config.caFile);
    // A replay record keeps only what this exchange reads of the answer: its
    // result code and, for a load that succeeded, the game data (the save
    // files the record's start holds too). The server's description (only
    // ever in an error report) and members the protocol does not name stay
    // out, and an answer that is not a ResponseData is kept as nothing,
    // which fails here the same way. The request itself (its key, the
    // device's transfer id, the account) is never kept.
    m_request->SetRecordedBody([kind](std::span<const std::uint8_t> answer) -> std::string {
        const std::string_view text(reinterpret_cast<const char*>(answer.data()), answer.size());
        std::optional<ResponseData> data = CloudSaveJson::ParseResponseData(text);
        if (!data) return {};
        ResponseData kept;
        // A fresh record is filled rather than the parsed one trimmed, so a member added to
        // ResponseData later stays out unless it is copied here.
        kept.ResultCode = data->ResultCode;
        if (kind == Kind::Load && data->succeeded()) kept.GameData = std::move(data->GameData);
        return CloudSaveJson::ToJson(kept);
    });
    // The captured shared pointer keeps this object alive until the answer is handled, even if the
    // caller has dropped its own.
    m_request->Send([self = shared_from_this(), kind](orin::net::WebRequest&) { self->OnRequestDone(kind); });
}

// Checks from the outside in: the transport's result first, then the HTTP status, then the body.
// The first one that fails decides the error code.
ResponseData UserGameDataContainer::Complete() const {
    using orin::net::RequestResult;
    if (!m_request) return ResponseData::CreateErrorData(ResultCode::INTERNAL_ERROR, "INTERNAL_ERROR");
    const orin::net::WebRequest& r = *m_request;
    switch (r.result()) {
        case RequestResult::Success:
        // Gets no error of its own; the status and body checks below decide.
        case RequestResult::InProgress:
            break;
        case RequestResult::ConnectionError:
            return ResponseData::CreateErrorData(ResultCode::NETWORK_ERROR, r.error());
        case RequestResult::ProtocolError:
            return ResponseData::CreateErrorData(ResultCode::HTTP_ERROR, r.error());
        case RequestResult::DataProcessingError:
            return ResponseData::CreateErrorData(ResultCode::RESPONSE_ERROR, r.error());
    }
    // A 204 that gets this far becomes RESPONSE_ERROR with the text "HTTP 204 instead of 200", and
    // its body is not parsed.
    if (r.responseCode() != 200) {
        return ResponseData::CreateErrorData(ResultCode::RESPONSE_ERROR,
                                             "HTTP " + std::to_string(r.responseCode()) + " instead of 200");
    }
    std::string error;
    // A readable answer is passed on as it is, including one whose ResultCode reports a failure,
    // so the callback still has to test succeeded().
    if (std::optional<ResponseData> data = CloudSaveJson::ParseResponseData(r.text(), &error)) return std::move(*data);
    return ResponseData::CreateErrorData(ResultCode::RESPONSE_ERROR, error);
}

void UserGameDataContainer::OnRequestDone(Kind kind) {
    const ResponseData result = Complete();
    // Taken first: the callback may start the next exchange.
    ResponseCallback callback = std::move(CallbackOf(kind));
    // A moved-from std::function is left in an unspecified state, so the slot is emptied
    // explicitly.
    CallbackOf(kind) = nullptr;
    if (callback) callback(result);
    m_request.reset();
}

void UserGameDataContainer::FailLater(Kind kind, ResponseData result) {
    // There is no request on this path, so Complete is bypassed and the prepared refusal itself is
    // delivered. The captured self keeps the object alive until the posted task runs.
    orin::MainThread::PostToCurrent([self = shared_from_this(), kind, result = std::move(result)] {
        ResponseCallback callback = std::move(self->CallbackOf(kind));
        self->CallbackOf(kind) = nullptr;
        if (callback) callback(result);
    });
}

}  // namespace vela
