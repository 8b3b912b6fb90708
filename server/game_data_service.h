#pragma once
// The save and load exchange, apart from HTTP: a request body and the
// client's address in, an answer (HTTP status and ResponseData) out.
// Refusals are answers with HTTP 200 and a ResultCode, checked in this
// order: the client address's rate limit, the JSON, the service id, the key
// set, the key, the account, the device id and game data, the device's rate
// limit. A store failure is HTTP 503, which the game reports as an error;
// it is never answered SUCCESS. Shared by every worker thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/config.h"
#include "server/game_data_json.h"
#include "server/rate_limiter.h"
#include "server/save_store.h"
#include "server/server_stats.h"

namespace vela::server {

enum class ResultCode : int {
    SUCCESS = 0,
    EmptyGameData = 1,
    InvalidGameServiceID = 2,
    InvalidGameServiceAuthID = 3,
    InvalidGameServiceAuth = 4,
    InvalidAccount = 5,
    RequestInvalid = 6,
    ConnectionOverflow = 7,
    SERVER_ERROR = -4,
};

std::string_view ResultCodeName(ResultCode code);

// The key-set number the game and the server agree on.
inline constexpr int kKeyId = 11;

class GameDataService {
public:
    struct Answer {
        int httpStatus = 200;
        ResultCode code = ResultCode::SUCCESS;
        std::string body;
        std::string deviceTag;  // for the log; empty before the device is known
    };

    // Null when a service's key text does not open with its password (the
    // error names the service by its position, never by its id).
    static std::unique_ptr<GameDataService> Create(const ServerConfig& config, SaveStore& store, ServerStats& stats,
                                                   std::string& error);

    Answer Handle(RequestKind kind, std::string_view body, std::string_view clientAddress);

    // The answer to a body over the cap, which is refused before it is read.
    static Answer BodyTooLarge();
    // The answer to a chunked body, which is refused before it is read.
    static Answer BodyWithoutLength();

private:
    struct Service {
        std::string id;
        std::string requestKey;
    };

    GameDataService(SaveStore& store, ServerStats& stats, bool rateLimits, RateLimiter::Rule perAddress,
                    RateLimiter::Rule perDevice);
    Answer Refuse(ResultCode code, std::string_view reason, std::string deviceTag = {});

    SaveStore& m_store;
    ServerStats& m_stats;
    std::vector<Service> m_services;
    bool m_rateLimits;
    RateLimiter m_perAddress;
    RateLimiter m_perDevice;
};

}  // namespace vela::server
