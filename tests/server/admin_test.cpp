// `vela-server admin` against the store a running server uses: list shows
// a device's saves newest first, restore brings an older one back as the
// one loads return, tag gives the device's name in the log.

#include <gtest/gtest.h>

#include <regex>

#include "running_server.h"

namespace vela::server {
namespace {

using test::StoreKind;
using test::UniqueDevice;
using testing::ContainerJson;
using testing::RunProgram;

// Runs the admin command as a separate process on the config file of the server under test, so
// both work on the same store while the server keeps answering the client.
class Admin : public test::ServerOnEachStore {
protected:
    // Rate limits are off so that the quick run of saves below is not refused.
    nlohmann::json Extra() const override { return {{"rateLimits", {{"enabled", false}}}}; }

    // Returns the exit code of the program and leaves its printed text in output; the config
    // option is added after the given arguments.
    int RunAdmin(const std::vector<std::string>& args, std::string& output) const {
        std::vector<std::string> argv{testing::ServerBinary(), "admin"};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back("--config");
        argv.push_back(m_server.configFile());
        return RunProgram(argv, &output);
    }

    // The save ids of `list`'s table, top to bottom.
    static std::vector<std::string> SaveIds(const std::string& listing) {
        std::vector<std::string> ids;
        // A row is an id, a date and time, a number and at least 16 hex digits. Only the id is
        // captured, and headings or notices do not match and are skipped.
        const std::regex row(R"(^(\d+) +\d{4}-\d\d-\d\d \d\d:\d\d:\d\d +\d+ +[0-9a-f]{16})");
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_search(line, m, row)) ids.push_back(m[1]);
        }
        return ids;
    }
};

TEST_P(Admin, ListsTheLastFiveAndRestoresAnOlderOneWhileTheServerRuns) {
    const std::string device = UniqueDevice("operator");
    std::string out;
    // A device without saves is not an error: the command exits with 0 and says so in its output.
    ASSERT_EQ(RunAdmin({"list", "--device", device}, out), 0) << out;
    EXPECT_NE(out.find("no saves for this device"), std::string::npos) << out;

    std::vector<std::string> payloads;
    for (int n = 0; n < 7; ++n) {
        // The first byte is the number of the save, so the seven payloads differ and a load shows
        // which one came back.
        payloads.push_back(ContainerJson({static_cast<std::uint8_t>(n), 10, 20}, {}));
        ASSERT_EQ(m_client->Save(m_account, device, payloads.back()).resultCode, 0);
    }
    ASSERT_EQ(RunAdmin({"list", "--device", device}, out), 0) << out;
    const std::vector<std::string> ids = SaveIds(out);
    // Seven saves were made but five are listed: newest first, those with payloads 6, 5, 4, 3 and
    // 2. Row ids[3] therefore belongs to payloads[3].
    ASSERT_EQ(ids.size(), 5u) << out;
    EXPECT_NE(out.find("(loads return this one)"), std::string::npos);
    EXPECT_EQ(out.find(payloads.back()), std::string::npos) << "the listing shows digests, not payloads";

    // Save 3 of 7 (the fourth row, newest first) is taken back.
    ASSERT_EQ(RunAdmin({"restore", "--device", device, "--save", ids[3]}, out), 0) << out;
    EXPECT_NE(out.find("save " + ids[3] + " is now the device's newest"), std::string::npos) << out;
    // Loaded through the running server, which has to see the change without a restart.
    const auto loaded = m_client->Load(m_account, device);
    EXPECT_EQ(loaded.resultCode, 0);
    EXPECT_EQ(loaded.gameData, payloads[3]);
    ASSERT_EQ(RunAdmin({"list", "--device", device}, out), 0) << out;
    const std::vector<std::string> after = SaveIds(out);
    ASSERT_EQ(after.size(), 5u);
    // Restoring puts an entry on top instead of deleting newer ones, so the former newest moves
    // from row 0 to row 1 and can itself be restored.
    EXPECT_EQ(after[1], ids[0]) << "the bad newest one stays, one below";

    // A save of another device, or one that is gone, is refused.
    const std::string other = UniqueDevice("other");
    ASSERT_EQ(m_client->Save(m_account, other, payloads[0]).resultCode, 0);
    ASSERT_EQ(RunAdmin({"list", "--device", other}, out), 0);
    const std::vector<std::string> otherIds = SaveIds(out);
    ASSERT_EQ(otherIds.size(), 1u);
    // The id exists in the store but under the other device, so restore must match the device as
    // well as the id. It exits with 1, and the load after it shows that nothing changed.
    EXPECT_EQ(RunAdmin({"restore", "--device", device, "--save", otherIds[0]}, out), 1);
    EXPECT_NE(out.find("the device has no save"), std::string::npos) << out;
    EXPECT_EQ(m_client->Load(m_account, device).gameData, payloads[3]);

    // tag names the device the way the log does.
    ASSERT_EQ(RunAdmin({"tag", "--device", device}, out), 0);
    // Only the first line of the output is the tag.
    const std::string tag = out.substr(0, out.find('\n'));
    EXPECT_EQ(tag.size(), 12u) << out;
    // The saves and loads above made the server log this device, so the same tag must be found
    // there.
    EXPECT_NE(m_server.process().Log().find("device " + tag), std::string::npos);
}

TEST_P(Admin, SaysWhatIsMissingAndTakesAServiceId) {
    std::string out;
    // Built by hand because RunAdmin would add the config option, and the first call has to go
    // without it.
    std::vector<std::string> argv{testing::ServerBinary(), "admin", "list", "--device", "d"};
    EXPECT_EQ(RunProgram(argv, &out), 1) << out;
    EXPECT_NE(out.find("no game service is configured"), std::string::npos) << out;
    // Extends the same command, so the config and the service id are all that differs between
    // failure and success.
    argv.insert(argv.end(), {"--config", m_server.configFile(), "--service", m_account.gameServiceId});
    EXPECT_EQ(RunProgram(argv, &out), 0) << out;
}

// Each test runs once per store kind, so listing and restoring must behave the same on SQLite and
// PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Stores, Admin, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         test::StoreKindName);

}  // namespace
}  // namespace vela::server
