#pragma once
// The records of the game-data server's save and load exchange: the result
// codes, the device facts sent with every request, the two requests and the
// response, as plain values. Their JSON text is cloud_save_json's.

#include <optional>
#include <string>
#include <string_view>

namespace vela {

// Codes 0 to 7 come from the server; the negative ones are made on this
// device.
enum class ResultCode : int {
    SUCCESS = 0,
    EmptyGameData = 1,
    InvalidGameServiceID = 2,
    InvalidGameServiceAuthID = 3,
    InvalidGameServiceAuth = 4,
    InvalidAccount = 5,
    RequestInvalid = 6,
    ConnectionOverflow = 7,
    NETWORK_ERROR = -1,   // the request failed at network level
    HTTP_ERROR = -2,      // the server answered with an HTTP error
    RESPONSE_ERROR = -3,  // the status was not 200, or the answer is not a ResponseData
    SERVER_ERROR = -4,    // reserved
    INTERNAL_ERROR = -5,  // no request was under way, or none could be made here
    UNKNOWN_ERROR = -999, // reserved
};

// "SUCCESS", "EmptyGameData", ...; the number as text for a code with no name.
std::string ResultCodeName(int code);

struct DeviceInfo {
    std::string DeviceModel;
    std::string DeviceType;
    std::string OSType;

    // What the platform of the current world reports.
    static DeviceInfo Current();
};

struct RequestSaveData {
    std::string GameServiceId;
    std::string AppUUID;
    std::string Email;
    std::string Password;
    std::string GameData;  // the GameDataContainer's JSON text
    std::string Key;
    int KeyID = 0;
    DeviceInfo deviceInfo;
};

struct RequestLoadData {
    std::string GameServiceId;
    std::string AppUUID;
    std::string Email;
    std::string Password;
    std::string Key;
    int KeyID = 0;
    DeviceInfo deviceInfo;
};

struct ResponseData {
    int ResultCode = 0;
    std::string Description;
    std::string GameData;
    // Not on the wire: the string-table code of why this device refused to
    // go on (a damaged local save, a download it cannot take, settings that
    // do not open the key), shown in place of the code's name. 0: none.
    int refusalText = 0;

    bool succeeded() const { return ResultCode == static_cast<int>(vela::ResultCode::SUCCESS); }

    static ResponseData CreateErrorData(vela::ResultCode code, std::string description, std::string gameData = {});
    // A refusal made on this device, explained by string-table text `textCode`.
    static ResponseData CreateRefusal(vela::ResultCode code, int textCode, std::string description);
};

}  // namespace vela
