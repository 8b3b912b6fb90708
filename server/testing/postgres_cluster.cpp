/*
 * Sets up, controls and removes a throwaway PostgreSQL server for tests by running its
 * command-line tools as child processes. Start finds the tools, prepares a data folder and calls
 * StartAgain, which also brings a server back after StopImmediately. WriteState and Attach pass a
 * running cluster between processes through a small text file. m_folder, m_running and m_owned
 * decide what the destructor still has to do, so the methods keep them in step with the server.
 */
#include "server/testing/postgres_cluster.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace vela::server::testing {

namespace {

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

// The child writes to a temporary file that has already been unlinked, so nothing is left on disk.
// Unlike a pipe, the file cannot fill up and block the child, and reading ends at the file's end
// even if a background process still holds it open. -1 stands for a failed setup and also for a
// child ended by a signal.
int RunProgram(const std::vector<std::string>& argv, std::string* output) {
    char pattern[] = "/tmp/vela-run-XXXXXX";
    const int out = ::mkstemp(pattern);
    if (out < 0) return -1;
    ::unlink(pattern);
    // The arguments are made before the fork: the child of a process with
    // other threads may only make async-signal-safe calls until it execs. An
    // allocation there can wait forever for a lock another thread held at
    // the fork (the sanitizers' allocator does, under the outage test's
    // writer threads).
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out);
        return -1;
    }
    if (pid == 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
        // With an empty standard input, a tool that asks a question gets end of file instead of
        // waiting on the terminal.
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        ::execvp(args[0], args.data());
        // _exit skips the parent's exit handlers and stdio buffers, which the forked child has
        // copies of. 127 is what a shell reports for a command not found.
        _exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Parent and child share one file offset, which the child's writes left at the end, so it is
    // set back to the start before reading.
    if (output) {
        output->clear();
        ::lseek(out, 0, SEEK_SET);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(out, buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The address leaves the port at 0, so bind has the kernel pick one and getsockname reads it back.
// Closing the socket frees the port again, so another process can take it before the caller does.
// 0 means failure.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool PostgresCluster::RunServerTool(const std::string& tool, const std::vector<std::string>& args,
                                    std::string* output) {
    std::vector<std::string> argv;
    // The "--" ends runuser's own options, so that flags such as -D reach the tool.
    if (m_asPostgresUser) argv = {"runuser", "-u", "postgres", "--"};
    argv.push_back(m_bindir + "/" + tool);
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, output) == 0;
}

// From mkdtemp on, an early return destroys the half-built cluster, and its destructor removes the
// folder.
std::unique_ptr<PostgresCluster> PostgresCluster::Start(std::string& reason, Sync sync) {
    std::unique_ptr<PostgresCluster> c(new PostgresCluster());
    c->m_sync = sync;
    std::string bindir;
    if (RunProgram({"pg_config", "--bindir"}, &bindir) != 0) {
        reason = "PostgreSQL is not installed (no pg_config; scripts/install-deps installs it)";
        return nullptr;
    }
    c->m_bindir = Trim(bindir);
    // pg_config can be present without the server, so the two tools used here are checked
    // separately.
    if (::access((c->m_bindir + "/initdb").c_str(), X_OK) != 0 || ::access((c->m_bindir + "/pg_ctl").c_str(), X_OK) != 0) {
        reason = "the PostgreSQL server is not installed (no initdb in " + c->m_bindir + ")";
        return nullptr;
    }
    char folder[] = "/tmp/vpg-XXXXXX";
    if (!::mkdtemp(folder)) {
        reason = "cannot make a temporary folder";
        return nullptr;
    }
    c->m_folder = folder;
    // mkdtemp makes the folder accessible to its owner alone, so it is handed to the postgres user
    // before initdb has to write into it.
    if (::geteuid() == 0) {
        const passwd* pg = ::getpwnam("postgres");
        if (!pg || ::chown(folder, pg->pw_uid, pg->pw_gid) != 0) {
            reason = "running as root, and there is no postgres user to run PostgreSQL as";
            return nullptr;
        }
        c->m_asPostgresUser = true;
    }
    std::string log;
    if (!c->RunServerTool("initdb", {"-D", c->m_folder + "/data", "-U", "vela", "--auth=trust", "-E", "UTF8",
                                     "--locale=C.UTF-8", "-N"},
                          &log)) {
        reason = "initdb failed: " + log;
        return nullptr;
    }
    c->m_port = FreeLoopbackPort();
    if (!c->StartAgain()) {
        // The server's log lies inside the cluster's folder, so it is copied into the reason
        // before the return deletes both.
        std::ifstream serverLog(c->m_folder + "/log");
        std::stringstream text;
        text << serverLog.rdbuf();
        reason = "PostgreSQL did not start: " + text.str();
        return nullptr;
    }
    return c;
}

bool PostgresCluster::StartAgain() {
    // pg_ctl takes this whole string as the single value of -o and hands it on to the server.
    // Reusing m_port keeps earlier connection strings valid after a restart, and -w waits for the
    // start to finish.
    const std::string options = "-k " + m_folder + " -p " + std::to_string(m_port) +
                                " -c listen_addresses=127.0.0.1 -c max_connections=300" +
                                (m_sync == Sync::Fast ? " -c fsync=off" : "");
    m_running = RunServerTool("pg_ctl", {"-D", m_folder + "/data", "-l", m_folder + "/log", "-w", "-o", options, "start"});
    return m_running;
}

bool PostgresCluster::StopImmediately() {
    const bool stopped = RunServerTool("pg_ctl", {"-D", m_folder + "/data", "-m", "immediate", "-w", "stop"});
    // After a failed stop m_running stays true, so StopAndRemove will still try a fast stop.
    if (stopped) m_running = false;
    return stopped;
}

PostgresCluster::~PostgresCluster() {
    if (m_owned) StopAndRemove();
}

// The server is stopped before its files go, and the folder is removed even when the stop fails.
// Clearing m_folder makes a second call, such as the destructor's, do nothing.
bool PostgresCluster::StopAndRemove() {
    if (m_folder.empty()) return true;
    bool ok = true;
    if (m_running) ok = RunServerTool("pg_ctl", {"-D", m_folder + "/data", "-m", "fast", "-w", "stop"});
    m_running = false;
    std::error_code ec;
    // The error_code form reports failure without throwing, which matters because the destructor
    // comes through here.
    std::filesystem::remove_all(m_folder, ec);
    m_folder.clear();
    return ok && !ec;
}

std::string PostgresCluster::ConnectionString() const {
    return "host=127.0.0.1 port=" + std::to_string(m_port) + " user=vela dbname=postgres";
}

// Writes four lines that Attach reads in the same order: tool folder, cluster folder, port, and 1
// or 0 for running the tools as postgres. Change both methods together.
bool PostgresCluster::WriteState(const std::string& stateFile) const {
    std::ofstream out(stateFile, std::ios::trunc);
    out << m_bindir << '\n' << m_folder << '\n' << m_port << '\n' << (m_asPostgresUser ? 1 : 0) << '\n';
    return static_cast<bool>(out);
}

std::unique_ptr<PostgresCluster> PostgresCluster::Attach(const std::string& stateFile, std::string& reason) {
    std::ifstream in(stateFile);
    std::string first;
    if (!std::getline(in, first)) {
        reason = "no PostgreSQL state in " + stateFile;
        return nullptr;
    }
    // The fixture leaves this prefix where PostgreSQL cannot run. It is six characters long, so
    // "skip: no initdb" gives the reason "no initdb".
    if (first.rfind("skip: ", 0) == 0) {
        reason = first.substr(6);
        return nullptr;
    }
    std::unique_ptr<PostgresCluster> c(new PostgresCluster());
    c->m_bindir = first;
    int asPostgres = 0;
    if (!(in >> c->m_folder >> c->m_port >> asPostgres)) {
        reason = "a damaged PostgreSQL state in " + stateFile;
        return nullptr;
    }
    c->m_asPostgresUser = asPostgres != 0;
    // The server is taken to be running without a check. With m_owned false the destructor leaves
    // it alone, and ending it takes a call to StopAndRemove.
    c->m_running = true;
    c->m_owned = false;
    return c;
}

PostgresCluster* SharedCluster(std::string& reason) {
    // Both statics are set once, so a failure is remembered too and later calls return the same
    // reason without another attempt. The cluster stays owned here; one started by this process is
    // stopped when statics are destroyed at exit.
    static std::string why;
    static std::unique_ptr<PostgresCluster> cluster = [] {
        const char* state = std::getenv("VELA_TEST_POSTGRES_STATE");
        if (state && *state && std::filesystem::exists(state)) return PostgresCluster::Attach(state, why);
        return PostgresCluster::Start(why);
    }();
    reason = why;
    return cluster.get();
}

}  // namespace vela::server::testing
