/*
 * Caps how many TLS connections one address holds and how long each lasts. OpenSSL's info callback
 * leads from OnInfo to Admit, which counts the connection and attaches a ticket; freeing the
 * connection leads through FreeTicket to Forget, which takes the count back. Meanwhile the Watch
 * thread shuts down sockets past their deadline. The ticket set and the counts per address are
 * shared by these threads under m_mutex.
 */
#include "server/connection_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace vela::server {

namespace {

// The index is registered once, on the first call; later calls return it and ignore their
// argument, so callers must pass the same callback.
int TicketIndex(CRYPTO_EX_free* freeTicket) {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, freeTicket);
    return index;
}

int GuardIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Gives an empty string when the peer cannot be read or is not IPv4 or IPv6; such connections are
// then counted together under one empty address.
std::string PeerAddress(int fd) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
    } else if (peer.ss_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
    }
    return text;
}

}  // namespace

// The thread starts here, so m_watchdog must stay the last member declared: Watch uses the others
// at once.
ConnectionGuard::ConnectionGuard(Limits limits, ServerStats& stats)
    : m_limits(limits), m_stats(stats), m_watchdog([this] { Watch(); }) {}

ConnectionGuard::~ConnectionGuard() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
    // Connections still open (the server is stopping) keep their tickets
    // until OpenSSL frees them; they must no longer call back into us.
    std::lock_guard lock(m_mutex);
    for (Ticket* t : m_tickets) t->guard = nullptr;
}

// Creates both indexes before the first handshake and stores the guard before setting the callback
// that looks it up.
bool ConnectionGuard::Install(SSL_CTX* ctx) {
    if (TicketIndex(&ConnectionGuard::FreeTicket) < 0 || GuardIndex() < 0) return false;
    if (SSL_CTX_set_ex_data(ctx, GuardIndex(), this) != 1) return false;
    SSL_CTX_set_info_callback(ctx, &ConnectionGuard::OnInfo);
    return true;
}

std::size_t ConnectionGuard::OpenConnections() const {
    std::lock_guard lock(m_mutex);
    return m_tickets.size();
}

void ConnectionGuard::OnInfo(const SSL* ssl, int where, int /*ret*/) {
    if (!(where & SSL_CB_HANDSHAKE_START)) return;
    auto* guard = static_cast<ConnectionGuard*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), GuardIndex()));
    // OpenSSL hands the connection in as const; the ticket is ours to attach.
    if (guard) guard->Admit(const_cast<SSL*>(ssl));
}

void ConnectionGuard::Admit(SSL* ssl) {
    const int index = TicketIndex(&ConnectionGuard::FreeTicket);
    if (SSL_get_ex_data(ssl, index)) return;  // a renegotiation, already counted
    const int fd = SSL_get_fd(ssl);
    if (fd < 0) return;
    auto* ticket = new Ticket{this, fd, PeerAddress(fd), std::chrono::steady_clock::now() + m_limits.lifetime, false};
    {
        std::lock_guard lock(m_mutex);
        // With a limit of 2, the first two connections raise this to 1 and 2, and the third finds
        // 2 and is refused.
        int& open = m_perAddress[ticket->address];
        if (open >= m_limits.perAddress) {
            // The lookup above creates missing entries; with a limit of 0 they would pile up.
            if (open == 0) m_perAddress.erase(ticket->address);
            delete ticket;
            ServerStats::Add(m_stats.guardRefused, 1);
            // The handshake then fails, and the worker moves on.
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        ++open;
        m_tickets.insert(ticket);
    }
    // Without the attachment no free callback would return this ticket, so it is taken out at
    // once.
    if (SSL_set_ex_data(ssl, index, ticket) != 1) Forget(ticket);
}

// Also called with a null pointer, for connections that never got a ticket, such as refused ones.
void ConnectionGuard::FreeTicket(void* /*parent*/, void* ptr, CRYPTO_EX_DATA* /*data*/, int /*index*/,
                                 long /*argl*/, void* /*argp*/) {
    auto* ticket = static_cast<Ticket*>(ptr);
    if (!ticket) return;
    if (ticket->guard) ticket->guard->Forget(ticket);
    else delete ticket;
}

// Once out of the set the ticket is invisible to the watchdog, so it can be deleted outside the
// lock.
void ConnectionGuard::Forget(Ticket* ticket) {
    {
        std::lock_guard lock(m_mutex);
        if (m_tickets.erase(ticket) != 0) {
            auto it = m_perAddress.find(ticket->address);
            if (it != m_perAddress.end() && --it->second <= 0) m_perAddress.erase(it);
        }
    }
    delete ticket;
}

// Scans about every 100 ms, so a 60 s lifetime may end roughly a tenth of a second late. Holding
// the lock during the scan makes Forget wait, which keeps each ticket and its socket alive
// meanwhile.
void ConnectionGuard::Watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, std::chrono::milliseconds(100));
        const auto now = std::chrono::steady_clock::now();
        for (Ticket* t : m_tickets) {
            if (t->shut || now < t->deadline) continue;
            // The ticket is alive, so the socket is not closed yet: shutting
            // it makes the worker's next read or write fail.
            ::shutdown(t->fd, SHUT_RDWR);
            t->shut = true;
            ServerStats::Add(m_stats.guardClosed, 1);
        }
    }
}

}  // namespace vela::server
