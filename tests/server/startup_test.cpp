// How vela-server starts and stops: what it refuses to start with, secrets
// from the environment, plain HTTP on loopback only, TLS that a client
// checks against the development authority, a clean stop on SIGTERM, and a
// log with no secret, no full device id and no payload in it.

#include <gtest/gtest.h>

#include <fstream>

#include "running_server.h"
#include "server/server_log.h"

namespace vela::server {
namespace {

using test::UniqueDevice;
using testing::ContainerJson;
using testing::RunProgram;
using testing::ServerBinary;
using testing::ServerProcess;

// Runs the built vela-server as a separate process and judges it from outside, by exit code,
// output, log and replies. RunProgram serves for commands that end by themselves; ServerProcess
// holds a running server, whose port a WireClient then uses. Each test first makes a ServerFolder,
// which supplies the secrets, certificates and paths that the configuration and the client must
// share, and which is declared before the process so that it outlives it. The last test starts the
// server through scripts/serve instead and takes its account from the settings the script writes.
TEST(Startup, RefusesConfigurationsItCannotServeSafely) {
    std::string error;
    auto folder = testing::ServerFolder::Make(error);
    ASSERT_TRUE(folder) << error;
    const std::string store = folder->Path() + "/store";
    // A case passes when the server, given these arguments, exits with an error and its output
    // contains the expected text; the label only marks failures.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    };
    // The configurations get separate names because they sit in one folder and are all written
    // before the loop reads any.
    const std::string noServices = folder->WriteConfig({{"services", nlohmann::json::array()}}, "none.json");
    const std::string good = folder->WriteConfig(nlohmann::json::object(), "good.json");
    // The key text is a real one and only the password is wrong. At six characters it has the
    // length make-secrets produces, so its length does not give it away.
    const std::string badKey = folder->WriteConfig(
        {{"services", {{{"gameServiceId", "x"}, {"keyText", folder->Secrets().keyText}, {"password", "wrong!"}}}}},
        "badkey.json");
    // Each case has one thing wrong and is otherwise complete, so the message can be tied to that
    // fault. The second, for instance, uses the good file and fails only because no --data is
    // given.
    const Case cases[] = {
        {"no service", {"--config", noServices, "--data", store}, "no game service is configured"},
        {"no store", {"--config", good}, "no store"},
        {"plain HTTP on every address", {"--config", good, "--data", store, "--plain-http", "--listen", "0.0.0.0"},
         "plain HTTP is only served on a loopback address"},
        {"no certificate", {"--config", good, "--data", store, "--tls-cert", folder->Path() + "/missing.pem"},
         "cannot use the TLS certificate"},
        {"a key text the password does not open", {"--config", badKey, "--data", store},
         "its key text does not open with its password"},
        {"a misspelt key", {"--config", folder->WriteConfig({{"wrokers", 3}}, "typo.json"), "--data", store},
         "unknown key \"wrokers\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{ServerBinary()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string out;
        // Any nonzero exit counts as a refusal; the text checked next tells the right reason from
        // a crash.
        EXPECT_NE(RunProgram(argv, &out), 0) << c.what;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.what << ": " << out;
        EXPECT_EQ(out.find(folder->Secrets().password), std::string::npos) << c.what << " shows the password";
    }
}

TEST(Startup, TakesSecretsFromTheEnvironmentAndStopsCleanlyWithACleanLog) {
    std::string error;
    auto folder = testing::ServerFolder::Make(error);
    ASSERT_TRUE(folder) << error;
    const auto& s = folder->Secrets();
    // The file names no service: the environment gives it.
    const std::string config = folder->WriteConfig({{"services", nlohmann::json::array()}});
    // The account arrives only through these three variables, so the successful save below proves
    // that they were read.
    auto process = ServerProcess::Start(ServerBinary(), {"--config", config, "--data", folder->Path() + "/store"},
                                        folder->Path(), error,
                                        {"VELA_SERVER_GAME_SERVICE_ID=" + s.gameServiceId,
                                         "VELA_SERVER_KEY_TEXT=" + s.keyText, "VELA_SERVER_PASSWORD=" + s.password});
    ASSERT_TRUE(process) << error;
    testing::WireClient client(process->Port(), folder->Certificates().caFile);
    const testing::Account account{s.gameServiceId, s.keyText, s.password};
    const std::string device = UniqueDevice("private-device-id");
    // The run of bytes is easy to recognise: the log is searched for 11,22,33 further down.
    const std::string payload = ContainerJson({11, 22, 33, 44, 55, 66, 77, 88, 99}, {123, 231});
    ASSERT_EQ(client.Save(account, device, payload).resultCode, 0);
    EXPECT_EQ(client.Load(account, device).gameData, payload);
    // Only the password differs from the good account, so result 4 comes from the credentials and
    // not from the payload.
    testing::Account wrong = account;
    wrong.password = "nopass";
    EXPECT_EQ(client.Save(wrong, device, payload).resultCode, 4);
    // A valid request plus two extra fields. It must be refused with 5, and the values of both
    // fields must stay out of the log.
    nlohmann::ordered_json withEmail = testing::SaveRequest(account, device, payload);
    withEmail["Email"] = "someone@example.org";
    withEmail["Password"] = "their-password";
    EXPECT_EQ(client.Post("/v1/userGameData/save/", withEmail.dump()).resultCode, 5);

    // The process is stopped before its log is read, so the closing request totals are in it.
    EXPECT_EQ(process->Stop(), 0) << "SIGTERM ends it normally";
    const std::string log = process->Log();
    EXPECT_NE(log.find("listening on https://127.0.0.1:"), std::string::npos) << log;
    // The four requests are the good save, the load, the save with a wrong password and the post
    // with extra fields. The last two are the refused ones. Another request added above changes
    // these totals.
    EXPECT_NE(log.find("requests 4 (saves 1, loads 1, refused 2, failed 0)"), std::string::npos) << log;
    // The log names the device by its tag; the loop below checks that the full id is absent.
    EXPECT_NE(log.find("device " + DeviceTag(s.gameServiceId, device)), std::string::npos) << log;
    // Besides the configured secrets, this covers the request key made from the account, the full
    // device id, part of the payload and the extra fields.
    for (const std::string& secret : {s.gameServiceId, s.keyText, s.password, testing::GameRequestKey(account), device,
                                      std::string("11,22,33"), std::string("someone@example.org"),
                                      std::string("their-password")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds \"" << secret << "\":\n" << log;
    }
}

TEST(Startup, ServesPlainHttpOnLoopbackWhenAskedAndTlsOnlyToTrustingClients) {
    std::string error;
    auto folder = testing::ServerFolder::Make(error);
    ASSERT_TRUE(folder) << error;
    // Both servers below use this one file and store; only --plain-http sets them apart.
    const std::string config = folder->WriteConfig({{"data", folder->Path() + "/store"}});
    const testing::Account account{folder->Secrets().gameServiceId, folder->Secrets().keyText,
                                   folder->Secrets().password};
    {
        // The block ends this server before the TLS one starts on the same store.
        auto plain = ServerProcess::Start(ServerBinary(), {"--config", config, "--plain-http"}, folder->Path(), error);
        ASSERT_TRUE(plain) << error;
        testing::WireClient client(plain->Port(), "");
        // Result 1 is the answer for a device with no save, so it shows the request was accepted
        // and looked up.
        EXPECT_EQ(client.Load(account, "plain").resultCode, 1);
    }
    auto tls = ServerProcess::Start(ServerBinary(), {"--config", config}, folder->Path(), error);
    ASSERT_TRUE(tls) << error;
    testing::WireClient trusting(tls->Port(), folder->Certificates().caFile);
    EXPECT_EQ(trusting.Load(account, "tls").resultCode, 1);
    // Another authority's client does not get through; neither does plain
    // HTTP to the TLS port.
    auto otherFolder = testing::ServerFolder::Make(error);
    // A second folder brings an authority of its own, which did not sign the certificate the
    // running server presents.
    ASSERT_TRUE(otherFolder) << error;
    testing::WireClient stranger(tls->Port(), otherFolder->Certificates().caFile);
    // The client turns the certificate down, so the exchange fails in transport and no result code
    // exists.
    EXPECT_FALSE(stranger.Load(account, "tls").transportOk);
    testing::WireClient plainToTls(tls->Port(), "");
    // Checks for a parsed reply and not for a transport error, as a TLS port may still send some
    // bytes back to a plain request.
    EXPECT_FALSE(plainToTls.Load(account, "tls").parsed);
    // Neither failed connection may bring the server down.
    EXPECT_TRUE(tls->Running());
}

TEST(Startup, MakesSecretsAndCertificatesItCanServeWith) {
    std::string error;
    auto folder = testing::ServerFolder::Make(error);
    ASSERT_TRUE(folder) << error;
    std::string out;
    ASSERT_EQ(RunProgram({ServerBinary(), "make-secrets"}, &out), 0) << out;
    // With exceptions off, output that is not JSON gives a discarded value, which the is_object
    // check below reports along with the text.
    const auto secrets = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(secrets.is_object()) << out;
    EXPECT_EQ(secrets["gameServiceId"].get<std::string>().size(), 36u);
    EXPECT_EQ(secrets["keyText"].get<std::string>().size(), 44u);
    EXPECT_EQ(secrets["password"].get<std::string>().size(), 6u);

    const std::string certs = folder->Path() + "/made";
    ASSERT_EQ(RunProgram({ServerBinary(), "dev-cert", "--out", certs}, &out), 0) << out;
    // The mask keeps the group and other bits, so a key file of mode 0600 passes and 0640 fails.
    EXPECT_EQ(std::filesystem::status(certs + "/server-key.pem").permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    // The output of make-secrets goes in unchanged as a service entry, so its field names must
    // stay those the configuration reads.
    const std::string config = folder->WriteConfig({{"services", nlohmann::json::array({secrets})},
                                                    {"tlsCertFile", certs + "/server-cert.pem"},
                                                    {"tlsKeyFile", certs + "/server-key.pem"},
                                                    {"data", folder->Path() + "/store"}});
    auto process = ServerProcess::Start(ServerBinary(), {"--config", config}, folder->Path(), error);
    ASSERT_TRUE(process) << error;
    // Trusts the authority dev-cert wrote next to the server certificate, so a successful save
    // shows that the made files belong together.
    testing::WireClient client(process->Port(), certs + "/dev-ca.pem", "localhost");
    const testing::Account account{secrets["gameServiceId"], secrets["keyText"], secrets["password"]};
    EXPECT_EQ(client.Save(account, "made", ContainerJson({1}, {})).resultCode, 0);
}

// scripts/serve with the tests' vela-server: it makes what it needs once,
// writes the game's settings, and those settings reach the server.
TEST(ServeScript, WritesTheGamesSettingsAndServesWithThem) {
    std::string error;
    auto scratch = testing::ServerFolder::Make(error);
    ASSERT_TRUE(scratch) << error;
    const std::string dir = scratch->Path() + "/serve";
    // Chosen once for both runs, because the port is part of the URLs written to the settings and
    // the second run must write identical ones.
    const std::string port = std::to_string(testing::FreeLoopbackPort());
    // An earlier vela.json keeps its own keys.
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script runs. Of its two keys, adsProvider must survive and the old dataServerUrl must be
    // replaced.
    std::ofstream(dir + "/vela.json") << R"({"adsProvider": "test", "dataServerUrl": "https://old.example"})";
    const std::vector<std::string> args{"--server", ServerBinary(), "--dir", dir, "--port", port};
    const std::string script = std::string(VELA_SOURCE_DIR) + "/scripts/serve";
    nlohmann::json settings;
    // The first run creates everything; the second must reuse it.
    for (int run = 0; run < 2; ++run) {
        auto process = ServerProcess::Start(script, args, scratch->Path(), error);
        ASSERT_TRUE(process) << error;
        EXPECT_EQ(std::to_string(process->Port()), port);
        std::ifstream in(dir + "/vela.json");
        const nlohmann::json written = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(written.is_object());
        EXPECT_EQ(written.value("adsProvider", ""), "test");
        // The data URL ends without a slash, while the content host below ends with one.
        EXPECT_EQ(written.value("dataServerUrl", ""), "https://127.0.0.1:" + port);
        EXPECT_EQ(written.value("contentServerHost", ""), "https://127.0.0.1:" + port + "/");
        if (run == 1) {
            // Compares the whole file, so newly made secrets or any other changed setting in the
            // second run would fail here.
            EXPECT_EQ(written, settings) << "the second run keeps the secrets and the certificate";
        }
        settings = written;

        // The account is taken from the written settings alone, so a successful request proves
        // they match what the server was given.
        const testing::Account account{settings.value("dataServerServiceId", ""),
                                       settings.value("dataServerKeyText", ""),
                                       settings.value("dataServerPassword", "")};
        // The netCaFile setting is relative to the folder of vela.json, so the folder is put in
        // front.
        testing::WireClient client(process->Port(), dir + "/" + settings.value("netCaFile", ""));
        // The first run saves and the second only loads, so the data must come from the store left
        // on disk.
        if (run == 0) {
            EXPECT_EQ(client.Save(account, "serve-device", ContainerJson({1, 2}, {})).resultCode, 0);
        } else {
            EXPECT_EQ(client.Load(account, "serve-device").gameData, ContainerJson({1, 2}, {}))
                << "the store outlives a run";
        }
        // The server must be down before the next round, which uses the same port and store.
        EXPECT_EQ(process->Stop(), 0);
    }
    EXPECT_EQ(std::filesystem::status(dir + "/service.json").permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);
}

}  // namespace
}  // namespace vela::server
