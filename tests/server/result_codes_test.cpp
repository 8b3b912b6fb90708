// Every answer the game can get from the server, on both stores, over TLS
// on loopback, from a client written from the wire format: what comes back
// for each refusal, and that no refusal touches what the device has stored.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "running_server.h"

namespace vela::server {
namespace {

using test::StoreKind;
using test::UniqueDevice;
using testing::ContainerJson;
using testing::LoadRequest;
using testing::SaveRequest;
using testing::WireClient;

constexpr const char* kSave = "/v1/userGameData/save/";
constexpr const char* kLoad = "/v1/userGameData/load/";

// Limits off: the codes other than 7 must not depend on how fast the test
// sends.
class ResultCodes : public test::ServerOnEachStore {
protected:
    nlohmann::json Extra() const override { return {{"rateLimits", {{"enabled", false}}}}; }
};

void ExpectRefusal(const WireClient::Answer& a, int code, const std::string& name, const std::string& what) {
    ASSERT_TRUE(a.transportOk) << what;
    EXPECT_EQ(a.httpStatus, 200) << what << ": refusals are answers, not HTTP errors";
    ASSERT_TRUE(a.parsed) << what << ": " << a.body;
    EXPECT_EQ(a.resultCode, code) << what << ": " << a.description;
    EXPECT_EQ(a.description.rfind(name, 0), 0u) << what << ": " << a.description;
    EXPECT_EQ(a.gameData, "") << what;
    EXPECT_EQ(a.cacheControl, "no-store") << what;
}

TEST_P(ResultCodes, SavesLoadsAndEveryRefusalLeaveTheStoredSaveAlone) {
    const std::string device = UniqueDevice("codes");
    ExpectRefusal(m_client->Load(m_account, device), 1, "EmptyGameData", "a load before any save");

    const std::string saved = ContainerJson({1, 2, 3, 0, 255}, {9, 8, 7});
    const auto save = m_client->Save(m_account, device, saved);
    ASSERT_TRUE(save.parsed) << save.body;
    EXPECT_EQ(save.resultCode, 0) << save.description;
    EXPECT_EQ(save.description, "SUCCESS");
    const auto load = m_client->Load(m_account, device);
    ASSERT_TRUE(load.parsed) << load.body;
    EXPECT_EQ(load.resultCode, 0);
    EXPECT_EQ(load.gameData, saved) << "the same text, byte for byte";

    // Each case changes one member of a good save request (or the load's).
    const std::string other = ContainerJson({4, 4, 4}, {});
    struct Case {
        const char* what;
        const char* path;
        std::function<void(nlohmann::ordered_json&)> change;
        int code;
        const char* name;
    };
    testing::Account stranger = m_account;
    stranger.gameServiceId = "00000000-0000-4000-8000-000000000000";
    testing::Account wrongKey = m_account;
    wrongKey.password = "xxxxxx";  // decrypts to garbage or fails: either way not the key
    const std::string wrongKeyText = testing::GameRequestKey(wrongKey);
    const Case cases[] = {
        {"an unknown service id", kSave, [&](auto& r) { r["GameServiceId"] = stranger.gameServiceId; }, 2,
         "InvalidGameServiceID"},
        {"an unknown service id on load", kLoad, [&](auto& r) { r["GameServiceId"] = ""; }, 2,
         "InvalidGameServiceID"},
        {"key set 12", kSave, [](auto& r) { r["KeyID"] = 12; }, 3, "InvalidGameServiceAuthID"},
        {"key set 10 on load", kLoad, [](auto& r) { r["KeyID"] = 10; }, 3, "InvalidGameServiceAuthID"},
        {"key set 11.5", kSave, [](auto& r) { r["KeyID"] = 11.5; }, 3, "InvalidGameServiceAuthID"},
        {"a key from another password", kSave, [&](auto& r) { r["Key"] = wrongKeyText; }, 4, "InvalidGameServiceAuth"},
        {"a key one letter short", kLoad,
         [](auto& r) {
             std::string k = r["Key"];
             r["Key"] = k.substr(0, k.size() - 1);
         },
         4, "InvalidGameServiceAuth"},
        {"an empty key", kSave, [](auto& r) { r["Key"] = ""; }, 4, "InvalidGameServiceAuth"},
        {"an e-mail", kSave, [](auto& r) { r["Email"] = "player@example.org"; }, 5, "InvalidAccount"},
        {"a password on load", kLoad, [](auto& r) { r["Password"] = "secret"; }, 5, "InvalidAccount"},
        {"an empty device id", kSave, [](auto& r) { r["AppUUID"] = ""; }, 6, "RequestInvalid"},
        {"a device id of 129 characters", kSave, [](auto& r) { r["AppUUID"] = std::string(129, 'a'); }, 6,
         "RequestInvalid"},
        {"a device id with a new line", kLoad, [&](auto& r) { r["AppUUID"] = device + "\n"; }, 6, "RequestInvalid"},
        {"a device id in Hangul", kSave, [](auto& r) { r["AppUUID"] = "기기"; }, 6, "RequestInvalid"},
        {"game data that is not JSON", kSave, [](auto& r) { r["GameData"] = "{autoSavedData:[1]}"; }, 6,
         "RequestInvalid"},
        {"a byte of 256", kSave, [](auto& r) { r["GameData"] = R"({"autoSavedData":[1,256]})"; }, 6,
         "RequestInvalid"},
        {"a negative byte", kSave, [](auto& r) { r["GameData"] = R"({"autoSavedData":[-1]})"; }, 6, "RequestInvalid"},
        {"a byte as a string", kSave, [](auto& r) { r["GameData"] = R"({"autoSavedData":["1"]})"; }, 6,
         "RequestInvalid"},
        {"game data as an object", kSave, [](auto& r) { r["GameData"] = nlohmann::ordered_json::object(); }, 6,
         "RequestInvalid"},
        {"no game data", kSave, [](auto& r) { r.erase("GameData"); }, 6, "RequestInvalid"},
        {"the key set as a string", kSave, [](auto& r) { r["KeyID"] = "11"; }, 6, "RequestInvalid"},
        {"no device info", kLoad, [](auto& r) { r.erase("DeviceInfo"); }, 6, "RequestInvalid"},
    };
    for (const Case& c : cases) {
        nlohmann::ordered_json request =
            std::string(c.path) == kSave ? SaveRequest(m_account, device, other) : LoadRequest(m_account, device);
        c.change(request);
        ExpectRefusal(m_client->Post(c.path, request.dump()), c.code, c.name, c.what);
    }
    // Not JSON at all, and a body over the 8 MiB cap (refused unread, but
    // still as a refused request the game can name).
    ExpectRefusal(m_client->Post(kSave, "{\"GameServiceId\": "), 6, "RequestInvalid", "a cut-off body");
    ExpectRefusal(m_client->Post(kSave, std::string((8u << 20) + 1, ' ')), 6, "RequestInvalid", "8 MiB and a byte");

    const auto after = m_client->Load(m_account, device);
    ASSERT_TRUE(after.parsed);
    EXPECT_EQ(after.resultCode, 0);
    EXPECT_EQ(after.gameData, saved) << "no refusal changed the stored save";

    // The longest device id taken, and one with every printable character.
    std::string longest = device;
    longest.resize(128, 'z');
    std::string printable;
    for (char c = 0x20; c < 0x7f; ++c) printable += c;
    printable += device;
    for (const std::string& id : {longest, printable}) {
        EXPECT_EQ(m_client->Save(m_account, id, other).resultCode, 0) << id;
        const auto back = m_client->Load(m_account, id);
        EXPECT_EQ(back.resultCode, 0) << id;
        EXPECT_EQ(back.gameData, other) << id;
    }
}

TEST_P(ResultCodes, AnEmptyContainerAndTheTrailingSlashlessPathsWork) {
    const std::string device = UniqueDevice("paths");
    const std::string empty = ContainerJson({}, {});
    const auto save = m_client->Post("/v1/userGameData/save", SaveRequest(m_account, device, empty).dump());
    EXPECT_EQ(save.resultCode, 0) << save.body;
    const auto load = m_client->Post("/v1/userGameData/load", LoadRequest(m_account, device).dump());
    EXPECT_EQ(load.resultCode, 0) << load.body;
    EXPECT_EQ(load.gameData, empty);
    const auto wrongMethod = m_client->Get(kLoad);
    ASSERT_TRUE(wrongMethod.transportOk);
    EXPECT_NE(wrongMethod.httpStatus, 200) << "a GET of a game-data path is no exchange";
}

INSTANTIATE_TEST_SUITE_P(Stores, ResultCodes, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         test::StoreKindName);

// Limits on, and small: the eleventh request of one device in a burst, and
// the twenty-first of one address, are ConnectionOverflow.
class RateLimits : public test::ServerOnEachStore {
protected:
    nlohmann::json Extra() const override {
        return {{"rateLimits",
                 {{"enabled", true},
                  {"perDeviceBurst", 10},
                  {"perDevicePerMinute", 1},
                  {"perAddressBurst", 20},
                  {"perAddressPerMinute", 1}}}};
    }
};

TEST_P(RateLimits, ADeviceAndThenAnAddressRunOutAndLoseNothing) {
    const std::string busy = UniqueDevice("busy");
    const std::string first = ContainerJson({1}, {});
    for (int i = 0; i < 10; ++i) {
        const auto a = i == 0 ? m_client->Save(m_account, busy, first) : m_client->Load(m_account, busy);
        ASSERT_EQ(a.resultCode, 0) << "request " << i << ": " << a.description;
    }
    ExpectRefusal(m_client->Save(m_account, busy, ContainerJson({2}, {})), 7, "ConnectionOverflow",
                  "the device's eleventh");
    // Another device from the same address still gets in, until the address
    // has spent its twenty.
    const std::string quiet = UniqueDevice("quiet");
    for (int i = 11; i < 20; ++i) {
        const auto a = m_client->Load(m_account, quiet);
        EXPECT_EQ(a.resultCode, 1) << "request " << i << ": " << a.description;
    }
    ExpectRefusal(m_client->Load(m_account, quiet), 7, "ConnectionOverflow", "the address's twenty-first");
    // Requests that are refused at the address do not get as far as the body.
    ExpectRefusal(m_client->Post(kSave, "not json"), 7, "ConnectionOverflow", "a refused address, any body");
    EXPECT_NE(m_server.process().Log().find("code 7"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, RateLimits, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         test::StoreKindName);

// Behind a load balancer: two servers on one PostgreSQL are one service. A
// save through either loads through the other, and the history is shared.
TEST(SharedDatabase, TwoServersServeTheSameSaves) {
    std::string connection;
    VELA_POSTGRES_OR_SKIP(connection);
    test::RunningServer first;
    std::string error;
    ASSERT_TRUE(first.Prepare(connection, {{"rateLimits", {{"enabled", false}}}}, error)) << error;
    ASSERT_TRUE(first.Start(error)) << error;
    // The second runs from the first's configuration: the same secrets.
    test::RunningServer second;
    ASSERT_TRUE(second.Prepare(connection, nlohmann::json::object(), error)) << error;
    auto process = testing::ServerProcess::Start(testing::ServerBinary(), {"--config", first.configFile()},
                                                 second.folder().Path(), error);
    ASSERT_TRUE(process) << error;
    ASSERT_NE(process->Port(), first.process().Port());
    WireClient viaFirst(first.process().Port(), first.folder().Certificates().caFile);
    WireClient viaSecond(process->Port(), first.folder().Certificates().caFile);
    const testing::Account account = first.account();
    const std::string device = UniqueDevice("balanced");

    const std::string one = ContainerJson({1, 1}, {});
    const std::string two = ContainerJson({2, 2}, {});
    ASSERT_EQ(viaFirst.Save(account, device, one).resultCode, 0);
    EXPECT_EQ(viaSecond.Load(account, device).gameData, one);
    ASSERT_EQ(viaSecond.Save(account, device, two).resultCode, 0);
    EXPECT_EQ(viaFirst.Load(account, device).gameData, two);
    // Saves from both at once for one device: the newest is the last save
    // of one of the two.
    std::vector<std::thread> writers;
    std::atomic<int> answered{0};
    WireClient* clients[] = {&viaFirst, &viaSecond};
    for (std::uint8_t w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            for (std::uint8_t i = 0; i < 5; ++i)
                answered += clients[w]->Save(account, device, ContainerJson({3, w, i}, {})).resultCode == 0;
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(answered, 10);
    const auto last = viaSecond.Load(account, device);
    EXPECT_EQ(last.resultCode, 0);
    EXPECT_TRUE(last.gameData == ContainerJson({3, 0, 4}, {}) || last.gameData == ContainerJson({3, 1, 4}, {}))
        << last.gameData;
}

}  // namespace
}  // namespace vela::server
