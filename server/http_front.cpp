#include "server/http_front.h"

#include <httplib.h>
#include <openssl/err.h>

#include <sys/socket.h>

#include <chrono>

#include "server/measured_pool.h"
#include "server/server_log.h"

namespace vela::server {

namespace {

// Connections the kernel may hold before the server takes them (the
// system's somaxconn caps it).
constexpr int kListenBacklog = 1024;

constexpr const char* kSavePaths[] = {"/v1/userGameData/save/", "/v1/userGameData/save"};
constexpr const char* kLoadPaths[] = {"/v1/userGameData/load/", "/v1/userGameData/load"};

bool IsGameDataPath(const std::string& path) {
    for (const char* p : kSavePaths)
        if (path == p) return true;
    for (const char* p : kLoadPaths)
        if (path == p) return true;
    return false;
}

// What the handlers tell the access log about the request under way. The
// logger runs on the worker thread right after the answer is written.
struct RequestNote {
    std::chrono::steady_clock::time_point start{};
    int resultCode = 0;
    bool hasResultCode = false;
    std::string deviceTag;
};
thread_local RequestNote t_note;

std::string OpenSslError() {
    const unsigned long code = ERR_get_error();
    if (code == 0) return "unknown error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return text;
}

// The body is moved in: a load's answer carries the whole save.
void SetBody(httplib::Response& res, std::string body, const char* contentType) {
    res.body = std::move(body);
    res.set_header("Content-Type", contentType);
}

void AnswerJson(httplib::Response& res, int status, std::string body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    SetBody(res, std::move(body), "application/json");
}

const char* StatusText(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

}  // namespace

HttpFront::HttpFront(const ServerConfig& config, ServerStats& stats) : m_config(config), m_stats(stats) {}

HttpFront::~HttpFront() {
    // The server (and with it every connection) goes before the guard that
    // its TLS context calls into.
    m_server.reset();
    m_guard.reset();
}

std::unique_ptr<HttpFront> HttpFront::Create(const ServerConfig& config, GameDataService& service, SaveStore& store,
                                             const ContentFolder* content, ServerStats& stats, std::string& error) {
    std::unique_ptr<HttpFront> front(new HttpFront(config, stats));
    if (config.plainHttp) {
        if (!IsLoopbackAddress(config.listen)) {
            error = "plain HTTP is only served on a loopback address";
            return nullptr;
        }
        front->m_server = std::make_unique<httplib::Server>();
    } else {
        front->m_guard = std::make_unique<ConnectionGuard>(
            ConnectionGuard::Limits{config.connectionsPerAddress,
                                    std::chrono::seconds(config.connectionLifetimeSeconds)},
            stats);
        ConnectionGuard* guard = front->m_guard.get();
        std::string tlsError;
        auto server = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) {
            SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
            SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION |
                                          SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
            if (SSL_CTX_use_certificate_chain_file(&ctx, config.tlsCertFile.c_str()) != 1) {
                tlsError = "cannot use the TLS certificate " + config.tlsCertFile + ": " + OpenSslError();
                return false;
            }
            if (SSL_CTX_use_PrivateKey_file(&ctx, config.tlsKeyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
                SSL_CTX_check_private_key(&ctx) != 1) {
                tlsError = "cannot use the TLS key " + config.tlsKeyFile + " with its certificate: " + OpenSslError();
                return false;
            }
            if (!guard->Install(&ctx)) {
                tlsError = "cannot watch TLS connections: " + OpenSslError();
                return false;
            }
            return true;
        });
        if (!server->is_valid()) {
            error = tlsError.empty() ? "cannot set up TLS: " + OpenSslError() : tlsError;
            return nullptr;
        }
        front->m_server = std::move(server);
    }

    httplib::Server& s = *front->m_server;
    const std::size_t workers = static_cast<std::size_t>(config.workers);
    s.new_task_queue = [workers, &stats] { return new MeasuredPool(workers, stats); };
    s.set_read_timeout(config.readTimeoutSeconds, 0);
    s.set_write_timeout(config.readTimeoutSeconds, 0);
    s.set_keep_alive_timeout(config.keepAliveSeconds);
    s.set_keep_alive_max_count(static_cast<std::size_t>(config.keepAliveRequests));
    s.set_payload_max_length(config.bodyCapBytes);
    s.set_tcp_nodelay(true);
    // The library listens with a backlog of five, so a burst of new
    // connections (a load balancer's, or many phones at once) overflows it
    // and waits a second for the SYN to be sent again. The listening
    // socket is noted here and listened on again, with room, once bound.
    HttpFront* self = front.get();
    s.set_socket_options([self](socket_t sock) {
        httplib::default_socket_options(sock);
        self->m_listenSocket = sock;
    });
    s.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    front->Route(service, store, content);
    return front;
}

void HttpFront::Route(GameDataService& service, SaveStore& store, const ContentFolder* content) {
    httplib::Server& s = *m_server;

    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        t_note = RequestNote{};
        t_note.start = std::chrono::steady_clock::now();
        // The body cap only holds for bodies that say their length: a
        // chunked one would be read whole, however large. The game always
        // sends a length, so a chunked body is refused unread, and the
        // connection closed, since its rest is still on the way.
        if (req.has_header("Transfer-Encoding")) {
            res.set_header("Connection", "close");
            if (IsGameDataPath(req.path)) {
                GameDataService::Answer answer = GameDataService::BodyWithoutLength();
                t_note.hasResultCode = true;
                t_note.resultCode = static_cast<int>(answer.code);
                AnswerJson(res, 200, std::move(answer.body));
            } else {
                res.status = 411;
                SetBody(res, "Length Required", "text/plain");
            }
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const auto gameData = [&service](RequestKind kind) {
        return [&service, kind](const httplib::Request& req, httplib::Response& res) {
            GameDataService::Answer answer = service.Handle(kind, req.body, req.remote_addr);
            t_note.hasResultCode = true;
            t_note.resultCode = static_cast<int>(answer.code);
            t_note.deviceTag = std::move(answer.deviceTag);
            AnswerJson(res, answer.httpStatus, std::move(answer.body));
        };
    };
    for (const char* path : kSavePaths) s.Post(path, gameData(RequestKind::Save));
    for (const char* path : kLoadPaths) s.Post(path, gameData(RequestKind::Load));

    s.Get("/health", [&store](const httplib::Request&, httplib::Response& res) {
        const bool ok = store.Healthy();
        std::string body = ok ? "{\"status\":\"ok\",\"store\":" : "{\"status\":\"unavailable\",\"store\":";
        AppendJsonString(body, store.Name());
        body += '}';
        AnswerJson(res, ok ? 200 : 503, std::move(body));
    });

    s.Get(".*", [content](const httplib::Request& req, httplib::Response& res) {
        ContentFolder::Refusal refusal{};
        auto file = content ? content->Read(req.path, &refusal) : std::nullopt;
        if (!file) {
            if (refusal == ContentFolder::Refusal::TooLarge)
                LogWarning("content file over its size cap: " + Printable(req.path));
            res.status = 404;
            return;
        }
        // The game asks for the list with a new query every time so that no
        // cache answers; the query means nothing here, and no-cache says
        // the same to any cache on the way.
        res.status = 200;
        res.set_header("Cache-Control", "no-cache");
        SetBody(res, std::move(file->body), file->contentType.c_str());
    });

    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        // A body over the cap is refused before it is read; the game hears
        // it as a refused request, not as an HTTP failure.
        if (res.status == 413 && IsGameDataPath(req.path)) {
            GameDataService::Answer answer = GameDataService::BodyTooLarge();
            t_note.hasResultCode = true;
            t_note.resultCode = static_cast<int>(answer.code);
            AnswerJson(res, 200, std::move(answer.body));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (res.body.empty()) SetBody(res, StatusText(res.status), "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    }));

    s.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        LogError("unexpected failure answering " + Printable(req.path));
        res.status = 500;
        res.set_content("Internal Server Error", "text/plain");
    });

    s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::string line = req.remote_addr + " " + Printable(req.method, 16) + " " + Printable(req.path, 120) + " " +
                           std::to_string(res.status);
        if (t_note.hasResultCode) line += " code " + std::to_string(t_note.resultCode);
        if (!t_note.deviceTag.empty()) line += " device " + t_note.deviceTag;
        if (t_note.start != std::chrono::steady_clock::time_point{}) {
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t_note.start);
            char took[32];
            std::snprintf(took, sizeof took, " %.1f ms", ms.count());
            line += took;
        }
        t_note = RequestNote{};
        LogInfo(line);
    });
}

int HttpFront::Bind(std::string& error) {
    int port = m_config.port;
    if (port == 0) {
        port = m_server->bind_to_any_port(m_config.listen);
    } else if (!m_server->bind_to_port(m_config.listen, port)) {
        port = -1;
    }
    if (port < 0) {
        error = "cannot listen on " + Printable(m_config.listen) + " port " + std::to_string(m_config.port);
        return port;
    }
    // Linux takes a new backlog for a socket that already listens.
    if (m_listenSocket >= 0) ::listen(m_listenSocket, kListenBacklog);
    return port;
}

bool HttpFront::Listen() { return m_server->listen_after_bind(); }

void HttpFront::Stop() { m_server->stop(); }

}  // namespace vela::server
