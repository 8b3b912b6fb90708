#pragma once
// The default store: one SQLite file in WAL mode with full sync, so a save
// answered as stored survives a crash of the process or the machine.
// Writes go through one connection in turn (SQLite writes one at a time
// anyway; taking turns here avoids its sleeping busy handler); loads read
// through a pool of their own connections alongside. Another process (the
// admin command) may use the file at the same time.

#include <sqlite3.h>

#include <mutex>
#include <vector>

#include "server/save_store.h"

namespace vela::server {

class SqliteStore final : public SaveStore {
public:
    static std::unique_ptr<SqliteStore> Open(const std::string& folder, int historyDepth, std::string& error);
    ~SqliteStore() override;

    StoreStatus Save(std::string_view serviceId, std::string_view deviceId, std::string_view gameData) override;
    StoreStatus Load(std::string_view serviceId, std::string_view deviceId, std::string& gameData) override;
    StoreStatus List(std::string_view serviceId, std::string_view deviceId, std::vector<StoredSave>& saves) override;
    StoreStatus Restore(std::string_view serviceId, std::string_view deviceId, std::int64_t saveId,
                        std::int64_t& newId) override;
    bool Healthy() override;
    std::string_view Name() const override { return "sqlite"; }

private:
    SqliteStore(std::string path, int historyDepth) : m_path(std::move(path)), m_historyDepth(historyDepth) {}

    sqlite3* OpenConnection(std::string& error) const;
    sqlite3* TakeReader();
    void GiveBackReader(sqlite3* db);
    // Runs `work` inside BEGIN IMMEDIATE ... COMMIT on the writer; `work`
    // answers Ok to commit, anything else to roll back.
    template <typename Work>
    StoreStatus WriteTransaction(const char* what, Work&& work);
    bool Prune(std::string_view serviceId, std::string_view deviceId);

    std::string m_path;
    int m_historyDepth;
    std::mutex m_writeMutex;
    sqlite3* m_writer = nullptr;
    std::mutex m_readersMutex;
    std::vector<sqlite3*> m_readers;
};

}  // namespace vela::server
