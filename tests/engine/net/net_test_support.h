#pragma once
// Helpers of the network tests: a cpp-httplib server on 127.0.0.1 with an
// ephemeral port, run in its own thread, a self-signed certificate made with
// OpenSSL, a scratch folder, and a bounded wait that steps frames.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/world.h"

namespace orin::net::testing {

// Steps frames until done() holds or ten seconds of real time pass. Network
// I/O needs real time, so frames are spaced by a short sleep; nothing here
// measures time.
inline bool StepUntil(World& world, const std::function<bool()>& done, double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        world.Step(1.0 / 60.0);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        char* made = ::mkdtemp(pattern.data());
        if (made) m_path = made;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A self-signed certificate (it is its own CA) for the given subject
// alternative names, e.g. "IP:127.0.0.1,DNS:localhost".
inline bool MakeCertificate(const std::string& altNames, const std::filesystem::path& certPath,
                            const std::filesystem::path& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("vela test"),
                                   -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        const std::pair<int, std::string> extensions[] = {
            {NID_basic_constraints, "critical,CA:TRUE"},
            {NID_key_usage, "critical,digitalSignature,keyCertSign"},
            {NID_subject_alt_name, altNames},
        };
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
            ok = ok && ext && X509_add_ext(cert, ext, -1) == 1;
            X509_EXTENSION_free(ext);
        }
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        std::FILE* c = std::fopen(certPath.c_str(), "wb");
        std::FILE* k = std::fopen(keyPath.c_str(), "wb");
        ok = c && k && PEM_write_X509(c, cert) == 1 &&
             PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        if (c) std::fclose(c);
        if (k) std::fclose(k);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

// An httplib server (plain or TLS) on 127.0.0.1 and an ephemeral port,
// listening in its own thread from construction to destruction. Handlers
// that wait (a slow answer) wait for Release(), which the destructor calls.
class LoopbackServer {
public:
    LoopbackServer() : m_server(std::make_unique<httplib::Server>()) {}
    LoopbackServer(const std::filesystem::path& cert, const std::filesystem::path& key)
        : m_server(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())) {}
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *m_server; }

    // Call after the handlers are set.
    bool Start() {
        if (!m_server->is_valid()) return false;
        m_server->set_keep_alive_timeout(1);
        m_server->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            m_hits.fetch_add(1);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) return false;
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // stop() before the loop runs would be lost and leave the thread
        // listening forever.
        for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_server->is_running();
    }

    void Stop() {
        Release();
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }

    // Lets every waiting handler answer.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
    }
    // For handlers: waits until Release() (at most `limit`).
    void WaitForRelease(std::chrono::milliseconds limit = std::chrono::milliseconds(8000)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, limit, [this] { return m_released; });
    }

    int port() const { return m_port; }
    int hits() const { return m_hits.load(); }
    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_hits{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
};

}  // namespace orin::net::testing
