/*
 * Runs a server binary as a child process out of a scratch folder. ServerFolder makes the folder,
 * certificate and secrets, and WriteConfig turns them into a configuration file whose path a
 * caller can pass in the arguments to ServerProcess::Start. Start forks, then polls for a ready
 * file holding the port. After that m_pid carries the state: it is positive while the child has
 * not been reaped and -1 afterwards, which Running, Stop, Kill and the destructor rely on.
 */
#include "server/testing/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vela::server::testing {

namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::unique_ptr<ServerFolder> ServerFolder::Make(std::string& error) {
    std::unique_ptr<ServerFolder> f(new ServerFolder());
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable string and
    // afterwards holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "vela-server-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a scratch folder";
        return nullptr;
    }
    // Set before the steps that can still fail, so that the destructor removes the folder if one
    // of them does.
    f->m_path = pattern;
    if (auto e = MakeDevCertificate(f->m_path + "/certs", {"127.0.0.1", "localhost"}, f->m_certs)) {
        error = *e;
        return nullptr;
    }
    auto secrets = MakeServiceSecrets();
    if (!secrets) {
        error = "cannot make secrets";
        return nullptr;
    }
    f->m_secrets = *secrets;
    return f;
}

ServerFolder::~ServerFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

std::string ServerFolder::WriteConfig(const nlohmann::json& extra, const std::string& name) const {
    nlohmann::json config = {
        {"port", 0},
        {"tlsCertFile", m_certs.certFile},
        {"tlsKeyFile", m_certs.keyFile},
        {"services",
         {{{"gameServiceId", m_secrets.gameServiceId}, {"keyText", m_secrets.keyText}, {"password", m_secrets.password}}}},
    };
    // update replaces whole top-level values: a "services" key in `extra` takes the place of the
    // list above and is not merged into it.
    config.update(extra);
    const std::string path = m_path + "/" + name;
    {
        // The inner block closes the stream, so the text is written out before the path is
        // returned.
        std::ofstream out(path, std::ios::trunc);
        out << config.dump(2) << '\n';
    }
    // The file holds the service password and key text, so access is cut to its owner.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return path;
}

std::unique_ptr<ServerProcess> ServerProcess::Start(const std::string& binary, const std::vector<std::string>& args,
                                                    const std::string& folder, std::string& error,
                                                    const std::vector<std::string>& environment) {
    // Numbers the servers of this process so that several can share a folder: the third one
    // started gets ready-2 and server-2.log.
    static std::atomic<int> serial{0};
    const int n = serial++;
    std::unique_ptr<ServerProcess> p(new ServerProcess());
    const std::string ready = folder + "/ready-" + std::to_string(n);
    p->m_logFile = folder + "/server-" + std::to_string(n) + ".log";
    // A ready file left by an earlier run would otherwise be taken for this server's and give a
    // wrong port.
    std::filesystem::remove(ready);

    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--ready-file");
    argv.push_back(ready);

    // Everything the child needs is made before the fork: the test may run
    // threads, and the child may only call what is safe after a fork.
    std::vector<char*> cargs;
    for (const std::string& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
    cargs.push_back(nullptr);
    std::vector<char*> cenv;  // ours first: the first of a repeated name wins
    for (const std::string& e : environment) cenv.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) cenv.push_back(*e);
    cenv.push_back(nullptr);
    // O_CLOEXEC closes this descriptor at exec, while the copies dup2 makes as 1 and 2 stay open
    // for the server.
    const int log = ::open(p->m_logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) {
        error = "cannot write " + p->m_logFile;
        return nullptr;
    }

    p->m_pid = ::fork();
    if (p->m_pid < 0) {
        ::close(log);
        error = "fork failed";
        return nullptr;
    }
    if (p->m_pid == 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::execve(cargs[0], cargs.data(), cenv.data());
        _exit(127);
    }
    ::close(log);

    // A sanitizer build takes a moment to start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // The file can exist before its number has been written. A failed read or a 0 just leads
        // to another round.
        if (std::filesystem::exists(ready)) {
            std::ifstream in(ready);
            if (in >> p->m_port && p->m_port > 0) return p;
        }
        // Noticing an early exit here saves waiting out the 30 seconds.
        if (!p->Running()) {
            error = "vela-server stopped before listening:\n" + p->Log();
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The log is read first; the return then destroys `p`, whose destructor kills the child.
    error = "vela-server did not start listening:\n" + p->Log();
    return nullptr;
}

ServerProcess::~ServerProcess() {
    if (m_pid > 0) Kill();
}

// Polls without blocking, and reaps the child if it has ended. Clearing m_pid then keeps a later
// Kill from signalling a process that has been given the same number. The exit status is dropped,
// so a Stop after that answers -1.
bool ServerProcess::Running() {
    if (m_pid <= 0) return false;
    int status = 0;
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

int ServerProcess::Stop() {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // Waits without a time limit for the server to finish its shutdown; a signal that interrupts
    // the wait only restarts it.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServerProcess::Kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

std::string ServerProcess::Log() const { return ReadAll(m_logFile); }

std::string ServerBinary() {
    // The environment variable wins over the path set at build time, so another binary can be
    // tested without rebuilding.
    if (const char* path = std::getenv("VELA_SERVER_BINARY")) return path;
#ifdef VELA_SERVER_BINARY_PATH
    return VELA_SERVER_BINARY_PATH;
#else
    return "vela-server";
#endif
}

}  // namespace vela::server::testing
