// vela-server: the game-data and content server.
//
//   vela-server --config FILE [--data DIR | --database CONNINFO] [--listen ADDR] [--port N] ...
//   vela-server admin list|restore|tag --device ID [--save N] [--service ID]
//   vela-server dev-cert --out DIR [--name HOST ...]
//   vela-server make-secrets
//
// Serving runs until SIGINT or SIGTERM, then lets the requests under way
// finish and logs what it served.

#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "server/admin.h"
#include "server/config.h"
#include "server/content_folder.h"
#include "server/dev_certificate.h"
#include "server/game_data_service.h"
#include "server/http_front.h"
#include "server/request_key.h"
#include "server/save_store.h"
#include "server/server_log.h"
#include "server/server_stats.h"

namespace {

using namespace vela::server;

// Command-line values: each given one overrides the file and the
// environment.
struct CommandLine {
    std::string configFile;
    std::optional<std::string> data, database, content, listen, tlsCert, tlsKey, readyFile;
    // Optional, so that a value not given can be told from one that is: --port 0 has to replace a
    // configured port, not read as missing.
    std::optional<int> port, workers, history;
    bool plainHttp = false;
    bool noRateLimits = false;
};

// Applies the sources from weakest to strongest, each writing over the one before: what config
// already holds, the file, the environment, then the command line. A port of 8443 in the file and
// --port 9000 give 9000. Returns the message of the first failure, which may leave config half
// filled, or nullopt.
std::optional<std::string> BuildConfig(const CommandLine& cl, ServerConfig& config) {
    std::string file = cl.configFile;
    // VELA_SERVER_CONFIG counts only without --config. Set but empty, it reads like an unset one,
    // and no file is loaded.
    if (file.empty())
        if (const char* env = std::getenv("VELA_SERVER_CONFIG")) file = env;
    if (!file.empty())
        if (auto error = LoadConfigFile(file, config)) return error;
    if (auto error = ApplyEnvironment([](const char* name) { return std::getenv(name); }, config)) return error;
    if (cl.data) config.dataFolder = *cl.data;
    if (cl.database) config.database = *cl.database;
    if (cl.content) config.contentFolder = *cl.content;
    if (cl.listen) config.listen = *cl.listen;
    if (cl.tlsCert) config.tlsCertFile = *cl.tlsCert;
    if (cl.tlsKey) config.tlsKeyFile = *cl.tlsKey;
    if (cl.readyFile) config.readyFile = *cl.readyFile;
    if (cl.port) config.port = *cl.port;
    if (cl.workers) config.workers = *cl.workers;
    if (cl.history) config.historyDepth = *cl.history;
    if (cl.plainHttp) config.plainHttp = true;
    if (cl.noRateLimits) config.rateLimits = false;
    return std::nullopt;
}

// Writes the port under a temporary name and renames it into place, so a process waiting for the
// file does not read it empty or half written. The temporary file sits beside the final one
// because rename cannot cross file systems.
bool WriteReadyFile(const std::string& path, int port) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << '\n';
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Builds the store, service, content folder and front in that order, since the front's handlers
// keep references to the others; declared last, it is also destroyed first. Returns the exit code:
// 2 when the configuration, service or front is refused, 1 when the store, port, ready file or
// listening fails, otherwise 0.
int Serve(const ServerConfig& config) {
    if (auto error = CheckServeConfig(config)) {
        LogError(*error);
        return 2;
    }
    // Signals are taken by one thread with sigwait; every other thread,
    // started after this, has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A stop signal that arrives during the start stays pending until the stopper waits for it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);  // a client that goes away mid-answer is an error result, not an ending

    std::string error;
    // Zero or less means one connection per worker, so with 64 workers none has to wait for
    // another's connection. The SQLite store does not get this number.
    const int connections = config.databaseConnections > 0 ? config.databaseConnections : config.workers;
    std::unique_ptr<SaveStore> store =
        config.database.empty() ? OpenSqliteStore(config.dataFolder, config.historyDepth, error)
                                : OpenPostgresStore(config.database, config.historyDepth, connections, error);
    if (!store) {
        LogError(error);
        return 1;
    }
    ServerStats stats;
    auto service = GameDataService::Create(config, *store, stats, error);
    if (!service) {
        LogError(error);
        return 2;
    }
    // Without a folder the front gets null and answers 404 to each GET but /health.
    std::optional<ContentFolder> content;
    if (!config.contentFolder.empty()) {
        content.emplace(config.contentFolder, ContentFolder::Limits{});
        // A problem with the list is only logged: saves and loads do not depend on it.
        if (const std::string problem = content->CheckList(); !problem.empty()) LogWarning(problem);
    }
    auto front = HttpFront::Create(config, *service, *store, content ? &*content : nullptr, stats, error);
    if (!front) {
        LogError(error);
        return 2;
    }
    // Binding comes before the ready file and the log line because only it knows the port when
    // config.port is 0. Connections made from here on wait in the kernel's queue until Listen
    // takes them.
    const int port = front->Bind(error);
    if (port < 0) {
        LogError(error);
        return 1;
    }
    if (!config.readyFile.empty() && !WriteReadyFile(config.readyFile, port)) {
        LogError("cannot write " + Printable(config.readyFile));
        return 1;
    }
    LogInfo(std::string("listening on ") + (config.plainHttp ? "http://" : "https://") + config.listen + ":" +
            std::to_string(port) + " (store " + std::string(store->Name()) + ", " +
            std::to_string(config.services.size()) + " game service(s), " + std::to_string(config.workers) +
            " workers, rate limits " + (config.rateLimits ? "on" : "off") + ")");

    // sigwait hands the signal to an ordinary thread, which may log and take locks as a signal
    // handler may not.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        LogInfo("stopping");
        front->Stop();
    });
    const bool listened = front->Listen();
    // Listening may also end by itself (an error): wake the stopper.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The stopper uses locals of this function, so it has to end before they do. If a real signal
    // already woke it, the extra SIGTERM stays blocked and does nothing.
    stopper.join();
    // Read after the listening has ended and the pool has joined its workers, so the connection
    // counters no longer move.
    LogInfo(stats.Summary());
    return listened ? 0 : 1;
}

int MakeSecrets() {
    const auto secrets = MakeServiceSecrets();
    if (!secrets) {
        std::fprintf(stderr, "make-secrets: the system's random generator failed\n");
        return 1;
    }
    std::printf("{ \"gameServiceId\": \"%s\", \"keyText\": \"%s\", \"password\": \"%s\" }\n",
                secrets->gameServiceId.c_str(), secrets->keyText.c_str(), secrets->password.c_str());
    return 0;
}

}  // namespace

// make-secrets and dev-cert run before the configuration is built, so they work without a usable
// one; admin and serving both need it.
int main(int argc, char** argv) {
    CLI::App app{"vela-server: the game-data and content server"};
    CommandLine cl;
    app.add_option("--config", cl.configFile, "configuration file (JSON); also VELA_SERVER_CONFIG");
    app.add_option("--data", cl.data, "folder of the SQLite store");
    app.add_option("--database", cl.database, "PostgreSQL connection string; also VELA_SERVER_DATABASE");
    app.add_option("--content", cl.content, "folder of the promotion list and its pictures");
    app.add_option("--listen", cl.listen, "address to listen on (default 127.0.0.1)");
    app.add_option("--port", cl.port, "port (default 8443; 0 for any free one)");
    app.add_option("--tls-cert", cl.tlsCert, "TLS certificate chain (PEM); also VELA_SERVER_TLS_CERT");
    app.add_option("--tls-key", cl.tlsKey, "TLS private key (PEM); also VELA_SERVER_TLS_KEY");
    app.add_flag("--plain-http", cl.plainHttp, "serve plain HTTP (loopback addresses only)");
    app.add_option("--workers", cl.workers, "worker threads (default 64)")->check(CLI::Range(1, 4096));
    app.add_option("--history", cl.history, "saves kept per device (default 5)")->check(CLI::Range(1, 100));
    app.add_flag("--no-rate-limits", cl.noRateLimits, "turn the rate limits off (load tests)");
    app.add_option("--ready-file", cl.readyFile, "file that gets the port once the server listens");

    AdminRequest adminRequest;
    CLI::App* admin = app.add_subcommand("admin", "list and restore a device's saves");
    admin->require_subcommand(1);
    // Lets options of the parent follow the verb, as in admin list --device ID --data DIR. The
    // verbs need it too, since an option climbs one level at a time.
    admin->fallthrough();
    for (const char* verb : {"list", "restore", "tag"}) {
        CLI::App* sub = admin->add_subcommand(verb, verb == std::string("list")      ? "list the device's saves"
                                                    : verb == std::string("restore") ? "make an older save the newest"
                                                                                     : "the device's tag in the log");
        sub->fallthrough();
        sub->add_option("--device", adminRequest.deviceId, "the device id (AppUUID)")->required();
        sub->add_option("--service", adminRequest.serviceId, "the game service id (when several are configured)");
        if (verb == std::string("restore")) sub->add_option("--save", adminRequest.saveId, "the save to restore")->required();
        // verb is captured by value because the loop moves on before parsing calls this. The three
        // verbs can share one request since exactly one must be given.
        sub->callback([&adminRequest, verb] { adminRequest.verb = verb; });
    }

    std::string certFolder;
    // Names given with --name replace this list instead of adding to it.
    std::vector<std::string> certNames{"127.0.0.1", "localhost", "::1"};
    CLI::App* devCert = app.add_subcommand("dev-cert", "make a development authority and server certificate");
    devCert->add_option("--out", certFolder, "folder for dev-ca.pem, server-cert.pem, server-key.pem")->required();
    devCert->add_option("--name", certNames, "host names and addresses (default 127.0.0.1 localhost ::1)");

    CLI::App* secrets = app.add_subcommand("make-secrets", "print a new game service id, key text and password");
    app.require_subcommand(0, 1);

    CLI11_PARSE(app, argc, argv);

    if (*secrets) return MakeSecrets();
    if (*devCert) {
        DevCertificateFiles files;
        if (auto error = MakeDevCertificate(certFolder, certNames, files)) {
            std::fprintf(stderr, "dev-cert: %s\n", error->c_str());
            return 1;
        }
        std::printf("%s\n%s\n%s\n", files.caFile.c_str(), files.certFile.c_str(), files.keyFile.c_str());
        return 0;
    }

    ServerConfig config;
    if (auto error = BuildConfig(cl, config)) {
        std::fprintf(stderr, "vela-server: %s\n", error->c_str());
        return 2;
    }
    if (*admin) return RunAdmin(config, adminRequest);
    return Serve(config);
}
