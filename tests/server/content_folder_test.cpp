/*
 * Checks the class that turns a request path into a file below one root folder. Read returns the
 * body and content type, or nothing when the path, the kind of file or its size is refused;
 * CheckList returns a description of what is wrong with the game list, or an empty string. The
 * tests lay out real files, links and special files on disk and then ask for them by path.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "server/content_folder.h"
#include "test_folder.h"

namespace vela::server {
namespace {

using test::TestFolder;

// Serves both as a body to be returned byte for byte and as a list CheckList finds no problem in.
// Its AppleAppStore addresses are empty, so they must be present but may be blank.
constexpr const char* kList =
    R"({"datas":[{"GooglePlay":{"imageURL":"https://x/RecommendationGamesLink/Farwick/b1.png","linkAddress":"https://s/1"},)"
    R"("AppleAppStore":{"imageURL":"","linkAddress":""},"Size":0}],"enable":true})";

TEST(ContentFolder, ServesTheListAndPicturesAndNothingElse) {
    // A second folder, so that leak.png links to a file that exists but lies outside the content
    // root. alias.jpg links to one inside and is served.
    TestFolder outside;
    const std::string secret = outside.Write("secret.png", "not yours");
    TestFolder folder;
    folder.Write("content/RecommendationGamesLink/Farwick/GameLink.json", kList);
    folder.Write("content/RecommendationGamesLink/Farwick/b1.png", "PNG1");
    folder.Write("content/banners/Big-2.JPG", "JPG2");
    folder.Write("content/RecommendationGamesLink/Farwick/other.json", "{}");
    folder.Write("content/RecommendationGamesLink/Farwick/.hidden.png", "hidden");
    folder.Write("content/RecommendationGamesLink/Farwick/notes.txt", "text");
    folder.Write("content/big.png", std::string(2048, 'x'));
    folder.Write("content/small.png", std::string(1024, 'x'));
    // This directory and the FIFO below have picture names, so the name alone can't rule them out.
    // Opening a FIFO for reading normally waits for a writer, which would hang the test.
    std::filesystem::create_directories(folder.path() / "content/dir.png");
    std::filesystem::create_symlink(secret, folder.path() / "content/leak.png");
    std::filesystem::create_symlink(folder.path() / "content/banners/Big-2.JPG", folder.path() / "content/alias.jpg");
    ::mkfifo((folder.path() / "content/fifo.png").c_str(), 0600);

    // The 1024 is the cap for pictures: small.png has exactly that size and passes, big.png has
    // 2048 and is refused.
    const ContentFolder content(folder.path() / "content", {512, 1024});
    struct Case {
        const char* path;
        const char* body;  // nullptr: refused
        const char* type;
    };
    // The path text itself is judged: the double slash and the trailing newline are refused
    // although b1.png exists. Of the two JSON files only GameLink.json is served.
    const Case cases[] = {
        {"/RecommendationGamesLink/Farwick/GameLink.json", kList, "application/json"},
        {"/RecommendationGamesLink/Farwick/b1.png", "PNG1", "image/png"},
        {"/banners/Big-2.JPG", "JPG2", "image/jpeg"},
        {"/alias.jpg", "JPG2", "image/jpeg"},
        {"/small.png", nullptr, "image/png"},  // filled in below: exactly at the cap
        {"/big.png", nullptr, nullptr},
        {"/RecommendationGamesLink/Farwick/other.json", nullptr, nullptr},
        {"/RecommendationGamesLink/Farwick/.hidden.png", nullptr, nullptr},
        {"/RecommendationGamesLink/Farwick/notes.txt", nullptr, nullptr},
        {"/RecommendationGamesLink/Farwick/../../../secret.png", nullptr, nullptr},
        {"/RecommendationGamesLink//Farwick/b1.png", nullptr, nullptr},
        {"/leak.png", nullptr, nullptr},
        {"/dir.png", nullptr, nullptr},
        {"/fifo.png", nullptr, nullptr},
        {"/missing.png", nullptr, nullptr},
        {"/RecommendationGamesLink/Farwick/b1.png\n", nullptr, nullptr},
        {"/b1 .png", nullptr, nullptr},
        {"RecommendationGamesLink/Farwick/GameLink.json", nullptr, nullptr},
        {"/", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto file = content.Read(c.path);
        // This must come before the test for a null body, which would take the row for a refusal.
        if (std::string_view(c.path) == "/small.png") {
            ASSERT_TRUE(file) << "a picture exactly at its cap";
            EXPECT_EQ(file->body.size(), 1024u);
            continue;
        }
        if (!c.body) {
            EXPECT_FALSE(file) << c.path;
            continue;
        }
        ASSERT_TRUE(file) << c.path;
        EXPECT_EQ(file->body, c.body) << c.path;
        EXPECT_EQ(file->contentType, c.type) << c.path;
    }
    // The reason is an optional second argument, left out in the loop above.
    ContentFolder::Refusal refusal{};
    EXPECT_FALSE(content.Read("/big.png", &refusal));
    EXPECT_EQ(refusal, ContentFolder::Refusal::TooLarge);
    EXPECT_EQ(content.CheckList(), "");
}

TEST(ContentFolder, NamesWhatIsWrongWithAList) {
    struct Case {
        const char* list;
        const char* problem;
    };
    // The first five rows each break one thing, down to a Size given as a string. The last shows
    // that an empty, disabled list is in order.
    const Case cases[] = {
        {"{not json", "not valid JSON"},
        {R"({"enable":true})", "no \"datas\" array"},
        {R"({"datas":[]})", "no \"enable\" flag"},
        {R"({"datas":[{"GooglePlay":{"imageURL":"u"},"Size":0}],"enable":true})", "lacks"},
        {R"({"datas":[{"GooglePlay":{"imageURL":"u","linkAddress":"l"},"Size":"0"}],"enable":true})", "lacks"},
        {R"({"datas":[],"enable":false})", ""},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        folder.Write("RecommendationGamesLink/Farwick/GameLink.json", c.list);
        // Here the test folder itself is the root, with no content folder between.
        const ContentFolder content(folder.path(), {});
        const std::string problem = content.CheckList();
        // Needs its own comparison, since find("") succeeds in any string and would let every
        // problem through.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.list;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.list << " -> " << problem;
        }
    }
    TestFolder empty;
    EXPECT_EQ(ContentFolder(empty.path(), {}).CheckList(), "") << "no list is no problem";
}

}  // namespace
}  // namespace vela::server
