#pragma once
// Keeps slow or hoarding clients from holding every worker of the TLS
// server. Each connection takes a worker thread for as long as it lasts,
// and read timeouts alone do not end a client that sends one byte just
// before each timeout. So every TLS connection is admitted when its
// handshake starts: at most `perAddress` open at once from one client
// address (more are shut at once), and each is shut when it has lasted
// `lifetime`, whatever it is doing. A watchdog thread does the shutting.
//
// It hooks into OpenSSL, not the HTTP library: the handshake's info
// callback finds the socket, and a ticket kept in the connection's ex_data
// is freed with it, before the library closes the socket, so the watchdog
// never touches a socket number that has been reused.

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "server/server_stats.h"

namespace vela::server {

class ConnectionGuard {
public:
    struct Limits {
        int perAddress = 32;
        std::chrono::milliseconds lifetime{60000};
    };

    ConnectionGuard(Limits limits, ServerStats& stats);
    ~ConnectionGuard();
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    // Hooks into every connection made with `ctx`, which must outlive no
    // guard: call once, before the server accepts.
    bool Install(SSL_CTX* ctx);

    std::size_t OpenConnections() const;

private:
    struct Ticket {
        ConnectionGuard* guard = nullptr;
        int fd = -1;
        std::string address;
        std::chrono::steady_clock::time_point deadline{};
        bool shut = false;
    };

    static void OnInfo(const SSL* ssl, int where, int ret);
    static void FreeTicket(void* parent, void* ptr, CRYPTO_EX_DATA* data, int index, long argl, void* argp);
    void Admit(SSL* ssl);
    void Forget(Ticket* ticket);
    void Watch();

    Limits m_limits;
    ServerStats& m_stats;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::map<std::string, int> m_perAddress;
    std::set<Ticket*> m_tickets;
    std::thread m_watchdog;
};

}  // namespace vela::server
