// The promotion list and its pictures over TLS, the way the game asks for
// them: the fixed path with a new query every time, no cache, and nothing
// served but the list and picture files of the content folder.

#include <gtest/gtest.h>

#include <fstream>

#include "running_server.h"

namespace vela::server {
namespace {

constexpr const char* kListPath = "/RecommendationGamesLink/Farwick/GameLink.json";

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class Promotion : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Prepare("", nlohmann::json::object(), error)) << error;
        m_content = m_server.folder().Path() + "/content";
        WriteFile(m_content + kListPath, m_list);
        WriteFile(m_content + "/RecommendationGamesLink/Farwick/banner-big.png", m_picture);
        WriteFile(m_server.folder().Path() + "/private.png", "outside the folder");
        ASSERT_TRUE(m_server.Start(error)) << error;
        m_client = m_server.Client();
    }

    test::RunningServer m_server;
    std::string m_content;
    std::unique_ptr<testing::WireClient> m_client;
    const std::string m_list =
        R"({"datas":[{"GooglePlay":{"imageURL":"https://127.0.0.1/RecommendationGamesLink/Farwick/banner-big.png",)"
        R"("linkAddress":"https://example.org/game"},"AppleAppStore":{"imageURL":"","linkAddress":""},"Size":1}],)"
        R"("enable":true})";
    const std::string m_picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, '\0');
};

TEST_F(Promotion, ServesTheListWithAnyQueryAndNoCache) {
    for (const std::string query : {"", "?1766712345", "?1766712346", "?a=b&c"}) {
        const auto a = m_client->Get(kListPath + query);
        ASSERT_TRUE(a.transportOk) << query;
        EXPECT_EQ(a.httpStatus, 200) << query;
        EXPECT_EQ(a.body, m_list) << query;
        EXPECT_EQ(a.cacheControl, "no-cache") << query;
    }
    const auto picture = m_client->Get("/RecommendationGamesLink/Farwick/banner-big.png?x");
    EXPECT_EQ(picture.httpStatus, 200);
    EXPECT_TRUE(picture.body == m_picture) << "the picture's bytes as they are";

    // A new list is live at once.
    const std::string off = R"({"datas":[],"enable":false})";
    WriteFile(m_content + kListPath, off);
    EXPECT_EQ(m_client->Get(std::string(kListPath) + "?2").body, off);
}

TEST_F(Promotion, ServesNothingElse) {
    for (const std::string path :
         {"/RecommendationGamesLink/Farwick/missing.png", "/RecommendationGamesLink/Farwick/GameLink.json/",
          "/RecommendationGamesLink/Farwick/%2e%2e/%2e%2e/%2e%2e/private.png", "/../private.png",
          "/RecommendationGamesLink/Farwick/..%2f..%2f..%2fprivate.png", "/server.json", "/store/vela-server.sqlite3",
          "/certs/server-key.pem", "/", "/v1/userGameData/load/"}) {
        const auto a = m_client->Get(path);
        ASSERT_TRUE(a.transportOk) << path;
        EXPECT_NE(a.httpStatus, 200) << path << ": " << a.body.substr(0, 80);
        EXPECT_EQ(a.body.find("outside the folder"), std::string::npos) << path;
    }
    // A list over its cap of a megabyte is not served, and the log says why.
    WriteFile(m_content + kListPath, R"({"datas":[],"enable":true,"pad":")" + std::string(1 << 20, 'x') + "\"}");
    EXPECT_EQ(m_client->Get(kListPath).httpStatus, 404);
    EXPECT_NE(m_server.process().Log().find("content file over its size cap"), std::string::npos);
    // A POST of the list is no request for it.
    EXPECT_NE(m_client->Post(kListPath, "{}").httpStatus, 200);
}

TEST_F(Promotion, TheHealthEndpointNamesTheStore) {
    const auto a = m_client->Get("/health");
    EXPECT_EQ(a.httpStatus, 200);
    EXPECT_EQ(a.body, R"({"status":"ok","store":"sqlite"})");
}

}  // namespace
}  // namespace vela::server
