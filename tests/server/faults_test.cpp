// Faults under a stream of saves: the server killed outright and started
// again (every save it answered SUCCESS is there, byte for byte, on both
// stores), and the database stopped under a running server (no SUCCESS
// while it is gone; saves work again once it is back, with no restart).

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "running_server.h"
#include "server/save_store.h"
#include "server/server_log.h"

namespace vela::server {
namespace {

using namespace std::chrono_literals;
using test::StoreKind;
using test::UniqueDevice;
using testing::ContainerJson;

// A payload of about 40 KB that names its writer and its number.
std::string Payload(int writer, int n) {
    std::mt19937 random(static_cast<unsigned>(writer * 100003 + n));
    std::vector<std::uint8_t> bytes(12000);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return ContainerJson(bytes, {static_cast<std::uint8_t>(writer), static_cast<std::uint8_t>(n & 0xff)});
}

// What one writer sent and what came back.
struct Stream {
    std::string device;
    std::vector<std::string> answered;  // answered SUCCESS, in order
    std::string unanswered;             // sent when the server went away
};

class KilledServer : public ::testing::TestWithParam<StoreKind> {};

TEST_P(KilledServer, KeepsEverySaveItAnsweredSuccess) {
    std::string connection;
    VELA_STORE_CONNECTION_OR_SKIP(GetParam(), connection);
    test::RunningServer server;
    std::string error;
    ASSERT_TRUE(server.Prepare(connection, {{"rateLimits", {{"enabled", false}}}}, error)) << error;
    ASSERT_TRUE(server.Start(error)) << error;
    const testing::Account account = server.account();

    constexpr int kWriters = 6;
    std::vector<Stream> streams(kWriters);
    std::atomic<int> answered{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        streams[w].device = UniqueDevice("killed-" + std::to_string(w));
        writers.emplace_back([&, w] {
            auto client = server.Client();
            client->Timeout(5);
            for (int n = 0;; ++n) {
                const std::string payload = Payload(w, n);
                const auto a = client->Save(account, streams[w].device, payload);
                if (!a.transportOk) {
                    streams[w].unanswered = payload;
                    return;
                }
                ASSERT_EQ(a.resultCode, 0) << a.description;
                streams[w].answered.push_back(payload);
                ++answered;
            }
        });
    }
    while (answered < 60) std::this_thread::sleep_for(1ms);
    server.process().Kill();
    for (auto& t : writers) t.join();

    ASSERT_TRUE(server.Start(error)) << error;
    auto client = server.Client();
    for (const Stream& s : streams) {
        ASSERT_FALSE(s.answered.empty());
        const auto a = client->Load(account, s.device);
        ASSERT_EQ(a.resultCode, 0) << a.description;
        // The save under way when the server died may or may not have
        // landed; the one before it has.
        if (a.gameData != s.answered.back()) {
            EXPECT_EQ(a.gameData, s.unanswered) << s.device << " lost an answered save";
        }
    }
    // And the history below holds the answered ones, in order, byte for
    // byte.
    std::unique_ptr<SaveStore> store =
        connection.empty() ? OpenSqliteStore(server.folder().Path() + "/store", kDefaultHistoryDepth, error)
                           : OpenPostgresStore(connection, kDefaultHistoryDepth, 1, error);
    ASSERT_TRUE(store) << error;
    for (const Stream& s : streams) {
        std::vector<StoredSave> saves;
        ASSERT_EQ(store->List(account.gameServiceId, s.device, saves), StoreStatus::Ok);
        std::size_t i = saves.front().gameData == s.unanswered ? 1 : 0;
        for (auto it = s.answered.rbegin(); it != s.answered.rend() && i < saves.size(); ++it, ++i)
            EXPECT_TRUE(saves[i].gameData == *it) << s.device << " history row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, KilledServer, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         test::StoreKindName);

// A PostgreSQL of its own: this test stops it.
TEST(StoppedDatabase, AnswersErrorsWhileItIsGoneAndRecoversWithoutARestart) {
    std::string reason;
    auto cluster = testing::PostgresCluster::Start(reason);
    if (!cluster) GTEST_SKIP() << "PostgreSQL is not available here: " << reason;
    test::RunningServer server;
    std::string error;
    ASSERT_TRUE(server.Prepare(cluster->ConnectionString(), {{"rateLimits", {{"enabled", false}}}}, error)) << error;
    ASSERT_TRUE(server.Start(error)) << error;
    const testing::Account account = server.account();
    const std::string device = UniqueDevice("outage");

    // A stream of saves from four clients, each remembering what was answered.
    std::atomic<bool> down{false};
    std::atomic<bool> stop{false};
    std::atomic<int> successesWhileDown{0};
    std::atomic<int> errorsWhileDown{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            auto client = server.Client();
            client->Timeout(20);
            for (int n = 0; !stop; ++n) {
                const bool sentWhileDown = down;
                const std::string payload = Payload(w, n);
                const auto a = client->Save(account, device + std::to_string(w), payload);
                if (sentWhileDown && down) {
                    if (a.resultCode == 0) ++successesWhileDown;
                    else ++errorsWhileDown;
                    std::this_thread::sleep_for(20ms);
                }
            }
        });
    }
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(cluster->StopImmediately());
    down = true;
    std::this_thread::sleep_for(1500ms);
    auto probe = server.Client();
    const auto health = probe->Get("/health");
    EXPECT_EQ(health.httpStatus, 503) << health.body;
    const auto whileDown = probe->Load(account, device + "0");
    EXPECT_EQ(whileDown.httpStatus, 503);
    EXPECT_EQ(whileDown.resultCode, -4) << whileDown.body;

    down = false;
    ASSERT_TRUE(cluster->StartAgain());
    // Saves answer SUCCESS again within a few seconds: each connection is
    // made anew once the database answers.
    const std::string afterPayload = ContainerJson({7, 7, 7}, {});
    int attempts = 0;
    while (probe->Save(account, device + "after", afterPayload).resultCode != 0 && attempts < 100) {
        std::this_thread::sleep_for(100ms);
        ++attempts;
    }
    EXPECT_LT(attempts, 100) << "no save succeeded after the database came back";
    stop = true;
    for (auto& t : writers) t.join();

    EXPECT_EQ(successesWhileDown, 0) << "a save sent while the database was down was answered SUCCESS";
    EXPECT_GT(errorsWhileDown, 4);
    const auto back = probe->Load(account, device + "after");
    EXPECT_EQ(back.resultCode, 0);
    EXPECT_EQ(back.gameData, afterPayload);
    EXPECT_EQ(probe->Get("/health").httpStatus, 200);
    EXPECT_TRUE(server.process().Running());
    EXPECT_EQ(server.process().Stop(), 0);
}

}  // namespace
}  // namespace vela::server
