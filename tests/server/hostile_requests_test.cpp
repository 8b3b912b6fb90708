// Requests no game sends: broken and mistyped JSON, huge arrays, numbers
// out of range, bodies over the cap (with a length and chunked), and
// clients that are slow, silent or many. Each is answered or cut off; none
// stops the server, holds every worker or changes a stored save.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <regex>
#include <thread>

#include "raw_connection.h"
#include "running_server.h"

namespace vela::server {
namespace {

using namespace std::chrono_literals;
using test::RawConnection;
using test::StoreKind;
using test::UniqueDevice;
using testing::ContainerJson;
using testing::SaveRequest;

constexpr const char* kSave = "/v1/userGameData/save/";

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
}

class HostileBodies : public test::ServerOnEachStore {
protected:
    nlohmann::json Extra() const override { return {{"rateLimits", {{"enabled", false}}}}; }

    // A good save request's text with `member`'s value replaced by the raw
    // JSON text `value`.
    std::string With(const std::string& device, const std::string& member, const std::string& value,
                     const std::string& key = "") const {
        nlohmann::ordered_json r = SaveRequest(m_account, device, ContainerJson({5, 5}, {}));
        if (!key.empty()) r["Key"] = key;
        r[member] = "@@";
        std::string text = r.dump();
        const std::string marker = "\"" + member + "\":\"@@\"";
        text.replace(text.find(marker), marker.size(), "\"" + member + "\":" + value);
        return text;
    }
};

TEST_P(HostileBodies, AreRefusedWithACodeAndChangeNothing) {
    const std::string device = UniqueDevice("hostile");
    const std::string kept = ContainerJson({42, 0, 255}, {1});
    ASSERT_EQ(m_client->Save(m_account, device, kept).resultCode, 0);

    const std::string hugeBytes = "\"{\\\"autoSavedData\\\":[" + Repeat("7,", 500000) + "256]}\"";
    struct Case {
        const char* what;
        std::string body;
        int code;
    };
    const Case cases[] = {
        {"an empty body", "", 6},
        {"null", "null", 6},
        {"an array", "[1,2]", 6},
        {"an empty object", "{}", 6},
        {"a string", "\"save me\"", 6},
        {"a NUL byte", std::string("{\"GameServiceId\"\0:1}", 20), 6},
        {"text after the object", With(device, "KeyID", "11") + " {}", 6},
        {"a member twice", With(device, "Email", "\"\", \"Email\": \"\""), 6},
        {"invalid UTF-8 in a string", With(device, "AppUUID", "\"ab\xff\xfe\""), 6},
        {"an overlong UTF-8 slash", With(device, "AppUUID", "\"\xc0\xaf\""), 6},
        {"a lone surrogate", With(device, "Key", "\"\\ud800\""), 6},
        {"a bad escape", With(device, "Key", "\"\\x41\""), 6},
        {"the service id as a number", With(device, "GameServiceId", "1"), 6},
        {"the device id as null", With(device, "AppUUID", "null"), 6},
        {"the device info as an array", With(device, "DeviceInfo", "[]"), 6},
        {"the device model as a number", With(device, "DeviceInfo", "{\"DeviceModel\":3}"), 6},
        {"nesting a hundred thousand deep", With(device, "Extra", Repeat("[", 100000) + Repeat("]", 100000)), 6},
        {"an unclosed nesting", With(device, "Extra", Repeat("{\"a\":", 50000)), 6},
        {"a key set of 1e999", With(device, "KeyID", "1e999"), 3},
        {"a key set of -11", With(device, "KeyID", "-11"), 3},
        {"a key set of 11 and a fraction", With(device, "KeyID", "11.000000001"), 3},
        {"a key set written 011", With(device, "KeyID", "011"), 6},
        {"a byte of 10^21", With(device, "GameData", "\"{\\\"autoSavedData\\\":[1000000000000000000000]}\""), 6},
        {"a byte written 01", With(device, "GameData", "\"{\\\"autoSavedData\\\":[01]}\""), 6},
        {"a byte written 1.0", With(device, "GameData", "\"{\\\"autoSavedData\\\":[1.0]}\""), 6},
        {"a byte written 1e0", With(device, "GameData", "\"{\\\"autoSavedData\\\":[1e0]}\""), 6},
        {"a byte as true", With(device, "GameData", "\"{\\\"autoSavedData\\\":[true]}\""), 6},
        {"an unknown container member", With(device, "GameData", "\"{\\\"cheat\\\":[1]}\""), 6},
        {"half a million good bytes and one of 256", With(device, "GameData", hugeBytes), 6},
        {"half a million numbers in an unknown member, and a wrong key",
         With(device, "Extra", "[" + Repeat("1,", 500000) + "1]", "AAAA"), 4},
    };
    for (const Case& c : cases) {
        const auto a = m_client->Post(kSave, c.body);
        ASSERT_TRUE(a.transportOk) << c.what;
        EXPECT_EQ(a.httpStatus, 200) << c.what;
        ASSERT_TRUE(a.parsed) << c.what << ": " << a.body.substr(0, 200);
        EXPECT_EQ(a.resultCode, c.code) << c.what << ": " << a.description;
    }
    const auto after = m_client->Load(m_account, device);
    EXPECT_EQ(after.resultCode, 0);
    EXPECT_EQ(after.gameData, kept) << "no hostile body changed the save";
    EXPECT_TRUE(m_server.process().Running());
}

INSTANTIATE_TEST_SUITE_P(Stores, HostileBodies, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         test::StoreKindName);

// Few workers, short timeouts and a small per-address cap, so that a
// handful of bad clients would hold the whole server if nothing cut them
// off.
class HostileClients : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Prepare("",
                                     {{"workers", 4},
                                      {"rateLimits", {{"enabled", false}}},
                                      {"connections",
                                       {{"perAddress", 2},
                                        {"lifetimeSeconds", 3},
                                        {"readTimeoutSeconds", 1},
                                        {"keepAliveSeconds", 1},
                                        {"keepAliveRequests", 5}}}},
                                     error))
            << error;
        ASSERT_TRUE(m_server.Start(error)) << error;
        m_account = m_server.account();
        m_device = UniqueDevice("patient");
        ASSERT_EQ(m_server.Client()->Save(m_account, m_device, m_kept).resultCode, 0);
    }

    // A well-behaved client from 127.0.0.1 still gets its save loaded.
    void ExpectAGoodClientServed(const char* when) {
        auto client = m_server.Client();
        const auto a = client->Load(m_account, m_device);
        ASSERT_TRUE(a.transportOk) << when;
        EXPECT_EQ(a.resultCode, 0) << when;
        EXPECT_EQ(a.gameData, m_kept) << when;
    }

    test::RunningServer m_server;
    testing::Account m_account;
    std::string m_device;
    const std::string m_kept = ContainerJson({3, 1, 4, 1, 5}, {9});
};

TEST_F(HostileClients, SilentAndTricklingClientsAreCutOffAndTheServerGoesOn) {
    const int port = m_server.process().Port();
    // Trickling ones: TLS, then a request one byte at a time, each byte
    // inside the read timeout. Only the connection lifetime ends them. Two
    // addresses of two each fill the four workers.
    std::mutex trickleMutex;
    std::vector<std::unique_ptr<RawConnection>> trickling;
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        const std::string request = "POST /v1/userGameData/save/ HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        for (std::size_t i = 0; !stop; ++i) {
            {
                std::lock_guard lock(trickleMutex);
                for (auto& c : trickling) c->Send(i < request.size() ? request.substr(i, 1) : "a");
            }
            std::this_thread::sleep_for(300ms);
        }
    });
    const auto addTrickling = [&](const char* from) {
        auto c = std::make_unique<RawConnection>(port, true, from);
        ASSERT_TRUE(c->ok()) << from;
        std::lock_guard lock(trickleMutex);
        trickling.push_back(std::move(c));
    };
    addTrickling("127.0.0.2");
    addTrickling("127.0.0.2");
    // A third from a full address is shut at its handshake.
    RawConnection overCap(port, true, "127.0.0.2");
    EXPECT_FALSE(overCap.ok()) << "a third connection from one address is refused";
    addTrickling("127.0.0.3");
    addTrickling("127.0.0.3");
    // Silent ones: TCP only, never a byte. They wait for a worker, and then
    // the TLS handshake's read timeout ends them.
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 6; ++i) silent.push_back(std::make_unique<RawConnection>(port, false, "127.0.0.9"));

    ExpectAGoodClientServed("while four clients trickle");
    for (auto& c : trickling) EXPECT_TRUE(c->WaitClosed(5s)) << "the connection's lifetime ran out";
    stop = true;
    trickle.join();
    for (auto& c : silent) EXPECT_TRUE(c->WaitClosed(5s)) << "a silent connection is closed";
    ExpectAGoodClientServed("afterwards");
    EXPECT_EQ(m_server.process().Stop(), 0);
    const std::string log = m_server.process().Log();
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(log, counts, std::regex(R"(connections \((\d+) refused, (\d+) timed out\))"))) << log;
    EXPECT_GE(std::stoi(counts[1]), 1) << "the third from one address";
    EXPECT_GE(std::stoi(counts[2]), 4) << "the four trickling ones";
}

TEST_F(HostileClients, BodiesOverTheCapAndLyingLengthsAreRefused) {
    const int port = m_server.process().Port();
    {
        // Chunked, so no length says it is too big: refused before it is read.
        RawConnection c(port, true);
        ASSERT_TRUE(c.ok());
        ASSERT_TRUE(c.Send("POST /v1/userGameData/save/ HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
        const std::string chunk = "100000\r\n" + std::string(0x100000, '[') + "\r\n";
        for (int i = 0; i < 9 && c.ok(); ++i) c.Send(chunk);
        const std::string answer = c.Receive(3s);
        EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos) << answer.substr(0, 300);
        EXPECT_NE(answer.find("\"ResultCode\":6"), std::string::npos) << answer.substr(0, 300);
    }
    {
        // A length of a terabyte: refused without waiting for it.
        RawConnection c(port, true);
        ASSERT_TRUE(c.ok());
        ASSERT_TRUE(c.Send("POST /v1/userGameData/save/ HTTP/1.1\r\nHost: x\r\nContent-Length: 1099511627776\r\n\r\n{"));
        const std::string answer = c.Receive(3s);
        EXPECT_NE(answer.find("\"ResultCode\":6"), std::string::npos) << answer.substr(0, 300);
    }
    {
        // A length longer than what comes: the read timeout ends it.
        RawConnection c(port, true);
        ASSERT_TRUE(c.ok());
        ASSERT_TRUE(c.Send("POST /v1/userGameData/save/ HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{\"a\""));
        const std::string answer = c.Receive(4s);
        EXPECT_TRUE(c.ClosedByServer());
        EXPECT_EQ(answer.find("\"ResultCode\":0"), std::string::npos) << answer.substr(0, 300);
    }
    {
        // A header line of a megabyte.
        RawConnection c(port, true);
        ASSERT_TRUE(c.ok());
        c.Send("GET /health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(1 << 20, 'b') + "\r\n\r\n");
        const std::string answer = c.Receive(3s);
        EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos) << answer.substr(0, 300);
    }
    ExpectAGoodClientServed("after the oversized requests");
    EXPECT_TRUE(m_server.process().Running());
}

TEST_F(HostileClients, HundredsOfConnectionsAtOnceLeaveItServing) {
    const int port = m_server.process().Port();
    std::vector<std::unique_ptr<RawConnection>> flood;
    for (int i = 0; i < 300; ++i) {
        const std::string from = "127.0.1." + std::to_string(1 + i % 200);
        flood.push_back(std::make_unique<RawConnection>(port, false, from.c_str()));
    }
    int connected = 0;
    for (auto& c : flood) connected += c->ok();
    EXPECT_GT(connected, 200) << "the kernel took them; the server has to cope";
    // Half of them start a handshake and leave in the middle.
    for (std::size_t i = 0; i < flood.size(); i += 2) flood[i]->Send(std::string("\x16\x03\x01\x00\x05", 5));
    std::this_thread::sleep_for(100ms);
    flood.clear();
    // And sixteen good clients at once from one address: the per-address
    // cap lets two in at a time, so some are turned away, never crashed.
    std::atomic<int> served{0};
    std::vector<std::thread> good;
    for (int t = 0; t < 16; ++t) {
        good.emplace_back([&] {
            auto client = m_server.Client();
            const auto a = client->Load(m_account, m_device);
            if (a.transportOk && a.resultCode == 0 && a.gameData == m_kept) ++served;
        });
    }
    for (auto& t : good) t.join();
    EXPECT_GE(served, 1);
    ExpectAGoodClientServed("after the flood");
    EXPECT_TRUE(m_server.process().Running());
}

}  // namespace
}  // namespace vela::server
