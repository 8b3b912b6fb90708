/*
 * Checks how a server's settings are put together and judged: a JSON file is read into a
 * ServerConfig, environment variables are laid over it, and a final check decides whether the
 * result may be served. Each of the three steps hands back an error or nothing, so EXPECT_FALSE on
 * a call means success and EXPECT_TRUE a refusal. Files are written to a TestFolder, and the
 * environment is a lookup function over a map, so the tests don't set process variables.
 */
#include <gtest/gtest.h>

#include <map>

#include "server/config.h"
#include "test_folder.h"

namespace vela::server {
namespace {

using test::TestFolder;

// The lambda holds its own copy of the map, because callers pass a temporary; capturing by
// reference would leave the returned c_str() pointers dangling. A name not in the map gives
// nullptr, as getenv does, so unset differs from empty.
Environment FakeEnvironment(const std::map<std::string, std::string>& values) {
    return [values](const char* name) -> const char* {
        const auto it = values.find(name);
        return it == values.end() ? nullptr : it->second.c_str();
    };
}

TEST(ServerConfig, ReadsTheFileThenTheEnvironmentOverIt) {
    TestFolder folder;
    // The file sits one level down in etc so that the base of relative paths shows: "store" must
    // become etc/store, not a folder beside etc.
    const std::string file = folder.Write("etc/server.json", R"({
        "listen": "0.0.0.0", "port": 9443,
        "tlsCertFile": "tls/cert.pem", "tlsKeyFile": "/abs/key.pem",
        "data": "store", "content": "../content",
        "services": [ { "gameServiceId": "one", "keyText": "k1", "password": "p1" },
                      { "gameServiceId": "two", "keyText": "k2", "password": "p2" } ],
        "workers": 8, "history": 3,
        "rateLimits": { "enabled": false, "perDeviceBurst": 4 },
        "connections": { "perAddress": 5, "lifetimeSeconds": 30 } })");
    ServerConfig config;
    ASSERT_FALSE(LoadConfigFile(file, config));
    const std::filesystem::path etc = folder.path() / "etc";
    EXPECT_EQ(config.listen, "0.0.0.0");
    EXPECT_EQ(config.port, 9443);
    EXPECT_EQ(config.tlsCertFile, (etc / "tls/cert.pem").string()) << "relative to the file's folder";
    EXPECT_EQ(config.tlsKeyFile, "/abs/key.pem");
    EXPECT_EQ(config.dataFolder, (etc / "store").string());
    // "../content" seen from etc must come out with the ".." folded away, since the comparison is
    // on text.
    EXPECT_EQ(config.contentFolder, (folder.path() / "content").string());
    ASSERT_EQ(config.services.size(), 2u);
    EXPECT_EQ(config.workers, 8);
    EXPECT_EQ(config.historyDepth, 3);
    EXPECT_FALSE(config.rateLimits);
    EXPECT_EQ(config.perDeviceBurst, 4);
    EXPECT_EQ(config.perDevicePerMinute, 30) << "keys not given keep their defaults";
    EXPECT_EQ(config.connectionsPerAddress, 5);
    EXPECT_EQ(config.connectionLifetimeSeconds, 30);

    // The id, key text and password together describe one service. Its id "two" matches the second
    // entry, which is replaced in place at index 1 instead of being added as a third.
    ASSERT_FALSE(ApplyEnvironment(FakeEnvironment({{"VELA_SERVER_GAME_SERVICE_ID", "two"},
                                                   {"VELA_SERVER_KEY_TEXT", "k2-new"},
                                                   {"VELA_SERVER_PASSWORD", "p2-new"},
                                                   {"VELA_SERVER_DATABASE", "host=db dbname=vela"},
                                                   {"VELA_SERVER_TLS_KEY", "/run/secrets/key.pem"}}),
                                  config));
    ASSERT_EQ(config.services.size(), 2u) << "the same id replaces the file's service";
    EXPECT_EQ(config.services[1].keyText, "k2-new");
    EXPECT_EQ(config.services[1].password, "p2-new");
    EXPECT_EQ(config.database, "host=db dbname=vela");
    EXPECT_EQ(config.tlsKeyFile, "/run/secrets/key.pem");
    // No variable names the certificate, so the value from the file stands.
    EXPECT_EQ(config.tlsCertFile, (etc / "tls/cert.pem").string());
}

TEST(ServerConfig, RefusesUnknownKeysAndValuesOutOfRange) {
    struct Case {
        const char* text;
        // Only a part of the message, so the file name and other text may surround it.
        const char* error;
    };
    // One mistake per row. Types are strict: "8443" is no port and 1 is no boolean. Mistakes in
    // nested objects carry their path, such as services[0].
    const Case cases[] = {
        {R"({"prot": 1})", "unknown key \"prot\""},
        {R"({"port": 70000})", "port must be a whole number from 0 to 65535"},
        {R"({"port": "8443"})", "port must be"},
        {R"({"workers": 0})", "workers must be"},
        {R"({"plainHttp": 1})", "plainHttp must be true or false"},
        {R"({"rateLimits": {"perDevicePerMinut": 3}})", "rateLimits.unknown key \"perDevicePerMinut\""},
        {R"({"rateLimits": {"perAddressBurst": -1}})", "rateLimits.perAddressBurst must be a number of 0 or more"},
        {R"({"connections": {"lifetimeSeconds": 0}})", "connections.lifetimeSeconds must be"},
        {R"({"services": [{"gameServiceId": "a", "keyText": "b"}]})", "services[0].gameServiceId, keyText and password"},
        {R"({"services": [{"gameServiceId": "a", "keyText": "b", "password": "c", "pw": 1}]})",
         "services[0].unknown key"},
        {R"({"services": {}})", "services is not an array"},
        {R"([1])", "not a JSON object"},
        {R"({"port": 1,})", "not a JSON object"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        const std::string file = folder.Write("server.json", c.text);
        // Made anew each round, so nothing read from an earlier row is left in it.
        ServerConfig config;
        const auto error = LoadConfigFile(file, config);
        ASSERT_TRUE(error) << c.text;
        EXPECT_NE(error->find(c.error), std::string::npos) << c.text << " -> " << *error;
        EXPECT_NE(error->find(file), std::string::npos) << "names the file: " << *error;
    }
    ServerConfig config;
    EXPECT_TRUE(LoadConfigFile((folder.path() / "missing.json").string(), config));
    EXPECT_TRUE(ApplyEnvironment(FakeEnvironment({{"VELA_SERVER_GAME_SERVICE_ID", "x"}}), config))
        << "an id without its key text and password";
}

TEST(ServerConfig, ServesPlainHttpOnlyOnLoopbackAndTlsOnlyWithItsFiles) {
    // A configuration that passes, as the check below confirms; later cases copy it and change a
    // little, so a refusal comes from that change.
    ServerConfig base;
    base.services.push_back({"id", "key", "pw"});
    base.dataFolder = "/tmp/x";
    base.tlsCertFile = "cert.pem";
    base.tlsKeyFile = "key.pem";
    EXPECT_FALSE(CheckServeConfig(base));

    struct Case {
        const char* listen;
        bool allowed;
    };
    for (const Case c : {Case{"127.0.0.1", true}, Case{"127.8.9.10", true}, Case{"::1", true}, Case{"localhost", true},
                         Case{"0.0.0.0", false}, Case{"::", false}, Case{"192.168.1.2", false},
                         Case{"128.0.0.1", false}, Case{"example.org", false}}) {
        ServerConfig plain = base;
        plain.plainHttp = true;
        plain.listen = c.listen;
        EXPECT_EQ(!CheckServeConfig(plain), c.allowed) << c.listen;
    }
    ServerConfig noTls = base;
    noTls.tlsKeyFile.clear();
    EXPECT_TRUE(CheckServeConfig(noTls));
    ServerConfig noService = base;
    noService.services.clear();
    EXPECT_TRUE(CheckServeConfig(noService));
    // Saves need a data folder or a database: with neither the check refuses, and naming a
    // database alone is enough.
    ServerConfig noStore = base;
    noStore.dataFolder.clear();
    EXPECT_TRUE(CheckServeConfig(noStore));
    noStore.database = "host=db";
    EXPECT_FALSE(CheckServeConfig(noStore));
}

}  // namespace
}  // namespace vela::server
