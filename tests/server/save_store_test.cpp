// Both stores behind the same interface: the history of the last five
// saves, restore, separation of devices and services, concurrent saves,
// and large payloads read back byte for byte.

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "server/save_store.h"
#include "server/server_log.h"
#include "server/testing/wire_client.h"
#include "store_kind.h"
#include "test_folder.h"

namespace vela::server {
namespace {

using test::StoreKind;
using test::UniqueDevice;

// Runs every TEST_P below once on a SQLite store in a scratch folder and once on PostgreSQL, both
// reached only through the SaveStore pointer that SetUp fills. Tests write with Save or Restore
// and judge the result through Load and List, so they rest on no table layout. Device ids come
// from UniqueDevice because the PostgreSQL database is shared by the run. The plain TESTs at the
// end open stores themselves, to check reopening, a different history depth and the errors of a
// failed open.
class SaveStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        std::string error;
        if (GetParam() == StoreKind::Sqlite) {
            m_store = OpenSqliteStore((m_folder.path() / "store").string(), kDefaultHistoryDepth, error);
        } else {
            std::string connection;
            // A skip leaves SetUp here with m_store still null; gtest then does not run the test
            // body.
            VELA_POSTGRES_OR_SKIP(connection);
            m_store = OpenPostgresStore(connection, kDefaultHistoryDepth, 8, error);
        }
        // A fatal failure in SetUp also keeps the body from running, so the tests use m_store
        // without checking it.
        ASSERT_TRUE(m_store) << error;
    }

    // The number becomes the first byte, so payloads differ only for numbers that differ modulo
    // 256: 256 would equal 0. The tests stay within 0 to 200.
    static std::string Payload(int n) { return testing::ContainerJson({static_cast<std::uint8_t>(n), 1, 2}, {}); }

    // Declared before m_store, so it is destroyed after it: the store closes while its folder
    // object still exists.
    test::TestFolder m_folder;
    std::unique_ptr<SaveStore> m_store;
};

TEST_P(SaveStoreTest, KeepsTheLastFiveSavesAndRestoresAnyOfThem) {
    const std::string device = UniqueDevice("history");
    std::string loaded;
    EXPECT_EQ(m_store->Load("svc", device, loaded), StoreStatus::Empty);
    // Seven saves into a history of five push out 1 and 2, leaving 7, 6, 5, 4, 3 from newest to
    // oldest.
    for (int n = 1; n <= 7; ++n) ASSERT_EQ(m_store->Save("svc", device, Payload(n)), StoreStatus::Ok) << n;

    std::vector<StoredSave> saves;
    ASSERT_EQ(m_store->List("svc", device, saves), StoreStatus::Ok);
    ASSERT_EQ(saves.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        // Index 0 must hold save 7 and index 4 save 3.
        EXPECT_EQ(saves[i].gameData, Payload(7 - static_cast<int>(i))) << "newest first";
        if (i > 0) {
            // Ids must rise with each save of a device, since the list is newest first.
            EXPECT_LT(saves[i].id, saves[i - 1].id);
        }
        EXPECT_GT(saves[i].savedAtUnix, 1600000000);
    }
    ASSERT_EQ(m_store->Load("svc", device, loaded), StoreStatus::Ok);
    EXPECT_EQ(loaded, Payload(7));

    // Taking back a bad upload: save 4 becomes the newest, nothing newer is lost
    // but the oldest beyond five.
    std::int64_t newId = 0;
    // Index 3 is save 7 - 3 = 4.
    ASSERT_EQ(m_store->Restore("svc", device, saves[3].id, newId), StoreStatus::Ok);
    // Restore adds a new save with a higher id instead of moving the old one, so the history
    // becomes 4, 7, 6, 5, 4 and save 3 drops out.
    EXPECT_GT(newId, saves[0].id);
    ASSERT_EQ(m_store->Load("svc", device, loaded), StoreStatus::Ok);
    EXPECT_EQ(loaded, Payload(4));
    std::vector<StoredSave> after;
    ASSERT_EQ(m_store->List("svc", device, after), StoreStatus::Ok);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[0].id, newId);
    EXPECT_EQ(after[1].gameData, Payload(7));
    EXPECT_EQ(after[4].gameData, Payload(4)) << "the original stays in the history too";

    // A save id of another device, or one pruned away, restores nothing.
    const std::string other = UniqueDevice("other");
    ASSERT_EQ(m_store->Save("svc", other, Payload(99)), StoreStatus::Ok);
    std::vector<StoredSave> otherSaves;
    ASSERT_EQ(m_store->List("svc", other, otherSaves), StoreStatus::Ok);
    // The id exists, but under another device, so a lookup by id alone would wrongly succeed here.
    EXPECT_EQ(m_store->Restore("svc", device, otherSaves[0].id, newId), StoreStatus::Empty);
    // One below the smallest id listed earlier, so it cannot be a save this device still has.
    EXPECT_EQ(m_store->Restore("svc", device, saves[4].id - 1, newId), StoreStatus::Empty);
    // The two refused restores must leave the newest save as it was.
    ASSERT_EQ(m_store->Load("svc", device, loaded), StoreStatus::Ok);
    EXPECT_EQ(loaded, Payload(4));
    EXPECT_TRUE(m_store->Healthy());
}

TEST_P(SaveStoreTest, KeepsDevicesAndServicesApart) {
    const std::string device = UniqueDevice("apart");
    ASSERT_EQ(m_store->Save("svc-a", device, Payload(1)), StoreStatus::Ok);
    ASSERT_EQ(m_store->Save("svc-b", device, Payload(2)), StoreStatus::Ok);
    // This id merely extends the first one, so a store that matched by prefix would return payload
    // 3 below.
    ASSERT_EQ(m_store->Save("svc-a", device + "x", Payload(3)), StoreStatus::Ok);
    std::string loaded;
    ASSERT_EQ(m_store->Load("svc-a", device, loaded), StoreStatus::Ok);
    EXPECT_EQ(loaded, Payload(1));
    ASSERT_EQ(m_store->Load("svc-b", device, loaded), StoreStatus::Ok);
    EXPECT_EQ(loaded, Payload(2));
    EXPECT_EQ(m_store->Load("svc-c", device, loaded), StoreStatus::Empty);
    // Ids that look like SQL are only ids.
    const std::string tricky = device + "'; DROP TABLE saves; --";
    ASSERT_EQ(m_store->Save("svc-a", tricky, Payload(4)), StoreStatus::Ok);
    ASSERT_EQ(m_store->Load("svc-a", tricky, loaded), StoreStatus::Ok);
    EXPECT_EQ(loaded, Payload(4));
    // The first device still loads, so the quoted SQL was stored as text and the table is still
    // there.
    ASSERT_EQ(m_store->Load("svc-a", device, loaded), StoreStatus::Ok);
}

TEST_P(SaveStoreTest, SavesFromManyThreadsAllLandAndTheHistoryComesBackToFive) {
    const std::string device = UniqueDevice("busy");
    constexpr int kThreads = 8;
    constexpr int kEach = 6;
    std::vector<std::thread> threads;
    // Atomic because all eight threads may add to it at once.
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it; the rest is captured
        // by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Each thread also saves a device of its own, in order.
                if (m_store->Save("svc", device, Payload(t * kEach + i)) != StoreStatus::Ok) ++failures;
                // Only one thread writes to this device, so its newest save is certain: payload 5,
                // the last of 0 to 5.
                if (m_store->Save("svc", device + "-" + std::to_string(t), Payload(i)) != StoreStatus::Ok) ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    for (int t = 0; t < kThreads; ++t) {
        std::string loaded;
        ASSERT_EQ(m_store->Load("svc", device + "-" + std::to_string(t), loaded), StoreStatus::Ok);
        EXPECT_EQ(loaded, Payload(kEach - 1)) << "thread " << t << "'s last save is its device's newest";
    }
    // Saves racing for one device may leave a row more than five for a
    // moment; the next save prunes to five.
    ASSERT_EQ(m_store->Save("svc", device, Payload(200)), StoreStatus::Ok);
    std::vector<StoredSave> saves;
    ASSERT_EQ(m_store->List("svc", device, saves), StoreStatus::Ok);
    EXPECT_EQ(saves.size(), 5u);
    EXPECT_EQ(saves[0].gameData, Payload(200));
}

TEST_P(SaveStoreTest, LargePayloadsComeBackByteForByte) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(5);
    std::vector<std::uint8_t> autoSaved(600000);
    for (auto& b : autoSaved) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> collectible(256);
    // Every byte value from 0 to 255 appears once.
    for (int i = 0; i < 256; ++i) collectible[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    const std::string payload = testing::ContainerJson(autoSaved, collectible);
    // Guards the test itself: it needs more than 2.5 characters of text per random byte to count
    // as large.
    ASSERT_GT(payload.size(), 1500000u);
    const std::string device = UniqueDevice("large");
    ASSERT_EQ(m_store->Save("svc", device, payload), StoreStatus::Ok);
    std::string loaded;
    ASSERT_EQ(m_store->Load("svc", device, loaded), StoreStatus::Ok);
    // Compared as a bool so that a mismatch does not print two texts of over a megabyte.
    EXPECT_TRUE(loaded == payload);
}

INSTANTIATE_TEST_SUITE_P(Stores, SaveStoreTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         test::StoreKindName);

TEST(SqliteStore, AnsweredSavesSurviveReopeningAndTheFolderIsPrivate) {
    test::TestFolder folder;
    const std::string path = (folder.path() / "store").string();
    std::string error;
    {
        // The inner block destroys this store before the same path is opened again, so the later
        // reads come from disk.
        auto store = OpenSqliteStore(path, 3, error);
        ASSERT_TRUE(store) << error;
        // Saves 0 to 4 at depth three leave 4, 3, 2. The payloads are bare digits, so the store
        // must take text that is no container.
        for (int n = 0; n < 5; ++n) ASSERT_EQ(store->Save("svc", "d", std::to_string(n)), StoreStatus::Ok);
    }
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);
    auto store = OpenSqliteStore(path, 3, error);
    ASSERT_TRUE(store) << error;
    std::vector<StoredSave> saves;
    ASSERT_EQ(store->List("svc", "d", saves), StoreStatus::Ok);
    ASSERT_EQ(saves.size(), 3u) << "a history of three, as asked";
    EXPECT_EQ(saves[0].gameData, "4");
    EXPECT_EQ(saves[2].gameData, "2");
}

TEST(SqliteStore, AnUnwritableFolderIsAClearError) {
    std::string error;
    // On Linux not even root can create a folder under /proc, so this fails whatever user runs the
    // tests.
    EXPECT_FALSE(OpenSqliteStore("/proc/vela-no-such-place/store", 5, error));
    EXPECT_NE(error.find("/proc/vela-no-such-place/store"), std::string::npos) << error;
}

TEST(PostgresStore, AnUnreachableDatabaseIsAClearError) {
    // The failure is expected, so logging is off for its duration. The checks below are non-fatal
    // EXPECTs, so the line that turns it on again is reached even when one fails.
    SetLogEnabled(false);
    std::string error;
    // A free port should have no listener, and connect_timeout bounds the wait to about two
    // seconds if no refusal comes.
    const std::string connection = "host=127.0.0.1 port=" + std::to_string(testing::FreeLoopbackPort()) +
                                   " user=vela dbname=postgres password=hunter2secret connect_timeout=2";
    EXPECT_FALSE(OpenPostgresStore(connection, 5, 4, error));
    EXPECT_NE(error.find("cannot connect to PostgreSQL"), std::string::npos) << error;
    EXPECT_EQ(error.find("hunter2secret"), std::string::npos) << "the password stays out of messages: " << error;
    SetLogEnabled(true);
}

}  // namespace
}  // namespace vela::server
