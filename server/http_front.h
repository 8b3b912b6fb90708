#pragma once
// vela-server's HTTP side: cpp-httplib over OpenSSL (plain HTTP only when
// asked for, and then only on a loopback address), with
//   POST /v1/userGameData/save/ and /v1/userGameData/load/  (GameDataService)
//   GET  /health                                           (the store answers)
//   GET  the promotion list and its pictures                (ContentFolder)
// Read, write and keep-alive timeouts, a cap on keep-alive requests, the
// ConnectionGuard on TLS and a body cap (answered as RequestInvalid on the
// game-data paths) keep hostile clients from holding the workers. Every
// request leaves one log line: address, method, path, status, result code
// and device tag, never a body.
//
// Bind, then Listen on the thread that should serve (it returns after
// Stop, which any thread may call).

#include <memory>
#include <string>

#include "server/config.h"
#include "server/connection_guard.h"
#include "server/content_folder.h"
#include "server/game_data_service.h"
#include "server/save_store.h"
#include "server/server_stats.h"

namespace httplib {
class Server;
}

namespace vela::server {

class HttpFront {
public:
    // Null when the TLS certificate or key cannot be used.
    static std::unique_ptr<HttpFront> Create(const ServerConfig& config, GameDataService& service, SaveStore& store,
                                             const ContentFolder* content, ServerStats& stats, std::string& error);
    ~HttpFront();

    // The bound port (config.port, or a free one for 0); -1 on failure.
    int Bind(std::string& error);
    bool Listen();
    void Stop();

private:
    HttpFront(const ServerConfig& config, ServerStats& stats);
    void Route(GameDataService& service, SaveStore& store, const ContentFolder* content);

    ServerConfig m_config;
    ServerStats& m_stats;
    std::unique_ptr<ConnectionGuard> m_guard;
    std::unique_ptr<httplib::Server> m_server;
    int m_listenSocket = -1;
};

}  // namespace vela::server
