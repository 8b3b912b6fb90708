#pragma once
// The real vela-server as a child process, for tests and the load bench:
// a scratch folder with a development certificate, fresh service secrets
// and a configuration file, and the program started on 127.0.0.1 with a
// free port that it reports through its ready file. The child's standard
// error (its log) goes to a file the test can read.

#include <sys/types.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/dev_certificate.h"
#include "server/request_key.h"

namespace vela::server::testing {

// The folder a server runs from, removed with the object.
class ServerFolder {
public:
    static std::unique_ptr<ServerFolder> Make(std::string& error);
    ~ServerFolder();
    ServerFolder(const ServerFolder&) = delete;
    ServerFolder& operator=(const ServerFolder&) = delete;

    const std::string& Path() const { return m_path; }
    const DevCertificateFiles& Certificates() const { return m_certs; }
    const ServiceSecrets& Secrets() const { return m_secrets; }

    // Writes a configuration with the certificate, the secrets and port 0,
    // then every key of `extra` over it; answers the file's path.
    std::string WriteConfig(const nlohmann::json& extra, const std::string& name = "server.json") const;

private:
    ServerFolder() = default;
    std::string m_path;
    DevCertificateFiles m_certs;
    ServiceSecrets m_secrets;
};

class ServerProcess {
public:
    // Starts `binary` with `args` (plus --ready-file) and `environment`
    // entries ("NAME=value") added to this process's, and waits until it
    // listens. Null with the reason (and the log) when it does not.
    static std::unique_ptr<ServerProcess> Start(const std::string& binary, const std::vector<std::string>& args,
                                                const std::string& folder, std::string& error,
                                                const std::vector<std::string>& environment = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    bool Running();

    // SIGTERM and wait: the exit status (-1 when it did not exit normally).
    int Stop();
    // SIGKILL and wait.
    void Kill();
    std::string Log() const;

private:
    ServerProcess() = default;
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_logFile;
};

// The path of the vela-server built with the tests.
std::string ServerBinary();

}  // namespace vela::server::testing
