/*
 * Carries out one admin command on the stored saves and returns 0 on success or 1 on failure.
 * RunAdmin settles the game service first, because the tag and the store calls all need it. The
 * tag command is answered without a store; the others open one. A verb other than "tag" or
 * "restore" ends in the listing. Results go to stdout and errors to stderr.
 */
#include "server/admin.h"

#include <cstdio>
#include <ctime>

#include "engine/crypto/sha256.h"
#include "server/save_store.h"
#include "server/server_log.h"

namespace vela::server {

namespace {

// A four-digit year gives 19 characters, the width of the "saved (UTC)" column in the listing.
std::string UtcTime(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

}  // namespace

int RunAdmin(const ServerConfig& config, const AdminRequest& request) {
    std::string serviceId = request.serviceId;
    if (serviceId.empty()) {
        // The service may be left out only when exactly one is configured; with none or several
        // there is no clear default.
        if (config.services.size() != 1) {
            std::fprintf(stderr, "admin: %s\n",
                         config.services.empty() ? "no game service is configured; give --service"
                                                 : "several game services are configured; give --service");
            return 1;
        }
        serviceId = config.services.front().gameServiceId;
    }
    if (request.verb == "tag") {
        std::printf("%s\n", DeviceTag(serviceId, request.deviceId).c_str());
        return 0;
    }

    std::string error;
    std::unique_ptr<SaveStore> store;
    // The database wins when both it and a data folder are configured.
    if (!config.database.empty()) store = OpenPostgresStore(config.database, config.historyDepth, 1, error);
    else if (!config.dataFolder.empty()) store = OpenSqliteStore(config.dataFolder, config.historyDepth, error);
    else error = "no store: give --data or --database";
    if (!store) {
        std::fprintf(stderr, "admin: %s\n", error.c_str());
        return 1;
    }

    if (request.verb == "restore") {
        std::int64_t newId = 0;
        const StoreStatus status = store->Restore(serviceId, request.deviceId, request.saveId, newId);
        // Kept apart from the other failures, so that a wrong save id is not reported as a store
        // that is down.
        if (status == StoreStatus::Empty) {
            std::fprintf(stderr, "admin: the device has no save %lld\n", static_cast<long long>(request.saveId));
            return 1;
        }
        if (status != StoreStatus::Ok) {
            std::fprintf(stderr, "admin: the store is unavailable\n");
            return 1;
        }
        std::printf("save %lld is now the device's newest, as save %lld\n", static_cast<long long>(request.saveId),
                    static_cast<long long>(newId));
        return 0;
    }

    std::vector<StoredSave> saves;
    const StoreStatus status = store->List(serviceId, request.deviceId, saves);
    // Only Unavailable is an error here. Any other status goes on to the check for an empty list,
    // so a device without saves still ends with 0.
    if (status == StoreStatus::Unavailable) {
        std::fprintf(stderr, "admin: the store is unavailable\n");
        return 1;
    }
    if (saves.empty()) {
        std::printf("no saves for this device\n");
        return 0;
    }
    std::printf("%-10s %-19s  %10s  %-16s\n", "save", "saved (UTC)", "bytes", "sha-256");
    for (std::size_t i = 0; i < saves.size(); ++i) {
        const StoredSave& s = saves[i];
        // The digest covers the game data alone, so saves with equal data show the same value. The
        // table prints its first 16 hex digits, which stand for 8 bytes.
        const std::string digest = orin::crypto::ToHex(orin::crypto::Sha256Digest(orin::crypto::AsBytes(s.gameData)));
        // The mark on the first row relies on List putting the save that loads return at the
        // front. The casts make the ids match %lld whatever type std::int64_t is on the platform.
        std::printf("%-10lld %-19s  %10zu  %-16s%s\n", static_cast<long long>(s.id), UtcTime(s.savedAtUnix).c_str(),
                    s.gameData.size(), digest.substr(0, 16).c_str(), i == 0 ? "  (loads return this one)" : "");
    }
    return 0;
}

}  // namespace vela::server
