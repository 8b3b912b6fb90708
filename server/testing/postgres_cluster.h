#pragma once
// A real PostgreSQL for tests and benchmarks: initdb into a short temporary
// folder, pg_ctl start on 127.0.0.1 and a free port, trust authentication
// for the user "vela", and a fast stop and removal at the end. Run as root
// (as CI does), every server command goes through `runuser -u postgres`,
// because initdb refuses root; the binaries come from `pg_config --bindir`
// (they are not on Debian's PATH). The socket folder is short on purpose:
// a long socket path fails.
//
// SharedCluster() is what a test uses: the cluster a CTest fixture started
// for the whole run (its state file is named by VELA_TEST_POSTGRES_STATE),
// or one of its own for the process when run by hand.

#include <memory>
#include <string>
#include <vector>

namespace vela::server::testing {

class PostgresCluster {
public:
    // How a cluster writes. Tests take Fast: no fsync, which loses nothing
    // when only a process dies (the system's cache keeps what was written)
    // and makes every commit cheap. The load bench takes Durable, the way a
    // studio runs it.
    enum class Sync { Fast, Durable };

    // Null, with the reason, when PostgreSQL cannot run here.
    static std::unique_ptr<PostgresCluster> Start(std::string& reason, Sync sync = Sync::Fast);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // "host=127.0.0.1 port=N user=vela dbname=postgres"
    std::string ConnectionString() const;
    int Port() const { return m_port; }
    const std::string& Folder() const { return m_folder; }

    // A crash of the database: no checkpoint, connections cut.
    bool StopImmediately();
    // Starts it again on the same port.
    bool StartAgain();

    // For the CTest fixture: the state file names the folder and port so a
    // later process can attach and, at the end, stop and remove it.
    bool WriteState(const std::string& stateFile) const;
    static std::unique_ptr<PostgresCluster> Attach(const std::string& stateFile, std::string& reason);
    // Leaves the cluster running when the object goes (the fixture's up).
    void Detach() { m_owned = false; }
    // Stops it and removes its folder now, attached or not.
    bool StopAndRemove();

private:
    PostgresCluster() = default;
    bool RunServerTool(const std::string& tool, const std::vector<std::string>& args, std::string* output = nullptr);

    std::string m_bindir;
    std::string m_folder;
    int m_port = 0;
    bool m_asPostgresUser = false;
    bool m_owned = true;
    bool m_running = false;
    Sync m_sync = Sync::Fast;
};

// The run's cluster (see above), or null with the reason to skip.
PostgresCluster* SharedCluster(std::string& reason);

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

// Runs argv[0] with argv (no shell); the exit status, or -1. Output goes to
// `output` when given, else to /dev/null.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

}  // namespace vela::server::testing
