// The cross-promotion notice in the booted game, on its real templates: the
// sample game's list from the data folder with its pictures, taps on a
// banner and on the social button through the checked opener, "close for
// today", the back key and the corner button, and lists from the reference
// server on loopback (the list off, sizes out of range, a hostile list,
// pictures that fail, an address the opener refuses).

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/net/net_settings.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_config.h"
#include "game/localisation/string_table.h"
#include "game/progress/opiton_setting_with_playing.h"
#include "game/progress/progress_storage.h"
#include "game/services/game_link_notice.h"
#include "game/ui/popup_manager.h"
#include "server/testing/server_process.h"
#include "tests/game/boot/boot_fixture.h"
#include "tests/support/recording_launcher.h"

namespace vela::boot_test {
namespace {

using game_link::TYPE;

// Truncating matters here: the same path is rewritten for case after case, and a shorter list must
// not keep the tail of a longer one.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Boots the whole game for each test and then replaces the two things a test has to control, the
// launcher that opens addresses and the source of today's date. Tests change today to move the
// calendar and read opened to see what a tap did.
class GameLinkNoticeTest : public BootTest {
protected:
    void Boot(const std::string& dataDir) {
        BootOptions options;
        options.dataDir = dataDir;
        // If the boot fails, the assertion leaves Boot at once and the replacements below are not
        // made.
        ASSERT_TRUE(BootToGame(options)) << Errors();
        orin::platform::Platform::Current().SetLauncher(std::make_unique<test_support::RecordingLauncher>(opened));
        // The lambda reads the member at each call, so a test reaches the next day just by
        // assigning to today.
        OpitonSettingWithPlaying::Get().SetTodaySource([this] { return today; });
        // Yesterday is stored as the day of the last closing, 19 when today is 20, so the notice
        // does not count as closed for today when a test begins.
        StoreClosedDay(today - 1);
    }
    static void StoreClosedDay(int day) {
        ProgressStorage::Get().prefs().SetInt(OpitonSettingWithPlaying::NoticeForceCloseCheckDAYKey, day);
    }
    static int StoredClosedDay() {
        // The default of -1 is none of the days used here, so a key that was never written cannot
        // pass for a stored day.
        return ProgressStorage::Get().prefs().GetInt(OpitonSettingWithPlaying::NoticeForceCloseCheckDAYKey, -1);
    }

    // Opens the notice as the store and the settings do and waits until its
    // list and every picture have come (a wall-clock wait: the list may come
    // from the server).
    GameLinkNotice* Open(bool forceClose = false) {
        PopupManager& popups = PopupManager::Ins();
        const int id = popups.GameAdLickNotice({}, forceClose);
        // The cast gives null both when no popup has this id and when the popup is of another
        // type.
        auto* notice = dynamic_cast<GameLinkNotice*>(popups.GetPopup(id));
        if (!notice) {
            std::string why;
            // The template is loaded once more only to learn the reason, which then goes into the
            // failure message.
            orin::Resources::Get().LoadTemplate(PopupManager::GAME_AD_NOTICE_PATH, why);
            ADD_FAILURE() << "the notice did not open: " << why;
            return nullptr;
        }
        const auto settled = [notice] {
            // Waits for the loading to end and not for data to be there, because a missing or
            // refused list ends with no data. Waiting for data would use up the full ten seconds
            // in those cases.
            if (!notice->controller() || notice->controller()->loading()) return false;
            for (GameLinkItem* item : notice->banners())
                if (item->pictureLoading()) return false;
            return true;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!settled() && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Two more frames pass after the last picture, before a test measures or taps. If time ran
        // out the notice is returned all the same, and the test's own checks have to catch it.
        Frames(2);
        return notice;
    }
    static std::vector<TYPE> Types(const GameLinkNotice* notice) {
        std::vector<TYPE> out;
        for (const GameLinkItem* item : notice->banners()) out.push_back(item->m_type);
        return out;
    }
    // Aims at the centre of the object's rectangle, so the object needs a RectTransform and has to
    // be laid out where a tap can reach it.
    void TapOn(orin::GameObject* go) { Tap(orin::ui::RectTransform::Of(go)->worldCenter()); }

    int today = 20;
    std::vector<std::string> opened;
};

TEST_F(GameLinkNoticeTest, TheSampleListShowsItsBannersAndTapsOpenTheirPages) {
    Boot(SampleData());
    // Checked before the notice opens as well, so that the same check afterwards really says
    // something about the notice.
    ASSERT_TRUE(Chat()->IsRunningOn());
    GameLinkNotice* notice = Open();
    ASSERT_NE(notice, nullptr) << Errors();
    EXPECT_EQ(notice->m_popupPanel->size(), orin::Vec2(800, 1312));
    EXPECT_EQ(notice->m_title->text(), StringTable::Get().Lang(PopupManager::GAME_AD_NOTICE_TITLE).content);
    EXPECT_FALSE(notice->m_forceCloseButton->gameObject()->activeSelf()) << "no corner button unless asked";
    EXPECT_EQ(Types(notice), (std::vector<TYPE>{TYPE::BIG, TYPE::NORMAL, TYPE::NORMAL, TYPE::NORMAL}));
    for (GameLinkItem* item : notice->banners()) {
        ASSERT_NE(item->m_adImage->sprite(), nullptr) << item->data().GooglePlay.imageURL;
        // Picture and banner are held to the same height, 360 for BIG and 180 for NORMAL, so a
        // sample picture is shown without being stretched vertically.
        const float height = item->m_type == TYPE::BIG ? 360.0f : 180.0f;
        EXPECT_EQ(item->m_adImage->sprite()->height(), height);
        EXPECT_EQ(orin::ui::RectTransform::Of(item->gameObject())->size(), orin::Vec2(720, height));
    }
    EXPECT_TRUE(Chat()->IsRunningOn()) << "opened on demand, the notice hides nothing";

    // The first banner is on screen; a tap opens its store page.
    GameLinkItem* first = notice->banners().front();
    TapOn(first->gameObject());
    ASSERT_EQ(opened.size(), 1u) << Errors();
    EXPECT_EQ(opened[0], first->data().GooglePlay.linkAddress);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the address begins with this prefix.
    EXPECT_EQ(opened[0].rfind("https://play.google.com/", 0), 0u) << opened[0];
    TapOn(notice->m_socialText->gameObject());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], GameLinkNotice::TwitterUrl());

    // "Close for today" closes it and remembers the day; the banners go back
    // to their pools.
    const std::vector<orin::Ref<orin::GameObject>> banners = [&] {
        // The objects are noted before the notice closes, since the checks after it need them when
        // the notice may no longer list them. A Ref can also tell whether its object is still
        // alive.
        std::vector<orin::Ref<orin::GameObject>> out;
        for (GameLinkItem* item : notice->banners()) out.emplace_back(item->gameObject());
        return out;
    }();
    // The stored day is 19 and today is 20, so the notice does not yet count as closed. After the
    // tap the stored day is 20 and the same question is answered with yes.
    EXPECT_FALSE(DataManager::GetNoticeForceCloseCheckDAY());
    TapOn(notice->m_closeTodayText->gameObject());
    EXPECT_FALSE(PopupManager::Ins().IsShowAnyPopup());
    EXPECT_EQ(StoredClosedDay(), 20);
    EXPECT_TRUE(DataManager::GetNoticeForceCloseCheckDAY());
    for (const auto& banner : banners) {
        ASSERT_TRUE(banner.IsAlive());
        EXPECT_FALSE(banner->activeSelf()) << "back in its pool";
    }
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(GameLinkNoticeTest, TheBackKeyClosesForTheDayAndTheCornerButtonDoesNot) {
    Boot(FixtureData());  // no list there: the notice stays empty, silently
    // Asking for the corner button is what makes it visible. The second opening below leaves it
    // out and finds it hidden.
    GameLinkNotice* notice = Open(true);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->banners().empty());
    ASSERT_TRUE(notice->m_forceCloseButton->gameObject()->activeInHierarchy());
    TapOn(notice->m_forceCloseButton->gameObject());
    EXPECT_FALSE(PopupManager::Ins().IsShowAnyPopup());
    // Still the 19 that Boot stored: this way of closing does not write the day.
    EXPECT_EQ(StoredClosedDay(), 19) << "the corner button forgets nothing and remembers nothing";

    notice = Open(false);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->m_forceCloseButton->gameObject()->activeSelf());
    PressBack();
    EXPECT_FALSE(PopupManager::Ins().IsShowAnyPopup());
    EXPECT_EQ(StoredClosedDay(), 20) << "the back key closes through Close";
    EXPECT_TRUE(DataManager::GetNoticeForceCloseCheckDAY());
    // The stored day stays 20, and only today moves on. The two no longer match, so the notice may
    // show again without anything being reset.
    today = 21;
    EXPECT_FALSE(DataManager::GetNoticeForceCloseCheckDAY()) << "the next day it shows again";
    EXPECT_TRUE(Chat()->IsRunningOn());
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(GameLinkNoticeTest, ListsFromTheReferenceServer) {
    std::string error;
    auto folder = vela::server::testing::ServerFolder::Make(error);
    ASSERT_TRUE(folder) << error;
    const std::filesystem::path content = std::filesystem::path(folder->Path()) / "content";
    const std::filesystem::path sample =
        std::filesystem::path(SampleData()) / "RecommendationGamesLink/Farwick/tidewatch_normal.png";
    std::filesystem::create_directories(content);
    // The folder has to exist before the copy, and copy_file refuses to overwrite by default,
    // which is fine in a folder made just for this test.
    std::filesystem::copy_file(sample, content / "good.png");
    WriteFile(content / "fake.png", "GIF89a, not a picture of a game");
    const std::string config = folder->WriteConfig({{"data", folder->Path() + "/store"}, {"content", content.string()}});
    auto server = vela::server::testing::ServerProcess::Start(vela::server::testing::ServerBinary(),
                                                              {"--config", config}, folder->Path(), error);
    ASSERT_TRUE(server) << error;
    Boot(SampleData());  // the sample game's texts
    orin::net::Settings().caFile = folder->Certificates().caFile;
    const std::string host = "https://127.0.0.1:" + std::to_string(server->Port()) + "/";
    // Set after the boot and before the first notice opens, so that its controller asks this
    // server and not the sample data folder.
    GameConfig::Get() = GameConfig::Parse(R"({"contentServerHost":")" + host + "\"}", folder->Path());
    // The size is pasted in without quotes, so "-1" becomes a JSON number and each case can choose
    // its own value.
    const auto entry = [&](const std::string& picture, const std::string& link, const std::string& size) {
        return R"({"GooglePlay":{"imageURL":")" + host + picture + R"(","linkAddress":")" + link +
               R"("},"Size":)" + size + "}";
    };

    // Holds, for one list, the banners expected in order, whether each of them has a sprite, and
    // how many reports the whole opening may leave.
    struct Case {
        const char* what;
        std::string list;
        std::vector<TYPE> types;
        std::vector<bool> pictures;
        int reports;
    };
    // In the second row four entries give two banners: sizes 2 and -1 are passed over in silence,
    // and the missing picture leaves its BIG banner in place without a sprite. The row with two
    // faults in one entry still expects a single report, as the list is refused as a whole.
    const Case cases[] = {
        {"the list off", R"({"datas":[)" + entry("good.png", "https://s/a", "0") + R"(],"enable":false})",
         {TYPE::EMPTY}, {false}, 0},
        {"sizes 0, 1 and others; a missing picture",
         R"({"enable":true,"datas":[)" + entry("good.png", "https://s/a", "0") + "," +
             entry("missing.png", "https://s/b", "1") + "," + entry("good.png", "https://s/c", "2") + "," +
             entry("good.png", "https://s/d", "-1") + "]}",
         {TYPE::NORMAL, TYPE::BIG}, {true, false}, 0},
        {"a picture that is not one", R"({"enable":true,"datas":[)" + entry("fake.png", "https://s/a", "1") + "]}",
         {TYPE::BIG}, {false}, 1},
        {"a hostile list", R"({"enable":true,"datas":[{"GooglePlay":{"imageURL":5},"Size":"big"}]})", {}, {}, 1},
        {"not JSON at all", "<html>maintenance</html>", {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        // The server keeps running while its file is replaced, and the notice opened next loads
        // the list anew.
        WriteFile(content / game_link::Controller::JSON_PATH, c.list);
        GameLinkNotice* notice = Open();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(Types(notice), c.types);
        const auto banners = notice->banners();
        // Stops at the shorter of the two lists. A wrong number of banners has already been
        // reported by the check of the types, and this loop must not read past either end.
        for (std::size_t i = 0; i < banners.size() && i < c.pictures.size(); ++i)
            EXPECT_EQ(banners[i]->m_adImage && banners[i]->m_adImage->sprite(), c.pictures[i]) << i;
        EXPECT_EQ(static_cast<int>(errors.size()), c.reports) << Errors();
        // Tests for an empty list of types first, because the refused lists expect no banner and
        // have no first type to look at.
        if (!c.types.empty() && c.types[0] == TYPE::EMPTY) {
            // The empty banner speaks the player's language (Japanese here).
            EXPECT_EQ(banners[0]->m_text->text(), StringTable::Get().Lang(GameLinkNotice::EMPTY_TEXT).content);
            // The fixed text is checked as well as the table entry, since the comparison above
            // would also pass if the table gave another language.
            EXPECT_EQ(banners[0]->m_text->text(), "まだ内容がありません。");
            TapOn(banners[0]->gameObject());
            EXPECT_TRUE(opened.empty()) << "the empty banner opens nothing";
        }
        // Closes this notice before the next case opens its own, so the cases do not pile up on
        // the screen.
        notice->ForceClose();
        Frames(1);
    }

    // A list whose banner names an address the opener refuses: the tap opens
    // nothing and says so.
    WriteFile(content / game_link::Controller::JSON_PATH,
              R"({"enable":true,"datas":[)" + entry("good.png", "file:///etc/passwd", "1") + "]}");
    errors.clear();
    GameLinkNotice* notice = Open();
    ASSERT_NE(notice, nullptr);
    // An assertion and not an expectation, because the next line reads the first banner.
    ASSERT_EQ(notice->banners().size(), 1u);
    // The list and the picture are both in order here, so the one report counted below comes from
    // the tap.
    TapOn(notice->banners()[0]->gameObject());
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("OpenURL: address refused"), std::string::npos) << errors[0];
    notice->ForceClose();
}

}  // namespace
}  // namespace vela::boot_test
