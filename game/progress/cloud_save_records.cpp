/*
 * Builds the small records of the cloud exchange: names for result codes, a description of the
 * device, and answers made up locally in the form the server uses. Callers can therefore handle a
 * local failure and a server's answer through the same ResponseData.
 */
#include "game/progress/cloud_save_records.h"

#include "engine/platform/platform.h"

namespace vela {

// A code that matches none of the listed values comes back as its decimal digits, so the result is
// never empty.
std::string ResultCodeName(int code) {
    switch (static_cast<ResultCode>(code)) {
        case ResultCode::SUCCESS: return "SUCCESS";
        case ResultCode::EmptyGameData: return "EmptyGameData";
        case ResultCode::InvalidGameServiceID: return "InvalidGameServiceID";
        case ResultCode::InvalidGameServiceAuthID: return "InvalidGameServiceAuthID";
        case ResultCode::InvalidGameServiceAuth: return "InvalidGameServiceAuth";
        case ResultCode::InvalidAccount: return "InvalidAccount";
        case ResultCode::RequestInvalid: return "RequestInvalid";
        case ResultCode::ConnectionOverflow: return "ConnectionOverflow";
        case ResultCode::NETWORK_ERROR: return "NETWORK_ERROR";
        case ResultCode::HTTP_ERROR: return "HTTP_ERROR";
        case ResultCode::RESPONSE_ERROR: return "RESPONSE_ERROR";
        case ResultCode::SERVER_ERROR: return "SERVER_ERROR";
        case ResultCode::INTERNAL_ERROR: return "INTERNAL_ERROR";
        case ResultCode::UNKNOWN_ERROR: return "UNKNOWN_ERROR";
    }
    return std::to_string(code);
}

DeviceInfo DeviceInfo::Current() {
    orin::platform::Platform& platform = orin::platform::Platform::Current();
    // The values are matched by position, so their order has to follow the members of DeviceInfo.
    return {platform.deviceModel(), platform.deviceName(), platform.operatingSystem()};
}

// The type is written vela::ResultCode because the member ResultCode hides the plain name inside
// this class.
ResponseData ResponseData::CreateErrorData(vela::ResultCode code, std::string description, std::string gameData) {
    ResponseData data;
    data.ResultCode = static_cast<int>(code);
    data.Description = std::move(description);
    data.GameData = std::move(gameData);
    return data;
}

// Adds a text code to an ordinary error answer. CloudSaveJson neither writes nor reads that field,
// so it is only set for refusals made locally.
ResponseData ResponseData::CreateRefusal(vela::ResultCode code, int textCode, std::string description) {
    ResponseData data = CreateErrorData(code, std::move(description));
    data.refusalText = textCode;
    return data;
}

}  // namespace vela
