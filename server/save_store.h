#pragma once
// Where the game data lives: one row per save, keyed by game service and
// device id. A save adds a row and keeps only the device's newest
// `historyDepth` rows, in the same transaction, so a bad upload never
// destroys the copy before it and an operator can take it back (Restore
// copies an old row to the top). A load reads the newest row.
//
// Two stores implement it: SQLite in a folder (one process) and
// PostgreSQL (any number of server processes on any number of machines).
// Both are shared by every worker thread; each call is one transaction and
// either happens whole or reports Unavailable. Nothing is kept between
// calls but connections.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vela::server {

enum class StoreStatus {
    Ok,
    Empty,        // nothing stored for the device (or no such save)
    Unavailable,  // the database failed; nothing was changed
};

struct StoredSave {
    std::int64_t id = 0;
    std::int64_t savedAtUnix = 0;  // seconds
    std::string gameData;
};

inline constexpr int kDefaultHistoryDepth = 5;

class SaveStore {
public:
    virtual ~SaveStore() = default;

    virtual StoreStatus Save(std::string_view serviceId, std::string_view deviceId, std::string_view gameData) = 0;
    virtual StoreStatus Load(std::string_view serviceId, std::string_view deviceId, std::string& gameData) = 0;
    // The device's rows, newest first.
    virtual StoreStatus List(std::string_view serviceId, std::string_view deviceId,
                             std::vector<StoredSave>& saves) = 0;
    // Copies the device's row `saveId` to a new newest row (keeping the
    // rest); Empty when the device has no such row.
    virtual StoreStatus Restore(std::string_view serviceId, std::string_view deviceId, std::int64_t saveId,
                                std::int64_t& newId) = 0;
    // True when the database answers now.
    virtual bool Healthy() = 0;
    virtual std::string_view Name() const = 0;
};

// The store in `folder` (created when missing), file "vela-server.sqlite3".
std::unique_ptr<SaveStore> OpenSqliteStore(const std::string& folder, int historyDepth, std::string& error);

// The store at a libpq connection string, with up to `connections` open at
// once. Creates its table on first use.
std::unique_ptr<SaveStore> OpenPostgresStore(const std::string& connectionString, int historyDepth,
                                             int connections, std::string& error);

std::int64_t UnixNow();

}  // namespace vela::server
