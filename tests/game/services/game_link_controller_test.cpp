// The cross-promotion list: read from the reference server over TLS on
// loopback (the fixed path, a new query each second) or from the data
// folder, hostile lists read as no list with one report, and the banners a
// list gives the notice.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/core/world.h"
#include "engine/net/net_settings.h"
#include "engine/net/web_request.h"
#include "game/core/game_config.h"
#include "engine/render/png_file.h"
#include "game/services/game_link_controller.h"
#include "game/services/game_link_picture.h"
#include "game/services/recommendation_games_link_group.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "tests/support/recording_launcher.h"
#include "server/testing/server_process.h"

namespace vela::game_link {
namespace {

using namespace std::chrono_literals;

// Three entries whose Size values are 0, 1 and 2, in that order. Only the first has an
// AppleAppStore block, so reading this list also shows that an entry may do without one. The raw
// strings are joined with nothing between them, so the commas at their ends belong to the JSON.
constexpr const char* kList =
    R"({"datas":[)"
    R"({"GooglePlay":{"imageURL":"https://h/RecommendationGamesLink/Farwick/a.png","linkAddress":"https://s/a"},)"
    R"("AppleAppStore":{"imageURL":"i","linkAddress":"l"},"Size":0},)"
    R"({"GooglePlay":{"imageURL":"https://h/b.png","linkAddress":"https://s/b"},"Size":1},)"
    R"({"GooglePlay":{"imageURL":"https://h/c.png","linkAddress":"https://s/c"},"Size":2}],"enable":true})";

// The folders are made first because an ofstream does not create them. The stream is a temporary,
// so the file is flushed and closed before the function returns and a load started next reads it
// whole.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(GameLinkList, ReadsTheListAndRefusesWhatIsNotOne) {
    std::string error;
    const auto list = Controller::Parse(kList, error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->datas.size(), 3u);
    EXPECT_TRUE(list->enable);
    EXPECT_EQ(list->datas[0].GooglePlay.imageURL, "https://h/RecommendationGamesLink/Farwick/a.png");
    EXPECT_EQ(list->datas[0].GooglePlay.linkAddress, "https://s/a");
    EXPECT_EQ(list->datas[0].AppleAppStore.linkAddress, "l");
    EXPECT_EQ(list->datas[1].Size, 1);
    EXPECT_EQ(list->datas[2].Size, 2);

    // The entry is valid by itself, so in the row that repeats it the number of entries is the
    // only ground for refusal.
    const std::string entry = R"({"GooglePlay":{"imageURL":"x","linkAddress":"y"},"Size":0})";
    std::string many = R"({"enable":true,"datas":[)";
    // Writes one entry more than the cap, with a comma before each but the first.
    for (std::size_t i = 0; i < Controller::MAX_ENTRIES + 1; ++i) many += (i ? "," : "") + entry;
    many += "]}";
    // The field says holds a part of the expected reason, not the whole text, so a message may
    // gain detail without breaking its row.
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    // Several rows guard against a quiet conversion: 0.5 cut to a whole number would be 0, and
    // 4294967296 is 2^32, which also becomes 0 when narrowed to 32 bits. Both would then pass as a
    // valid Size. The last row is well-formed JSON whose padding alone reaches the byte cap, so
    // the text around it takes it over.
    const Case cases[] = {
        {"not JSON", "{datas:", "not JSON"},
        {"an array", "[]", "not a JSON object"},
        {"datas as an object", R"({"datas":{},"enable":true})", "datas is not an array"},
        {"no enable", R"({"datas":[]})", "enable is not"},
        {"enable as a string", R"({"datas":[],"enable":"true"})", "enable is not"},
        {"Size as a string", R"({"datas":[{"GooglePlay":{"imageURL":"x","linkAddress":"y"},"Size":"1"}],"enable":true})",
         "entry 0: Size is not a whole number"},
        {"Size as a fraction", R"({"datas":[{"GooglePlay":{"imageURL":"x","linkAddress":"y"},"Size":0.5}],"enable":true})",
         "Size"},
        {"Size beyond an int", R"({"datas":[{"GooglePlay":{"imageURL":"x","linkAddress":"y"},"Size":4294967296}],"enable":true})",
         "Size"},
        {"no GooglePlay", R"({"datas":[{"AppleAppStore":{"imageURL":"x","linkAddress":"y"},"Size":0}],"enable":true})",
         "GooglePlay is not an object"},
        {"an address as a number", R"({"datas":[{"GooglePlay":{"imageURL":1,"linkAddress":"y"},"Size":0}],"enable":true})",
         "imageURL and linkAddress"},
        {"an entry as a string", R"({"datas":["game"],"enable":true})", "entry 0: not an object"},
        {"more entries than the cap", many, "more than 32"},
        {"over the size cap", R"({"datas":[],"enable":true,"x":")" + std::string(Controller::MAX_LIST_BYTES, 'x') + "\"}",
         "over its 64 KiB"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a reason left by an earlier one cannot satisfy the
        // search below.
        std::string why;
        EXPECT_FALSE(Controller::Parse(c.text, why)) << c.what;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
}

TEST(GameLinkList, GivesTheNoticeItsBannersInListOrder) {
    std::string error;
    const auto list = Controller::Parse(kList, error);
    // Size 0 gives NORMAL and Size 1 gives BIG. The third entry is skipped without ending the list
    // or leaving a gap.
    EXPECT_EQ(BannerTypes(list), (std::vector<TYPE>{TYPE::NORMAL, TYPE::BIG})) << "Size 2 adds nothing";
    // The parsed list is const, so the switch is changed on a copy. With enable false the three
    // entries no longer count and one EMPTY banner stands in for them.
    auto off = list;
    off->enable = false;
    EXPECT_EQ(BannerTypes(off), std::vector<TYPE>{TYPE::EMPTY});
    // No list at all differs from a list that is off: it gives no banner, not even the EMPTY one.
    // A list that is on but has no entries, checked next, gives none either.
    EXPECT_TRUE(BannerTypes(std::nullopt).empty());
    EXPECT_EQ(BannerTypes(GamesLinkData{{}, true}), std::vector<TYPE>{});
}

TEST(GameLinkList, AsksTheHostsFixedPathWithTheSecondAsItsQuery) {
    const Controller c("https://content.example");
    EXPECT_EQ(c.jsonURL(), "https://content.example/RecommendationGamesLink/Farwick/GameLink.json");
    // The second follows the question mark as a bare number, without a parameter name.
    EXPECT_EQ(c.RequestUrl(1766712345), c.jsonURL() + "?1766712345");
    // A host with a trailing slash and one without must give the same address, with a single slash
    // before the path.
    EXPECT_EQ(Controller("https://content.example/").jsonURL(), c.jsonURL());
    // Neighbouring seconds give different addresses, so a cache that goes by address cannot answer
    // one with the other's list.
    EXPECT_NE(c.RequestUrl(1766712345), c.RequestUrl(1766712346));
}

// A world that steps until a load has ended.
class GameLinkLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The world is made current before a test creates a controller or starts a download, and
        // its reports are copied into errors, where the tests count them. The copy is needed
        // because a string_view does not own its text.
        world.MakeCurrent();
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
    }

    // Loads and steps frames until the callback has run; false if it did
    // not within ten seconds.
    bool LoadAndWait(Controller& c) {
        int calls = 0;
        c.Load([&] { ++calls; });
        // The limit is wall-clock time, since a real server may be answering, while each step
        // moves the world by a sixtieth of a second however long it really took. The short sleep
        // keeps the loop from spinning through thousands of frames.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
            world.Step(1.0 / 60.0);
            std::this_thread::sleep_for(2ms);
        }
        // Three more frames after the loop give a second, unwanted callback the chance to arrive
        // and be counted.
        for (int i = 0; i < 3; ++i) world.Step(1.0 / 60.0);
        EXPECT_LE(calls, 1) << "the callback runs once";
        // Answers false both when the callback never came and when it came more than once.
        return calls == 1;
    }

    orin::World world;
    std::vector<std::string> errors;
};

TEST_F(GameLinkLoad, ReadsTheListFromTheReferenceServerOverTls) {
    std::string error;
    auto folder = vela::server::testing::ServerFolder::Make(error);
    ASSERT_TRUE(folder) << error;
    const std::filesystem::path content = folder->Path() + "/content";
    WriteFile(content / Controller::JSON_PATH, kList);
    // The store and the content folder are kept apart, and the list goes into the content folder
    // under the same relative path that the controller asks for. WriteConfig gives back what the
    // server takes as its --config argument.
    const std::string config = folder->WriteConfig({{"data", folder->Path() + "/store"}, {"content", content.string()}});
    auto server = vela::server::testing::ServerProcess::Start(vela::server::testing::ServerBinary(),
                                                              {"--config", config}, folder->Path(), error);
    ASSERT_TRUE(server) << error;
    // The client has to know the folder's certificate authority before the first load, or the TLS
    // connection to this server could not be verified.
    orin::net::Settings().caFile = folder->Certificates().caFile;

    // The host from the game's settings, as scripts/serve writes it.
    const std::string host = "https://127.0.0.1:" + std::to_string(server->Port()) + "/";
    // This must come before the controller is made: one built without an argument takes its host
    // from the game's settings, as the next check shows. The raw string ends with the quote that
    // opens the value, and the last piece closes it.
    GameConfig::Get() = GameConfig::Parse(R"({"contentServerHost":")" + host + "\"}", folder->Path());
    Controller c;
    EXPECT_EQ(c.jsonURL(), host + std::string(Controller::JSON_PATH));
    ASSERT_TRUE(LoadAndWait(c));
    ASSERT_TRUE(c.gameLinkData());
    EXPECT_EQ(c.gameLinkData()->datas.size(), 3u);
    // Three entries are read but only two banners come of them, because Size 2 has no banner.
    EXPECT_EQ(BannerTypes(c.gameLinkData()).size(), 2u);
    EXPECT_TRUE(errors.empty());

    // A hostile list: no list, one report, and the callback still runs.
    WriteFile(content / Controller::JSON_PATH, R"({"datas":[{"GooglePlay":{},"Size":"big"}],"enable":true})");
    // The same controller loads again while it still holds the good list. The refused one has to
    // clear that, not leave the old entries in place.
    ASSERT_TRUE(LoadAndWait(c));
    EXPECT_FALSE(c.gameLinkData());
    ASSERT_EQ(errors.size(), 1u);
    // The report is the parser's reason with the controller's own prefix in front, and it names
    // the entry by its index from zero.
    EXPECT_NE(errors[0].find("GameLink: entry 0"), std::string::npos) << errors[0];

    // No server: silent, no list, the callback runs.
    server->Stop();
    // The report of the refused list is dropped here, or the check for silence below would count
    // it.
    errors.clear();
    ASSERT_TRUE(LoadAndWait(c));
    EXPECT_FALSE(c.gameLinkData());
    // The text after the check is evaluated only if the check fails, and then errors has a first
    // element to show.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(GameLinkLoad, ReadsTheDataFolderWithNoHostAndOnlyTheLastLoadCallsBack) {
    std::string error;
    auto folder = vela::server::testing::ServerFolder::Make(error);
    ASSERT_TRUE(folder) << error;
    WriteFile(std::filesystem::path(folder->Path()) / Controller::JSON_PATH, kList);
    // File addresses are resolved against this root, so it is set before the load. The list lies
    // in it under the same relative path as on a server.
    orin::net::SetFileRoot(folder->Path());
    Controller c("");
    // With an empty host the request is a plain file address, and the second passed in leaves no
    // query on it.
    EXPECT_EQ(c.RequestUrl(1), orin::net::FileUrl(Controller::JSON_PATH));
    ASSERT_TRUE(LoadAndWait(c));
    ASSERT_TRUE(c.gameLinkData());
    EXPECT_EQ(c.gameLinkData()->datas[1].GooglePlay.linkAddress, "https://s/b");

    // A second Load replaces the first one's callback.
    int first = 0;
    int second = 0;
    // Both calls are made before any frame is stepped, so the first load is still under way when
    // the second takes its place.
    c.Load([&] { ++first; });
    c.Load([&] { ++second; });
    // A fixed number of frames and not a wait for the second callback, so that a late call of the
    // first would be seen as well.
    for (int i = 0; i < 10; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(c.gameLinkData());

    // A controller that goes before its request ends is not called into.
    {
        // The controller is destroyed at the end of this block with its load just begun and no
        // frame stepped. The frames after the block are where a stray callback would show itself.
        Controller gone("");
        gone.Load([&] { ADD_FAILURE() << "called after its controller went"; });
    }
    for (int i = 0; i < 10; ++i) world.Step(1.0 / 60.0);
}

// A banner's picture from the reference server: a PNG within its caps
// becomes a sprite of the whole picture; anything else none, with one
// report for a refused picture and silence for a missing one.
TEST_F(GameLinkLoad, DownloadsPicturesWithinTheirCaps) {
    std::string error;
    auto folder = vela::server::testing::ServerFolder::Make(error);
    ASSERT_TRUE(folder) << error;
    const std::filesystem::path content = std::filesystem::path(folder->Path()) / "content";
    // A failed assertion in here leaves only the lambda, not the test. The missing file would then
    // show up as a failed case further down.
    const auto writePng = [&](const char* name, int width, int height) {
        orin::render::PixelImage image(width, height);
        // Byte i holds i times 7, cut to eight bits, so neighbouring bytes differ and alpha varies
        // too. Byte 7 is 49, the value looked for in the downloaded sprite.
        for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<std::uint8_t>(i * 7);
        std::filesystem::create_directories(content);
        ASSERT_TRUE(orin::render::WritePngWithAlpha(content / name, image, error)) << error;
    };
    writePng("banner.png", 64, 24);
    // One pixel over the side limit and a single row high, so the file stays small and the width
    // is what gets it refused.
    writePng("wide.png", MAX_PICTURE_SIDE + 1, 1);
    WriteFile(content / "fake.png", "GIF89a not a png at all");
    // Random bytes after a PNG signature do not compress: over the byte cap.
    std::string big = std::string("\x89PNG\r\n\x1a\n", 8);
    // With the eight signature bytes in front, the file ends up eight bytes over the cap. The
    // bytes come from a fixed formula, so each run serves the same file.
    for (std::size_t i = 0; i < MAX_PICTURE_BYTES; ++i) big += static_cast<char>((i * 2654435761u) >> 13);
    WriteFile(content / "big.png", big);
    const std::string config = folder->WriteConfig({{"data", folder->Path() + "/store"}, {"content", content.string()}});
    auto server = vela::server::testing::ServerProcess::Start(vela::server::testing::ServerBinary(),
                                                              {"--config", config}, folder->Path(), error);
    ASSERT_TRUE(server) << error;
    orin::net::Settings().caFile = folder->Certificates().caFile;
    const std::string base = "https://127.0.0.1:" + std::to_string(server->Port()) + "/";

    struct Case {
        const char* name;
        bool sprite;
        bool reported;
    };
    for (const Case c : {Case{"banner.png", true, false}, Case{"wide.png", false, true}, Case{"fake.png", false, true},
                         Case{"big.png", false, true}, Case{"missing.png", false, false}}) {
        errors.clear();
        int calls = 0;
        orin::SpriteRef got;
        // The callback also runs when there is no picture and then passes a null sprite, so the
        // loop below can wait on calls alone. The variables it writes to are declared before
        // request and so outlive it.
        auto request = DownloadPicture(base + c.name, [&](orin::SpriteRef s) {
            ++calls;
            got = std::move(s);
        });
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
            world.Step(1.0 / 60.0);
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_EQ(calls, 1) << c.name;
        EXPECT_EQ(got != nullptr, c.sprite) << c.name;
        // A picture that arrives and is refused leaves one report, while a missing one leaves
        // none. That is why wide, fake and big differ here from missing, though none of the four
        // gives a sprite.
        EXPECT_EQ(errors.size(), c.reported ? 1u : 0u) << c.name;
        if (got) {
            EXPECT_EQ(got->width(), 64);
            EXPECT_EQ(got->height(), 24);
            EXPECT_EQ(got->pivot.x, 0.5f);
            // Byte 7 is the alpha of the second pixel, written above as 7 times 7. Finding 49
            // shows that the pixels came through unchanged.
            EXPECT_EQ(got->texture->Pixels()[7], static_cast<std::uint8_t>(49)) << "the picture's own pixels";
        }
    }
}

// The link buttons on a real list from the reference server: entry i to
// button i, shown once its picture is there, hidden when it fails, none
// past the buttons; a tap opens the address through the checked opener.
TEST_F(GameLinkLoad, LinkButtonsShowTheEntriesWhosePicturesCame) {
    std::string error;
    auto folder = vela::server::testing::ServerFolder::Make(error);
    ASSERT_TRUE(folder) << error;
    const std::filesystem::path content = std::filesystem::path(folder->Path()) / "content";
    orin::render::PixelImage picture(40, 20);
    std::filesystem::create_directories(content / "RecommendationGamesLink/Farwick");
    ASSERT_TRUE(orin::render::WritePngWithAlpha(content / "RecommendationGamesLink/Farwick/one.png", picture, error));
    // The file two.png is left out on purpose, so the second button's picture fails. This one
    // exists, but its entry is the third and the group has only two buttons.
    ASSERT_TRUE(orin::render::WritePngWithAlpha(content / "RecommendationGamesLink/Farwick/three.png", picture, error));
    const std::string config = folder->WriteConfig({{"data", folder->Path() + "/store"}, {"content", content.string()}});
    auto server = vela::server::testing::ServerProcess::Start(vela::server::testing::ServerBinary(),
                                                              {"--config", config}, folder->Path(), error);
    ASSERT_TRUE(server) << error;
    orin::net::Settings().caFile = folder->Certificates().caFile;
    const std::string host = "https://127.0.0.1:" + std::to_string(server->Port()) + "/";
    const std::string path = host + "RecommendationGamesLink/Farwick/";
    // Only the switch and the first entry's address vary. In the nested braces a list of pairs
    // that each start with a string becomes a JSON object, and the list of three such objects
    // becomes the array.
    const auto writeList = [&](bool enable, const std::string& firstLink) {
        WriteFile(content / Controller::JSON_PATH,
                  nlohmann::json{{"enable", enable},
                                 {"datas",
                                  {{{"GooglePlay", {{"imageURL", path + "one.png"}, {"linkAddress", firstLink}}}, {"Size", 0}},
                                   {{"GooglePlay", {{"imageURL", path + "two.png"}, {"linkAddress", "https://s/two"}}},
                                    {"Size", 1}},
                                   {{"GooglePlay", {{"imageURL", path + "three.png"}, {"linkAddress", "https://s/3"}}},
                                    {"Size", 2}}}}}
                      .dump());
    };
    GameConfig::Get() = GameConfig::Parse(R"({"contentServerHost":")" + host + "\"}", folder->Path());
    std::vector<std::string> launched;
    // Addresses that pass the opener end up in launched and no browser is started, so the tests
    // can compare what would have been opened.
    orin::platform::Platform::Current().SetLauncher(std::make_unique<vela::test_support::RecordingLauncher>(launched));

    // A group of two buttons, built the way a template builds it.
    struct Group {
        orin::GameObject* root;
        RecommendationGamesLinkGroup* group;
        std::vector<orin::GameObject*> buttons;
    };
    const auto makeGroup = [&](const char* name) {
        Group g;
        // The root starts inactive and is switched on only after both buttons are in linkButtons,
        // so the group has its full list when it wakes. The order of that list decides which entry
        // a button gets.
        g.root = world.CreateObject(name, nullptr, false);
        g.group = g.root->AddComponent<RecommendationGamesLinkGroup>();
        for (int i = 0; i < 2; ++i) {
            orin::GameObject* b = world.CreateObject("Link" + std::to_string(i), g.root);
            b->AddComponent<orin::ui::Image>();
            auto* button = b->AddComponent<orin::ui::Button>();
            auto* link = b->AddComponent<LinkButton>();
            button->onClick.AddListener([link] { link->OnClick(); });
            g.group->linkButtons.emplace_back(link);
            g.buttons.push_back(b);
        }
        g.root->SetActive(true);
        return g;
    };
    // Steps until the list has come and no picture is on the way; answers
    // how many buttons show.
    const auto stepUntilLoaded = [&](const Group& g) {
        const auto settled = [&] {
            // Until the list is there no picture has been asked for, so checking the pictures
            // alone would pass too early. A list that is off still counts as data and settles with
            // no picture to wait for.
            if (!g.group->controller() || !g.group->controller()->gameLinkData()) return false;
            for (const auto& link : g.group->linkButtons)
                if (link->pictureLoading()) return false;
            return true;
        };
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline && !settled()) {
            world.Step(1.0 / 60.0);
            std::this_thread::sleep_for(2ms);
        }
        // Asked once more after the loop, so running out of time is a failure of its own and not
        // just a wrong count of buttons.
        EXPECT_TRUE(settled());
        int shown = 0;
        for (auto* b : g.buttons) shown += b->activeSelf();
        return shown;
    };

    writeList(true, "https://store.example/one");
    Group g = makeGroup("Links");
    EXPECT_FALSE(g.buttons[0]->activeSelf()) << "hidden until the picture is there";
    EXPECT_EQ(stepUntilLoaded(g), 1);
    EXPECT_TRUE(g.buttons[0]->activeSelf());
    EXPECT_FALSE(g.buttons[1]->activeSelf()) << "its picture is missing";
    EXPECT_NE(g.buttons[0]->GetComponent<orin::ui::Image>()->sprite(), nullptr);
    // The button whose picture failed has still been given its entry. It is only hidden, and the
    // entries after it do not move up.
    EXPECT_EQ(g.group->linkButtons[1]->data().GooglePlay.linkAddress, "https://s/two");
    // The press runs through the onClick listener into the link button, which hands the address on
    // to the launcher set above.
    g.buttons[0]->GetComponent<orin::ui::Button>()->Press();
    EXPECT_EQ(launched, std::vector<std::string>{"https://store.example/one"});

    // A list that is off shows nothing; an address outside the opener's
    // allowlist opens nothing.
    writeList(false, "https://store.example/one");
    Group off = makeGroup("Off");
    EXPECT_EQ(stepUntilLoaded(off), 0);
    writeList(true, "javascript:alert(1)");
    Group hostile = makeGroup("Hostile");
    // The picture is a good one, so the button shows as usual. The address is judged only when the
    // button is tapped.
    EXPECT_EQ(stepUntilLoaded(hostile), 1);
    hostile.buttons[0]->GetComponent<orin::ui::Button>()->Press();
    EXPECT_EQ(launched.size(), 1u) << "the hostile address was not opened";
}

}  // namespace
}  // namespace vela::game_link
