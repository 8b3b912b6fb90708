#pragma once
// Everything vela-server runs with. Values come, each overriding the one
// before, from the built-in defaults, a configuration file (JSON, the keys
// below), the environment, and the command line. Secrets (service ids, key
// texts, passwords, the TLS certificate and key, the database's connection
// string) have no default: they live in the file or the environment only.
//
//   { "listen": "0.0.0.0", "port": 8443,
//     "tlsCertFile": "server-cert.pem", "tlsKeyFile": "server-key.pem",
//     "plainHttp": false,
//     "data": "store", "database": "host=... dbname=vela user=vela",
//     "content": "content",
//     "services": [ { "gameServiceId": "...", "keyText": "...", "password": "..." } ],
//     "workers": 64, "history": 5, "databaseConnections": 16, "bodyCapBytes": 8388608,
//     "rateLimits": { "enabled": true, "perAddressPerMinute": 600, "perAddressBurst": 120,
//                     "perDevicePerMinute": 30, "perDeviceBurst": 10 },
//     "connections": { "perAddress": 32, "lifetimeSeconds": 60, "readTimeoutSeconds": 5,
//                      "keepAliveSeconds": 2, "keepAliveRequests": 20 } }
//
// Relative paths in the file are read from the file's folder. An unknown
// key is an error, so a misspelt limit never silently falls back.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::server {

struct ServiceConfig {
    std::string gameServiceId;
    std::string keyText;
    std::string password;
};

struct ServerConfig {
    std::string listen = "127.0.0.1";
    int port = 8443;
    bool plainHttp = false;
    std::string tlsCertFile;
    std::string tlsKeyFile;

    std::string dataFolder;  // the SQLite store's folder
    std::string database;    // a libpq connection string: PostgreSQL instead of SQLite
    std::string contentFolder;
    std::vector<ServiceConfig> services;

    int workers = 64;
    int historyDepth = 5;
    int databaseConnections = 0;  // 0: as many as workers
    std::size_t bodyCapBytes = 8u << 20;

    bool rateLimits = true;
    double perAddressPerMinute = 600;  // generous: many phones share one carrier address
    double perAddressBurst = 120;
    double perDevicePerMinute = 30;
    double perDeviceBurst = 10;

    int connectionsPerAddress = 32;
    int connectionLifetimeSeconds = 60;
    int readTimeoutSeconds = 5;
    int keepAliveSeconds = 2;
    int keepAliveRequests = 20;

    std::string readyFile;  // written with the bound port once listening
};

// Reads `path` into `config`; the error names the file and the key.
std::optional<std::string> LoadConfigFile(const std::string& path, ServerConfig& config);

// VELA_SERVER_GAME_SERVICE_ID, VELA_SERVER_KEY_TEXT and VELA_SERVER_PASSWORD
// (one service, replacing a configured one of the same id),
// VELA_SERVER_DATABASE, VELA_SERVER_TLS_CERT and VELA_SERVER_TLS_KEY.
using Environment = std::function<const char*(const char*)>;
std::optional<std::string> ApplyEnvironment(const Environment& env, ServerConfig& config);

// What stops the server from starting with `config`, if anything.
std::optional<std::string> CheckServeConfig(const ServerConfig& config);

// 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackAddress(std::string_view host);

}  // namespace vela::server
