/*
 * Builds the server's configuration and decides whether it is complete enough to serve.
 * LoadConfigFile parses the JSON file and walks it with one ObjectReader per object, which writes
 * valid members straight into the config and holds on to the first mistake. ApplyEnvironment
 * overlays the environment's values, so it has to run after the file is loaded. Both add game
 * services through AddService, which keeps one entry per id. CheckServeConfig belongs last, on the
 * merged result. Problems come back as text, success as nullopt.
 */
#include "server/config.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/server_log.h"

namespace vela::server {

namespace {

using nlohmann::json;

// Reads typed members of one JSON object and remembers the first error.
class ObjectReader {
public:
    // Keeps a reference to the object, so the parsed document must outlive the reader. `where` is
    // put in front of an error, as in "vela.json: rateLimits.".
    ObjectReader(const json& object, std::string where) : m_object(object), m_where(std::move(where)) {}

    void String(const char* key, std::string& out) {
        Use(key, [&](const json& v) {
            if (!v.is_string()) return false;
            out = v.get<std::string>();
            return true;
        }, "a string");
    }
    // Joins a relative path to base and folds the dots away: with base /etc/vela, "../certs/a.pem"
    // becomes /etc/certs/a.pem. An empty path stays empty, so it still counts as not given.
    void Path(const char* key, std::string& out, const std::filesystem::path& base) {
        String(key, out);
        if (!out.empty() && std::filesystem::path(out).is_relative()) out = (base / out).lexically_normal().string();
    }
    void Bool(const char* key, bool& out) {
        Use(key, [&](const json& v) {
            if (!v.is_boolean()) return false;
            out = v.get<bool>();
            return true;
        }, "true or false");
    }
    // The range must fit in Int, since the cast after the check does not look again. A value
    // written 8443.0 is refused, because the parser stores it as floating point.
    template <typename Int>
    void Integer(const char* key, Int& out, long long min, long long max) {
        Use(key, [&](const json& v) {
            if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max) return false;
            out = static_cast<Int>(v.get<long long>());
            return true;
        }, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    void Number(const char* key, double& out) {
        Use(key, [&](const json& v) {
            if (!v.is_number() || v.get<double>() < 0) return false;
            out = v.get<double>();
            return true;
        }, "a number of 0 or more");
    }
    // Returns the nested object for a reader of its own. Null means either absent or of the wrong
    // type; the second case is remembered and comes out of Finish. The pointer leads into the
    // parsed document and is valid only as long as that is.
    const json* Object(const char* key) {
        m_known.push_back(key);
        if (!m_object.contains(key)) return nullptr;
        if (!m_object[key].is_object()) {
            Fail(std::string(key) + " is not an object");
            return nullptr;
        }
        return &m_object[key];
    }
    const json* Array(const char* key) {
        m_known.push_back(key);
        if (!m_object.contains(key)) return nullptr;
        if (!m_object[key].is_array()) {
            Fail(std::string(key) + " is not an array");
            return nullptr;
        }
        return &m_object[key];
    }
    // Call last: any key not read is an error.
    std::optional<std::string> Finish() {
        // Fail keeps an earlier error, so a wrong type is reported ahead of an unknown key.
        for (const auto& [key, value] : m_object.items()) {
            if (std::find(m_known.begin(), m_known.end(), key) == m_known.end())
                Fail("unknown key \"" + Printable(key, 60) + "\"");
        }
        return m_error;
    }
    void Fail(const std::string& what) {
        if (!m_error) m_error = m_where + what;
    }

private:
    template <typename Read>
    void Use(const char* key, Read read, const std::string& expected) {
        // Recorded before the value is looked at, so a key with a bad value is not also taken for
        // an unknown one. An absent key leaves the target untouched, which is how defaults
        // survive.
        m_known.push_back(key);
        if (!m_object.contains(key)) return;
        if (!read(m_object[key])) Fail(std::string(key) + " must be " + expected);
    }

    const json& m_object;
    std::string m_where;
    std::vector<std::string> m_known;
    std::optional<std::string> m_error;
};

// Replaces the entry with the same id in place, or appends a new one: ids stay unique and the
// later source wins.
void AddService(ServerConfig& config, ServiceConfig service) {
    for (ServiceConfig& s : config.services) {
        if (s.gameServiceId == service.gameServiceId) {
            s = std::move(service);
            return;
        }
    }
    config.services.push_back(std::move(service));
}

}  // namespace

// Members are written as they are read, so config may be partly changed when an error is returned.
std::optional<std::string> LoadConfigFile(const std::string& path, ServerConfig& config) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the configuration file " + path;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed JSON gives a discarded value, which is tested below.
    const json root = json::parse(text.str(), nullptr, false);
    const std::string where = path + ": ";
    if (root.is_discarded() || !root.is_object()) return where + "not a JSON object";

    // Keeps the permission bits of group and others: mode 0640 leaves 040 and warns, 0600 leaves
    // 0. Loading goes on either way.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        LogWarning("the configuration file " + Printable(path) + " holds secrets and can be read by others (chmod 600)");

    // Made absolute first, so that a bare file name still has a parent folder and the stored paths
    // do not depend on the working directory later.
    const std::filesystem::path base = std::filesystem::absolute(path).parent_path();
    ObjectReader r(root, where);
    r.String("listen", config.listen);
    r.Integer("port", config.port, 0, 65535);
    r.Bool("plainHttp", config.plainHttp);
    r.Path("tlsCertFile", config.tlsCertFile, base);
    r.Path("tlsKeyFile", config.tlsKeyFile, base);
    r.Path("data", config.dataFolder, base);
    // Read as a plain string: a connection string must not be joined to the folder.
    r.String("database", config.database);
    r.Path("content", config.contentFolder, base);
    r.Integer("workers", config.workers, 1, 4096);
    r.Integer("history", config.historyDepth, 1, 100);
    r.Integer("databaseConnections", config.databaseConnections, 0, 4096);
    r.Integer("bodyCapBytes", config.bodyCapBytes, 1024, 1ll << 30);
    if (const json* limits = r.Object("rateLimits")) {
        // A nested reader is finished on the spot, so its error is returned ahead of one that r
        // already holds.
        ObjectReader l(*limits, where + "rateLimits.");
        l.Bool("enabled", config.rateLimits);
        l.Number("perAddressPerMinute", config.perAddressPerMinute);
        l.Number("perAddressBurst", config.perAddressBurst);
        l.Number("perDevicePerMinute", config.perDevicePerMinute);
        l.Number("perDeviceBurst", config.perDeviceBurst);
        if (auto error = l.Finish()) return error;
    }
    if (const json* connections = r.Object("connections")) {
        ObjectReader c(*connections, where + "connections.");
        c.Integer("perAddress", config.connectionsPerAddress, 1, 100000);
        c.Integer("lifetimeSeconds", config.connectionLifetimeSeconds, 1, 3600);
        c.Integer("readTimeoutSeconds", config.readTimeoutSeconds, 1, 300);
        c.Integer("keepAliveSeconds", config.keepAliveSeconds, 1, 300);
        c.Integer("keepAliveRequests", config.keepAliveRequests, 1, 100000);
        if (auto error = c.Finish()) return error;
    }
    if (const json* services = r.Array("services")) {
        int index = 0;
        for (const json& entry : *services) {
            // Names the entry by its position, such as "vela.json: services[0]."; the final dot is
            // cut off when the entry itself is wrong.
            const std::string at = where + "services[" + std::to_string(index++) + "].";
            if (!entry.is_object()) return at.substr(0, at.size() - 1) + " is not an object";
            ServiceConfig s;
            ObjectReader e(entry, at);
            e.String("gameServiceId", s.gameServiceId);
            e.String("keyText", s.keyText);
            e.String("password", s.password);
            if (auto error = e.Finish()) return error;
            if (s.gameServiceId.empty() || s.keyText.empty() || s.password.empty())
                return at + "gameServiceId, keyText and password are all needed";
            AddService(config, std::move(s));
        }
    }
    return r.Finish();
}

// An unset variable and an empty one both leave config as it is. Paths given here are stored as
// written, not joined to the configuration file's folder.
std::optional<std::string> ApplyEnvironment(const Environment& env, ServerConfig& config) {
    const auto value = [&](const char* name) -> std::string {
        const char* v = env(name);
        return v ? std::string(v) : std::string();
    };
    ServiceConfig s{value("VELA_SERVER_GAME_SERVICE_ID"), value("VELA_SERVER_KEY_TEXT"), value("VELA_SERVER_PASSWORD")};
    // Each test counts as 0 or 1: 3 is a whole service, 0 is none, and 1 or 2 is refused before
    // the remaining variables are applied.
    const int given = !s.gameServiceId.empty() + !s.keyText.empty() + !s.password.empty();
    if (given == 3) AddService(config, std::move(s));
    else if (given != 0)
        return "VELA_SERVER_GAME_SERVICE_ID, VELA_SERVER_KEY_TEXT and VELA_SERVER_PASSWORD go together";
    if (const std::string db = value("VELA_SERVER_DATABASE"); !db.empty()) config.database = db;
    if (const std::string cert = value("VELA_SERVER_TLS_CERT"); !cert.empty()) config.tlsCertFile = cert;
    if (const std::string key = value("VELA_SERVER_TLS_KEY"); !key.empty()) config.tlsKeyFile = key;
    return std::nullopt;
}

// Judges the text alone and resolves nothing, so a host name other than localhost is not loopback,
// even one that maps to 127.0.0.1.
bool IsLoopbackAddress(std::string_view host) {
    if (host == "localhost") return true;
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string text(host);
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

// Returns the first problem found. It tests that settings are present, not that the certificate
// files or the store can be opened.
std::optional<std::string> CheckServeConfig(const ServerConfig& config) {
    if (config.services.empty())
        return "no game service is configured: give \"services\" in the configuration file or "
               "VELA_SERVER_GAME_SERVICE_ID, VELA_SERVER_KEY_TEXT and VELA_SERVER_PASSWORD";
    if (config.database.empty() && config.dataFolder.empty())
        return "no store: give a data folder (--data) for SQLite or a connection string (--database) for PostgreSQL";
    if (config.plainHttp) {
        if (!IsLoopbackAddress(config.listen))
            return "plain HTTP is only served on a loopback address, not on " + Printable(config.listen);
    } else if (config.tlsCertFile.empty() || config.tlsKeyFile.empty()) {
        return "no TLS certificate and key: give tlsCertFile and tlsKeyFile (or VELA_SERVER_TLS_CERT and "
               "VELA_SERVER_TLS_KEY), or --plain-http on a loopback address";
    }
    return std::nullopt;
}

}  // namespace vela::server
