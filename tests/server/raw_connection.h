#pragma once
// A client that does what no HTTP library lets it: a TCP or TLS
// connection from a chosen loopback address that sends exactly the bytes
// it is given, as slowly as it likes, and tells when the server has closed
// it. For the hostile-client tests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace vela::server::test {

class RawConnection {
public:
    // Connects from `from` (any 127.x.y.z) to 127.0.0.1:port; with `tls`,
    // also makes the handshake (no certificate check: the hostile side
    // does not care who answers).
    RawConnection(int port, bool tls, const char* from = "127.0.0.1") {
        // A write to a connection the server has closed is an error here,
        // not the end of the test.
        ::signal(SIGPIPE, SIG_IGN);
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0) return;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<std::uint16_t>(port));
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
            Close();
            return;
        }
        if (!tls) {
            m_ok = true;
            return;
        }
        m_ctx = SSL_CTX_new(TLS_client_method());
        m_ssl = m_ctx ? SSL_new(m_ctx) : nullptr;
        m_ok = m_ssl && SSL_set_fd(m_ssl, m_fd) == 1 && SSL_connect(m_ssl) == 1;
    }
    ~RawConnection() { Close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // True while connected (and, for TLS, after the handshake).
    bool ok() const { return m_ok; }

    bool Send(std::string_view bytes) {
        if (!m_ok) return false;
        if (m_ssl) return SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Reads what arrives within `wait`; stops early at the server's close.
    std::string Receive(std::chrono::milliseconds wait) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (m_ok) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                   std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            if (!(m_ssl && SSL_pending(m_ssl) > 0)) {
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            }
            char buffer[4096];
            const int n = m_ssl ? SSL_read(m_ssl, buffer, sizeof buffer)
                                : static_cast<int>(::recv(m_fd, buffer, sizeof buffer, 0));
            if (n <= 0) {
                m_closedByServer = true;
                m_ok = false;
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Waits without reading (another thread may be writing) until the
    // server has closed the connection; false when it is still open.
    bool WaitClosed(std::chrono::milliseconds wait) const {
        if (m_fd < 0) return true;
        pollfd p{m_fd, POLLRDHUP, 0};
        return ::poll(&p, 1, static_cast<int>(wait.count())) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
    }

    // True once a read has seen the server close the connection.
    bool ClosedByServer() const { return m_closedByServer; }

    void Close() {
        if (m_ssl) SSL_free(m_ssl);
        if (m_ctx) SSL_CTX_free(m_ctx);
        m_ssl = nullptr;
        m_ctx = nullptr;
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        m_ok = false;
    }

private:
    int m_fd = -1;
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
    bool m_ok = false;
    bool m_closedByServer = false;
};

}  // namespace vela::server::test
