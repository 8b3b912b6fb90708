/*
 * Keeps saves in one PostgreSQL table, reached through a pool of connections that carry prepared
 * statements. An operation takes a Lease, which gets a connection from Acquire and returns it
 * through Release, then runs its statement, or a transaction for a restore. Failed raises an
 * outage counter when a connection is lost; Acquire compares it with the count stored in a
 * connection to decide whether to test that one again. The newest save is the row with the highest
 * id, whatever its time, and each write prunes rows beyond the history depth.
 */
#include "server/postgres_store.h"

#include <array>
#include <memory>

#include "server/server_log.h"

namespace vela::server {

namespace {

constexpr Oid kText = 25;
constexpr Oid kInt8 = 20;
// For this long after a failed connect Acquire refuses at once, so callers do not each sit through
// the connect timeout.
constexpr auto kRetryPause = std::chrono::seconds(1);

// PQexec sends this as one string and reports the last result or the first error. If a statement
// fails, the unlock is not reached; Open then closes the connection, and the lock goes with its
// session.
constexpr const char* kSchema =
    "SELECT pg_advisory_lock(7305871);"  // servers starting together create the table once
    "CREATE TABLE IF NOT EXISTS saves ("
    " id BIGSERIAL PRIMARY KEY,"
    " service TEXT NOT NULL,"
    " device TEXT NOT NULL,"
    " saved_at BIGINT NOT NULL,"
    " game_data TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS saves_by_device ON saves (service, device, id);"
    "SELECT pg_advisory_unlock(7305871);";

// The insert and the prune in one statement. The prune reads the snapshot
// taken before the insert, so it keeps depth - 1 older rows; a save running
// at the same moment for the same device can only leave one row too many,
// which the next save removes, never one too few.
constexpr const char* kSaveSql =
    "WITH added AS (INSERT INTO saves (service, device, saved_at, game_data) VALUES ($1, $2, $3, $4) RETURNING id) "
    "DELETE FROM saves WHERE service = $1 AND device = $2 AND id <= ("
    "SELECT id FROM saves WHERE service = $1 AND device = $2 ORDER BY id DESC OFFSET $5 LIMIT 1)";
constexpr const char* kLoadSql =
    "SELECT game_data FROM saves WHERE service = $1 AND device = $2 ORDER BY id DESC LIMIT 1";
constexpr const char* kListSql =
    "SELECT id, saved_at, game_data FROM saves WHERE service = $1 AND device = $2 ORDER BY id DESC";
// Copies the old row under a new id instead of changing it. Matching service and device as well
// keeps one device from restoring another's save.
constexpr const char* kRestoreSql =
    "INSERT INTO saves (service, device, saved_at, game_data) SELECT service, device, $4, game_data FROM saves "
    "WHERE id = $3 AND service = $1 AND device = $2 RETURNING id";
constexpr const char* kPruneSql =
    "DELETE FROM saves WHERE service = $1 AND device = $2 AND id <= ("
    "SELECT id FROM saves WHERE service = $1 AND device = $2 ORDER BY id DESC OFFSET $3 LIMIT 1)";

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string OneLine(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return Printable(text, 300);
}

// Parameters as libpq takes them; texts are not copied.
template <std::size_t N>
struct Params {
    // values points into these strings, so a Params must be filled and run in place; a copy would
    // still point at the original's digits.
    std::array<std::string, N> numbers;  // owns the digits of integer parameters
    std::array<const char*, N> values{};
    std::array<int, N> lengths{};
    std::array<int, N> formats{};

    // Keeps only the pointer, so the text must outlive Exec. A format of 0 means text, for which
    // libpq reads up to the null byte and ignores the length, so the view must be null-terminated.
    void Text(std::size_t i, std::string_view text) {
        values[i] = text.data();
        lengths[i] = static_cast<int>(text.size());
    }
    void Int(std::size_t i, std::int64_t value) {
        numbers[i] = std::to_string(value);
        Text(i, numbers[i]);
    }
    Result Exec(PGconn* pg, const char* statement) const {
        return Result(PQexecPrepared(pg, statement, static_cast<int>(N), values.data(), lengths.data(),
                                     formats.data(), 0));
    }
};

}  // namespace

std::unique_ptr<SaveStore> OpenPostgresStore(const std::string& connectionString, int historyDepth, int connections,
                                             std::string& error) {
    return PostgresStore::Open(connectionString, historyDepth, connections, error);
}

// A connection taken from the pool for one call and given back after it.
class PostgresStore::Lease {
public:
    // get() is null when Acquire gives up; callers must check it, and nothing is released then.
    explicit Lease(PostgresStore& store) : m_store(store), m_connection(store.Acquire()) {}
    ~Lease() {
        if (m_connection) m_store.Release(m_connection);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* get() const { return m_connection; }

private:
    PostgresStore& m_store;
    Connection* m_connection;
};

// Opens one connection right away, so that a wrong address or a failing schema stops the start;
// Acquire opens the others on demand.
std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& connectionString, int historyDepth,
                                                   int connections, std::string& error) {
    std::unique_ptr<PostgresStore> store(new PostgresStore(connectionString, historyDepth, std::max(1, connections)));
    PGconn* pg = store->Connect(error);
    if (!pg) return nullptr;
    Result schema(PQexec(pg, kSchema));
    if (PQresultStatus(schema.get()) != PGRES_TUPLES_OK && PQresultStatus(schema.get()) != PGRES_COMMAND_OK) {
        error = "cannot create the table: " + OneLine(PQerrorMessage(pg));
        PQfinish(pg);
        return nullptr;
    }
    if (!Prepare(pg, error)) {
        PQfinish(pg);
        return nullptr;
    }
    store->m_idle.push_back(new Connection{pg, 0});
    store->m_open = 1;
    return store;
}

// Closes only idle connections, so each Lease must have ended before the store goes.
PostgresStore::~PostgresStore() {
    for (Connection* c : m_idle) {
        PQfinish(c->pg);
        delete c;
    }
}

PGconn* PostgresStore::Connect(std::string& error) const {
    // Our defaults come first, so the connection string overrides them
    // (libpq keeps the last value of a repeated keyword).
    const char* keywords[] = {"connect_timeout", "application_name", "options", "dbname", nullptr};
    // client_min_messages: the database's notices ("already exists,
    // skipping") are no news for the log.
    const char* values[] = {"5", "vela-server", "-c statement_timeout=15000 -c client_min_messages=warning",
                            m_connectionString.c_str(), nullptr};
    // The 1 lets libpq expand dbname as a whole connection string. An options entry in it replaces
    // ours entirely, the 15-second statement timeout included.
    PGconn* pg = PQconnectdbParams(keywords, values, 1);
    if (!pg || PQstatus(pg) != CONNECTION_OK) {
        error = "cannot connect to PostgreSQL: " + OneLine(pg ? PQerrorMessage(pg) : "out of memory");
        PQfinish(pg);
        return nullptr;
    }
    return pg;
}

bool PostgresStore::Prepare(PGconn* pg, std::string& error) {
    struct Prepared {
        const char* name;
        const char* sql;
        std::array<Oid, 5> types;
        int count;
    };
    // Types follow $1, $2 and so on, and each count must equal the N of the Params that runs the
    // statement. Prepared statements belong to a session, so each new connection goes through
    // here.
    const Prepared statements[] = {
        {"save", kSaveSql, {kText, kText, kInt8, kText, kInt8}, 5},
        {"load", kLoadSql, {kText, kText}, 2},
        {"list", kListSql, {kText, kText}, 2},
        {"restore", kRestoreSql, {kText, kText, kInt8, kInt8}, 4},
        {"prune", kPruneSql, {kText, kText, kInt8}, 3},
    };
    for (const Prepared& s : statements) {
        Result r(PQprepare(pg, s.name, s.sql, s.count, s.types.data()));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            error = std::string("cannot prepare ") + s.name + ": " + OneLine(PQerrorMessage(pg));
            return false;
        }
    }
    return true;
}

// Takes the most recently released connection or claims a slot for a new one, then tests or
// connects outside the lock, so a slow connect does not hold up the others. Null means that
// connecting failed, now or within the retry pause.
PostgresStore::Connection* PostgresStore::Acquire() {
    Connection* c = nullptr;
    std::uint64_t outages = 0;
    {
        std::unique_lock lock(m_mutex);
        if (std::chrono::steady_clock::now() < m_retryAfter) return nullptr;
        m_released.wait(lock, [&] { return !m_idle.empty() || m_open < m_maxConnections; });
        if (!m_idle.empty()) {
            c = m_idle.back();
            m_idle.pop_back();
        } else {
            c = new Connection{};
            ++m_open;
        }
        // Read before the ping: an outage noted meanwhile makes the counts differ again at the
        // next Acquire. With checkedAt 2 and m_outages 3 the connection is pinged once and then
        // marked 3.
        outages = m_outages;
    }
    // Checked after an outage: a connection from before it usually looks
    // fine until its first statement fails.
    bool usable = c->pg && PQstatus(c->pg) == CONNECTION_OK;
    if (usable && c->checkedAt != outages) {
        Result ping(PQexec(c->pg, ""));
        usable = PQresultStatus(ping.get()) == PGRES_EMPTY_QUERY;
    }
    if (!usable) {
        if (c->pg) PQfinish(c->pg);
        std::string error;
        c->pg = Connect(error);
        if (c->pg && !Prepare(c->pg, error)) {
            PQfinish(c->pg);
            c->pg = nullptr;
        }
        if (!c->pg) {
            LogError("postgresql: " + error);
            std::lock_guard lock(m_mutex);
            m_retryAfter = std::chrono::steady_clock::now() + kRetryPause;
            // Gives the slot back; the notify below then wakes a waiter, who could otherwise sleep
            // on although a connection may be opened again.
            --m_open;
            delete c;
            m_released.notify_one();
            return nullptr;
        }
    }
    c->checkedAt = outages;
    return c;
}

// Broken connections come back too; Acquire replaces them on their next use.
void PostgresStore::Release(Connection* c) {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(c);
    m_released.notify_one();
}

// The result's message is preferred; without one, as when sending failed, the connection holds it.
// Only a lost connection counts as an outage, not a rejected statement.
void PostgresStore::Failed(Connection* c, const char* what, PGresult* result) {
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    if (!message || !*message) message = PQerrorMessage(c->pg);
    LogError(std::string("postgresql: ") + what + ": " + OneLine(message));
    if (PQstatus(c->pg) == CONNECTION_BAD) {
        std::lock_guard lock(m_mutex);
        ++m_outages;
    }
}

StoreStatus PostgresStore::Save(std::string_view serviceId, std::string_view deviceId, std::string_view gameData) {
    Lease lease(*this);
    Connection* c = lease.get();
    if (!c) return StoreStatus::Unavailable;
    Params<5> p;
    p.Text(0, serviceId);
    p.Text(1, deviceId);
    p.Int(2, UnixNow());
    p.Text(3, gameData);
    // With a depth of 5 the offset is 4: of older ids 1 to 5 the prune picks 1 and deletes it,
    // leaving 2 to 5 plus the new row. With four older rows the subquery finds none and nothing is
    // deleted.
    p.Int(4, m_historyDepth - 1);
    Result r = p.Exec(c->pg, "save");
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        // Not tried again: the insert may have been committed before the
        // connection broke, and the client retries a failed save anyway.
        Failed(c, "save", r.get());
        return StoreStatus::Unavailable;
    }
    return StoreStatus::Ok;
}

StoreStatus PostgresStore::Load(std::string_view serviceId, std::string_view deviceId, std::string& gameData) {
    // A load changes nothing, so it is tried once more on a fresh
    // connection when the first one turns out to be lost.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Leased inside the loop, so the lost connection is back in the pool before the second
        // try, whose Acquire then reconnects or pings.
        Lease lease(*this);
        Connection* c = lease.get();
        if (!c) return StoreStatus::Unavailable;
        Params<2> p;
        p.Text(0, serviceId);
        p.Text(1, deviceId);
        Result r = p.Exec(c->pg, "load");
        if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
            if (PQntuples(r.get()) == 0) return StoreStatus::Empty;
            gameData.assign(PQgetvalue(r.get(), 0, 0), static_cast<std::size_t>(PQgetlength(r.get(), 0, 0)));
            return StoreStatus::Ok;
        }
        Failed(c, "load", r.get());
        if (PQstatus(c->pg) != CONNECTION_BAD) break;
    }
    return StoreStatus::Unavailable;
}

StoreStatus PostgresStore::List(std::string_view serviceId, std::string_view deviceId,
                                std::vector<StoredSave>& saves) {
    saves.clear();
    Lease lease(*this);
    Connection* c = lease.get();
    if (!c) return StoreStatus::Unavailable;
    Params<2> p;
    p.Text(0, serviceId);
    p.Text(1, deviceId);
    Result r = p.Exec(c->pg, "list");
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        Failed(c, "list", r.get());
        return StoreStatus::Unavailable;
    }
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        saves.push_back({std::stoll(PQgetvalue(r.get(), row, 0)), std::stoll(PQgetvalue(r.get(), row, 1)),
                         std::string(PQgetvalue(r.get(), row, 2),
                                     static_cast<std::size_t>(PQgetlength(r.get(), row, 2)))});
    }
    return saves.empty() ? StoreStatus::Empty : StoreStatus::Ok;
}

// Copy and prune share a transaction, so a failed prune undoes the copy. newId is set before the
// commit and counts only when Ok is returned.
StoreStatus PostgresStore::Restore(std::string_view serviceId, std::string_view deviceId, std::int64_t saveId,
                                   std::int64_t& newId) {
    Lease lease(*this);
    Connection* c = lease.get();
    if (!c) return StoreStatus::Unavailable;
    Result begin(PQexec(c->pg, "BEGIN"));
    if (PQresultStatus(begin.get()) != PGRES_COMMAND_OK) {
        Failed(c, "restore", begin.get());
        return StoreStatus::Unavailable;
    }
    Params<4> copy;
    copy.Text(0, serviceId);
    copy.Text(1, deviceId);
    copy.Int(2, saveId);
    copy.Int(3, UnixNow());
    Result copied = copy.Exec(c->pg, "restore");
    StoreStatus status = StoreStatus::Unavailable;
    if (PQresultStatus(copied.get()) != PGRES_TUPLES_OK) {
        Failed(c, "restore", copied.get());
    } else if (PQntuples(copied.get()) == 0) {
        status = StoreStatus::Empty;
    } else {
        newId = std::stoll(PQgetvalue(copied.get(), 0, 0));
        Params<3> prune;
        prune.Text(0, serviceId);
        prune.Text(1, deviceId);
        // The copy is already visible to this statement, so the offset is the full depth: with 5,
        // six rows lose the oldest.
        prune.Int(2, m_historyDepth);
        Result pruned = prune.Exec(c->pg, "prune");
        if (PQresultStatus(pruned.get()) == PGRES_COMMAND_OK) {
            Result commit(PQexec(c->pg, "COMMIT"));
            if (PQresultStatus(commit.get()) == PGRES_COMMAND_OK) return StoreStatus::Ok;
            Failed(c, "restore", commit.get());
        } else {
            Failed(c, "restore", pruned.get());
        }
    }
    // Ends the transaction on the paths that began one without committing it, as a connection must
    // not return to the pool with it open.
    Result rollback(PQexec(c->pg, "ROLLBACK"));
    return status;
}

bool PostgresStore::Healthy() {
    Lease lease(*this);
    Connection* c = lease.get();
    if (!c) return false;
    // A real statement, since Acquire pings only after a known outage and PQstatus alone does not
    // notice a server that has gone.
    Result r(PQexec(c->pg, "SELECT 1"));
    if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) return true;
    Failed(c, "health", r.get());
    return false;
}

}  // namespace vela::server
