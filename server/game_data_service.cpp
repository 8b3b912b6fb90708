/*
 * Takes one save or load request through a chain of checks and then the store, and turns the
 * outcome into an answer. Create derives each service's key before the object is handed out;
 * afterwards the service list is only read, so threads share it without a lock. Handle does the
 * work and sends its refusals through Refuse, which counts them, while a store failure is answered
 * and counted apart. The store and the statistics are held by reference and must outlive the
 * service.
 */
#include "server/game_data_service.h"

#include "server/request_key.h"
#include "server/server_log.h"

namespace vela::server {

namespace {

// Buckets the limiters may hold at once: about 100 bytes each.
constexpr std::size_t kMaxLimiterKeys = 200000;

}  // namespace

// There is no default case, so a compiler can warn when a new code lacks a name. The last return
// covers a value cast from outside the enum.
std::string_view ResultCodeName(ResultCode code) {
    switch (code) {
        case ResultCode::SUCCESS: return "SUCCESS";
        case ResultCode::EmptyGameData: return "EmptyGameData";
        case ResultCode::InvalidGameServiceID: return "InvalidGameServiceID";
        case ResultCode::InvalidGameServiceAuthID: return "InvalidGameServiceAuthID";
        case ResultCode::InvalidGameServiceAuth: return "InvalidGameServiceAuth";
        case ResultCode::InvalidAccount: return "InvalidAccount";
        case ResultCode::RequestInvalid: return "RequestInvalid";
        case ResultCode::ConnectionOverflow: return "ConnectionOverflow";
        case ResultCode::SERVER_ERROR: return "SERVER_ERROR";
    }
    return "UNKNOWN_ERROR";
}

GameDataService::GameDataService(SaveStore& store, ServerStats& stats, bool rateLimits, RateLimiter::Rule perAddress,
                                 RateLimiter::Rule perDevice)
    : m_store(store),
      m_stats(stats),
      m_rateLimits(rateLimits),
      m_perAddress(perAddress, kMaxLimiterKeys),
      m_perDevice(perDevice, kMaxLimiterKeys) {}

std::unique_ptr<GameDataService> GameDataService::Create(const ServerConfig& config, SaveStore& store,
                                                         ServerStats& stats, std::string& error) {
    // Uses new directly because the constructor is private and make_unique could not reach it.
    std::unique_ptr<GameDataService> service(
        new GameDataService(store, stats, config.rateLimits, {config.perAddressPerMinute, config.perAddressBurst},
                            {config.perDevicePerMinute, config.perDeviceBurst}));
    int index = 0;
    for (const ServiceConfig& s : config.services) {
        auto key = DeriveRequestKey(s.keyText, s.password, s.gameServiceId);
        if (!key) {
            error = "service " + std::to_string(index) + ": its key text does not open with its password";
            return nullptr;
        }
        service->m_services.push_back({s.gameServiceId, std::move(*key)});
        ++index;
    }
    return service;
}

GameDataService::Answer GameDataService::Refuse(ResultCode code, std::string_view reason, std::string deviceTag) {
    ServerStats::Add(m_stats.refused, 1);
    std::string description(ResultCodeName(code));
    if (!reason.empty()) {
        description += ": ";
        description += reason;
    }
    return {200, code, WriteResponseData(static_cast<int>(code), description, {}), std::move(deviceTag)};
}

// Static, with no statistics at hand, so this answer does not add to the refused count as Refuse
// does; the same holds for BodyWithoutLength.
GameDataService::Answer GameDataService::BodyTooLarge() {
    const ResultCode code = ResultCode::RequestInvalid;
    return {200, code, WriteResponseData(static_cast<int>(code), "RequestInvalid: the body is over its size cap", {}),
            {}};
}

GameDataService::Answer GameDataService::BodyWithoutLength() {
    const ResultCode code = ResultCode::RequestInvalid;
    return {200, code,
            WriteResponseData(static_cast<int>(code), "RequestInvalid: the body must come with its length", {}), {}};
}

GameDataService::Answer GameDataService::Handle(RequestKind kind, std::string_view body,
                                                std::string_view clientAddress) {
    const std::uint64_t cpuStart = ThreadCpuNs();
    // The destructor adds the elapsed CPU time on whichever return is taken, so new exits need no
    // bookkeeping of their own.
    struct HandlerTime {
        ServerStats& stats;
        std::uint64_t start;
        ~HandlerTime() { ServerStats::Add(stats.handlerCpuNs, ThreadCpuNs() - start); }
    } handlerTime{m_stats, cpuStart};

    // Comes before parsing so that a flood from one address costs no JSON work.
    if (m_rateLimits && !m_perAddress.Allow(clientAddress))
        return Refuse(ResultCode::ConnectionOverflow, "too many requests from this address");

    GameDataRequest request;
    const auto parseError = ParseGameDataRequest(body, kind, request);
    // To be called once on each path after the parse and before any store work. It counts from
    // cpuStart, so the address check is included.
    const auto parsed = [&] { ServerStats::Add(m_stats.parseCpuNs, ThreadCpuNs() - cpuStart); };
    if (parseError) {
        parsed();
        return Refuse(ResultCode::RequestInvalid, *parseError);
    }

    const Service* service = nullptr;
    // Runs through the whole list without stopping at a match, so the number of comparisons does
    // not depend on which service was named.
    for (const Service& s : m_services)
        if (SameKey(s.id, request.gameServiceId)) service = &s;
    if (!service) {
        parsed();
        return Refuse(ResultCode::InvalidGameServiceID, {});
    }
    // An unacceptable id leaves the tag empty and is not refused until the key and account checks
    // have passed. That later test relies on DeviceTag giving a non-empty text.
    std::string tag = IsAcceptableAppUuid(request.appUuid) ? DeviceTag(service->id, request.appUuid) : std::string();
    // The number is a double, so 11.0 and 1.1e1 match too. An out-of-range number was parsed as 0
    // and is refused here.
    if (request.keyId != kKeyId) {
        parsed();
        return Refuse(ResultCode::InvalidGameServiceAuthID, {}, std::move(tag));
    }
    if (!SameKey(service->requestKey, request.key)) {
        parsed();
        return Refuse(ResultCode::InvalidGameServiceAuth, {}, std::move(tag));
    }
    if (!request.email.empty() || !request.password.empty()) {
        parsed();
        return Refuse(ResultCode::InvalidAccount, "accounts are not used; Email and Password stay empty",
                      std::move(tag));
    }
    if (tag.empty()) {
        parsed();
        return Refuse(ResultCode::RequestInvalid, "AppUUID must be 1 to 128 printable ASCII characters");
    }
    if (kind == RequestKind::Save) {
        if (auto why = CheckGameDataContainer(request.gameData)) {
            parsed();
            return Refuse(ResultCode::RequestInvalid, *why, std::move(tag));
        }
    }
    parsed();
    if (m_rateLimits) {
        // An accepted AppUUID holds no newline, so the last one marks where the service id ends,
        // and two different pairs cannot share a limiter key.
        std::string deviceKey = service->id;
        deviceKey += '\n';
        deviceKey += request.appUuid;
        if (!m_perDevice.Allow(deviceKey))
            return Refuse(ResultCode::ConnectionOverflow, "too many requests for this device", std::move(tag));
    }

    std::string stored;
    const std::uint64_t storeCpu = ThreadCpuNs();
    const std::uint64_t storeWall = WallNs();
    const StoreStatus status = kind == RequestKind::Save
                                   ? m_store.Save(service->id, request.appUuid, request.gameData)
                                   : m_store.Load(service->id, request.appUuid, stored);
    // The store timings and the write count cover saves alone, and a save that fails is counted in
    // them too.
    if (kind == RequestKind::Save) {
        ServerStats::Add(m_stats.storeCpuNs, ThreadCpuNs() - storeCpu);
        ServerStats::Add(m_stats.storeWallNs, WallNs() - storeWall);
        ServerStats::Add(m_stats.storeWrites, 1);
    }

    switch (status) {
        case StoreStatus::Ok:
            ServerStats::Add(kind == RequestKind::Save ? m_stats.saves : m_stats.loads, 1);
            // A save's answer carries empty GameData; the stored text goes back only on a load.
            return {200, ResultCode::SUCCESS,
                    WriteResponseData(0, "SUCCESS", kind == RequestKind::Load ? std::string_view(stored) : ""),
                    std::move(tag)};
        case StoreStatus::Empty:
            return Refuse(ResultCode::EmptyGameData, "nothing is stored for this device", std::move(tag));
        case StoreStatus::Unavailable: break;
    }
    // Built here and not through Refuse, which would send status 200 and count the failure as a
    // refusal.
    ServerStats::Add(m_stats.failed, 1);
    return {503, ResultCode::SERVER_ERROR, WriteResponseData(static_cast<int>(ResultCode::SERVER_ERROR),
                                                             "SERVER_ERROR: the store is unavailable", {}),
            std::move(tag)};
}

}  // namespace vela::server
