/*
 * Keeps saves in one SQLite file, with a single connection for writing and a pool of others for
 * reading. Save and Restore run through WriteTransaction, which holds the write mutex from BEGIN
 * to COMMIT or ROLLBACK and turns a failure into Unavailable. Load, List and Healthy each borrow a
 * reader and give it back, so they do not wait for that mutex. Open prepares the file and the
 * writer before the store is handed out; readers are opened on demand and stay open until the
 * destructor.
 */
#include "server/sqlite_store.h"

#include <sys/stat.h>

#include <filesystem>

#include "server/server_log.h"

namespace vela::server {

namespace {

// The index serves the queries below: service and device pick the rows, and id, its last column,
// gives them in order without a sort.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS saves ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"  // never reused, so an id an operator saw stays valid
    " service TEXT NOT NULL,"
    " device TEXT NOT NULL,"
    " saved_at INTEGER NOT NULL,"
    " game_data TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS saves_by_device ON saves(service, device, id);";

// A prepared statement that is finalised on every path.
class Statement {
public:
    // A failed prepare is not reported here; Step then returns SQLITE_ERROR, so callers have one
    // result to check.
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    // Indexes count from 1. SQLITE_STATIC means SQLite does not copy the text, so it must stay
    // alive until the last Step. One failed bind makes Step refuse to run.
    Statement& Text(int index, std::string_view text) {
        if (m_stmt)
            m_bound = m_bound && sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_STATIC,
                                                     SQLITE_UTF8) == SQLITE_OK;
        return *this;
    }
    Statement& Int(int index, std::int64_t value) {
        if (m_stmt) m_bound = m_bound && sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return (m_stmt && m_bound) ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    std::int64_t ColumnInt(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string ColumnText(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // The byte count keeps zero bytes inside the text; an SQL NULL gives an empty string.
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
    }
    const char* Error() const { return sqlite3_errmsg(m_db); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_bound = true;
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

std::unique_ptr<SaveStore> OpenSqliteStore(const std::string& folder, int historyDepth, std::string& error) {
    return SqliteStore::Open(folder, historyDepth, error);
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& folder, int historyDepth, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the data folder " + folder + ": " + ec.message();
        return nullptr;
    }
    // Saves are the players' progress: the folder is the server's alone.
    ::chmod(folder.c_str(), 0700);
    std::unique_ptr<SqliteStore> store(
        new SqliteStore((std::filesystem::path(folder) / "vela-server.sqlite3").string(), historyDepth));
    store->m_writer = store->OpenConnection(error);
    if (!store->m_writer) return nullptr;
    // WAL lets readers go on while a save is being written. The mode is stored in the database
    // file, so readers opened later need not set it.
    if (!Exec(store->m_writer, "PRAGMA journal_mode=WAL") || !Exec(store->m_writer, kSchema)) {
        error = std::string("cannot set up the database: ") + sqlite3_errmsg(store->m_writer);
        return nullptr;
    }
    return store;
}

SqliteStore::~SqliteStore() {
    for (sqlite3* db : m_readers) sqlite3_close_v2(db);
    sqlite3_close_v2(m_writer);
}

sqlite3* SqliteStore::OpenConnection(std::string& error) const {
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own locking per connection, so two threads must never use one at the
    // same time: the write mutex guards the writer, and a borrowed reader is out of the list.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(m_path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open " + m_path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return nullptr;
    }
    // FULL: the WAL is synced at every commit, so an answered save outlives
    // a power cut too, not only a crash of this process.
    if (!Exec(db, "PRAGMA synchronous=FULL") || sqlite3_busy_timeout(db, 5000) != SQLITE_OK) {
        error = "cannot set up " + m_path + ": " + sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// Takes an idle reader or opens a new one outside the lock, so a slow open does not hold up
// others. The pool grows to the largest number of readers used at once.
sqlite3* SqliteStore::TakeReader() {
    {
        std::lock_guard lock(m_readersMutex);
        if (!m_readers.empty()) {
            sqlite3* db = m_readers.back();
            m_readers.pop_back();
            return db;
        }
    }
    std::string error;
    sqlite3* db = OpenConnection(error);
    if (!db) LogError("sqlite: " + error);
    return db;
}

void SqliteStore::GiveBackReader(sqlite3* db) {
    std::lock_guard lock(m_readersMutex);
    m_readers.push_back(db);
}

// Runs work inside one transaction: Ok commits, Empty and failure roll back, and so does a failed
// COMMIT. Work must not start another write, since the mutex is already held.
template <typename Work>
StoreStatus SqliteStore::WriteTransaction(const char* what, Work&& work) {
    std::lock_guard lock(m_writeMutex);
    // IMMEDIATE takes the write lock up front, so waiting for another process happens here, under
    // the busy timeout, and not halfway through work.
    if (!Exec(m_writer, "BEGIN IMMEDIATE")) {
        LogError(std::string("sqlite: ") + what + ": " + sqlite3_errmsg(m_writer));
        return StoreStatus::Unavailable;
    }
    const StoreStatus status = work();
    if (status == StoreStatus::Ok && Exec(m_writer, "COMMIT")) return StoreStatus::Ok;
    if (status != StoreStatus::Empty) LogError(std::string("sqlite: ") + what + ": " + sqlite3_errmsg(m_writer));
    Exec(m_writer, "ROLLBACK");
    return status == StoreStatus::Empty ? StoreStatus::Empty : StoreStatus::Unavailable;
}

// Must run inside the write transaction. With a depth of 5 and ids 3, 5, 8, 9, 12 and 15, skipping
// five from the newest leaves 3, and rows up to 3 go. With five rows or fewer the inner query
// gives NULL, the comparison is never true and nothing is deleted.
bool SqliteStore::Prune(std::string_view serviceId, std::string_view deviceId) {
    Statement prune(m_writer,
                    "DELETE FROM saves WHERE service = ?1 AND device = ?2 AND id <= ("
                    "SELECT id FROM saves WHERE service = ?1 AND device = ?2 ORDER BY id DESC LIMIT 1 OFFSET ?3)");
    prune.Text(1, serviceId).Text(2, deviceId).Int(3, m_historyDepth);
    return prune.Step() == SQLITE_DONE;
}

StoreStatus SqliteStore::Save(std::string_view serviceId, std::string_view deviceId, std::string_view gameData) {
    return WriteTransaction("save", [&] {
        Statement insert(m_writer, "INSERT INTO saves (service, device, saved_at, game_data) VALUES (?1, ?2, ?3, ?4)");
        insert.Text(1, serviceId).Text(2, deviceId).Int(3, UnixNow()).Text(4, gameData);
        if (insert.Step() != SQLITE_DONE || !Prune(serviceId, deviceId)) return StoreStatus::Unavailable;
        return StoreStatus::Ok;
    });
}

StoreStatus SqliteStore::Restore(std::string_view serviceId, std::string_view deviceId, std::int64_t saveId,
                                 std::int64_t& newId) {
    return WriteTransaction("restore", [&] {
        Statement copy(m_writer,
                       "INSERT INTO saves (service, device, saved_at, game_data) SELECT service, device, ?4, game_data "
                       "FROM saves WHERE id = ?3 AND service = ?1 AND device = ?2");
        copy.Text(1, serviceId).Text(2, deviceId).Int(3, saveId).Int(4, UnixNow());
        if (copy.Step() != SQLITE_DONE) return StoreStatus::Unavailable;
        // Read before Prune, whose DELETE would replace the count. Zero means the SELECT found no
        // such row for this device.
        if (sqlite3_changes(m_writer) == 0) return StoreStatus::Empty;
        // Set before pruning and commit, so it has a meaning only when the result is Ok. The copy
        // counts toward the depth: at 5, with rows 1 to 5, restoring 1 adds 6 and prunes 1.
        newId = sqlite3_last_insert_rowid(m_writer);
        return Prune(serviceId, deviceId) ? StoreStatus::Ok : StoreStatus::Unavailable;
    });
}

StoreStatus SqliteStore::Load(std::string_view serviceId, std::string_view deviceId, std::string& gameData) {
    sqlite3* db = TakeReader();
    if (!db) return StoreStatus::Unavailable;
    StoreStatus status = StoreStatus::Unavailable;
    {
        // The inner scope finalises the statement before the reader goes back to the pool, where
        // another thread may take it.
        Statement select(db, "SELECT game_data FROM saves WHERE service = ?1 AND device = ?2 ORDER BY id DESC LIMIT 1");
        select.Text(1, serviceId).Text(2, deviceId);
        const int step = select.Step();
        if (step == SQLITE_ROW) {
            gameData = select.ColumnText(0);
            status = StoreStatus::Ok;
        } else if (step == SQLITE_DONE) {
            status = StoreStatus::Empty;
        } else {
            LogError(std::string("sqlite: load: ") + select.Error());
        }
    }
    GiveBackReader(db);
    return status;
}

// After a database error part way, saves may hold the rows read so far; use it only when the
// result is Ok.
StoreStatus SqliteStore::List(std::string_view serviceId, std::string_view deviceId, std::vector<StoredSave>& saves) {
    sqlite3* db = TakeReader();
    if (!db) return StoreStatus::Unavailable;
    StoreStatus status = StoreStatus::Unavailable;
    saves.clear();
    {
        Statement select(db,
                         "SELECT id, saved_at, game_data FROM saves WHERE service = ?1 AND device = ?2 ORDER BY id DESC");
        select.Text(1, serviceId).Text(2, deviceId);
        int step = 0;
        while ((step = select.Step()) == SQLITE_ROW)
            saves.push_back({select.ColumnInt(0), select.ColumnInt(1), select.ColumnText(2)});
        if (step == SQLITE_DONE) status = saves.empty() ? StoreStatus::Empty : StoreStatus::Ok;
        else LogError(std::string("sqlite: list: ") + select.Error());
    }
    GiveBackReader(db);
    return status;
}

bool SqliteStore::Healthy() {
    sqlite3* db = TakeReader();
    if (!db) return false;
    bool ok = false;
    {
        // Reading the schema table makes SQLite go to the file, which a constant SELECT would not.
        Statement select(db, "SELECT count(*) FROM sqlite_master");
        ok = select.Step() == SQLITE_ROW;
    }
    GiveBackReader(db);
    return ok;
}

}  // namespace vela::server
