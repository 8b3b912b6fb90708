#pragma once
// The shared store: PostgreSQL through libpq, for any number of server
// processes behind a load balancer. A save is one statement (insert and
// prune together), so it is atomic without a transaction of its own.
//
// Connections are pooled, up to a limit, and come back from an outage by
// themselves: when one connection finds the database gone, every pooled
// connection is checked before its next use and reconnected if needed;
// while the database stays away, requests fail at once for a second at a
// time instead of each waiting for a connect timeout.

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "server/save_store.h"

namespace vela::server {

class PostgresStore final : public SaveStore {
public:
    static std::unique_ptr<PostgresStore> Open(const std::string& connectionString, int historyDepth,
                                               int connections, std::string& error);
    ~PostgresStore() override;

    StoreStatus Save(std::string_view serviceId, std::string_view deviceId, std::string_view gameData) override;
    StoreStatus Load(std::string_view serviceId, std::string_view deviceId, std::string& gameData) override;
    StoreStatus List(std::string_view serviceId, std::string_view deviceId, std::vector<StoredSave>& saves) override;
    StoreStatus Restore(std::string_view serviceId, std::string_view deviceId, std::int64_t saveId,
                        std::int64_t& newId) override;
    bool Healthy() override;
    std::string_view Name() const override { return "postgresql"; }

private:
    struct Connection {
        PGconn* pg = nullptr;
        std::uint64_t checkedAt = 0;  // the outage count when it was last known good
    };
    class Lease;

    PostgresStore(std::string connectionString, int historyDepth, int connections)
        : m_connectionString(std::move(connectionString)), m_historyDepth(historyDepth), m_maxConnections(connections) {}

    PGconn* Connect(std::string& error) const;
    static bool Prepare(PGconn* pg, std::string& error);
    // A usable connection, or null (the database is away).
    Connection* Acquire();
    void Release(Connection* c);
    // Notes a failed call: a lost connection starts an outage.
    void Failed(Connection* c, const char* what, PGresult* result);

    std::string m_connectionString;
    int m_historyDepth;
    int m_maxConnections;

    std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<Connection*> m_idle;
    int m_open = 0;
    std::uint64_t m_outages = 0;
    std::chrono::steady_clock::time_point m_retryAfter{};
};

}  // namespace vela::server
