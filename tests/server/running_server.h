#pragma once
// The real vela-server for one test: a scratch folder with a development
// certificate and fresh secrets, the store of the test's kind (SQLite in
// the folder, or the run's shared PostgreSQL), and clients that talk to it
// over TLS checked against the folder's authority.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/testing/postgres_cluster.h"
#include "server/testing/server_process.h"
#include "server/testing/wire_client.h"
#include "store_kind.h"

namespace vela::server::test {

class RunningServer {
public:
    // Makes the folder and writes its configuration (`extra` over the
    // defaults) without starting anything; empty `error` on success.
    // `connection` is the PostgreSQL to use ("" for SQLite).
    bool Prepare(const std::string& connection, const nlohmann::json& extra, std::string& error) {
        m_folder = testing::ServerFolder::Make(error);
        if (!m_folder) return false;
        nlohmann::json config = {{"content", m_folder->Path() + "/content"}};
        if (connection.empty()) config["data"] = m_folder->Path() + "/store";
        else config["database"] = connection;
        config.update(extra);
        m_configFile = m_folder->WriteConfig(config);
        return true;
    }

    // Starts (or starts again) the server on its configuration.
    bool Start(std::string& error, const std::vector<std::string>& moreArgs = {}) {
        std::vector<std::string> args{"--config", m_configFile};
        args.insert(args.end(), moreArgs.begin(), moreArgs.end());
        m_process = testing::ServerProcess::Start(testing::ServerBinary(), args, m_folder->Path(), error);
        return m_process != nullptr;
    }

    testing::ServerProcess& process() { return *m_process; }
    testing::ServerFolder& folder() { return *m_folder; }
    const std::string& configFile() const { return m_configFile; }
    testing::Account account() const {
        const auto& s = m_folder->Secrets();
        return {s.gameServiceId, s.keyText, s.password};
    }

    std::unique_ptr<testing::WireClient> Client() const {
        return std::make_unique<testing::WireClient>(m_process->Port(), m_folder->Certificates().caFile);
    }

private:
    std::unique_ptr<testing::ServerFolder> m_folder;
    std::unique_ptr<testing::ServerProcess> m_process;
    std::string m_configFile;
};

// The connection string for `kind` ("" for SQLite), or a skip.
#define VELA_STORE_CONNECTION_OR_SKIP(kind, connection)       \
    do {                                                      \
        if ((kind) == ::vela::server::test::StoreKind::Postgres) \
            VELA_POSTGRES_OR_SKIP(connection);                \
    } while (false)

// A test fixture over both stores: m_server runs with the configuration
// `Extra()` gives.
class ServerOnEachStore : public ::testing::TestWithParam<StoreKind> {
protected:
    virtual nlohmann::json Extra() const { return nlohmann::json::object(); }

    void SetUp() override {
        std::string connection;
        VELA_STORE_CONNECTION_OR_SKIP(GetParam(), connection);
        std::string error;
        ASSERT_TRUE(m_server.Prepare(connection, Extra(), error)) << error;
        ASSERT_TRUE(m_server.Start(error)) << error;
        m_client = m_server.Client();
        m_account = m_server.account();
    }

    RunningServer m_server;
    std::unique_ptr<testing::WireClient> m_client;
    testing::Account m_account;
};

}  // namespace vela::server::test
