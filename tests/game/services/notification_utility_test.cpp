// The notice banner built from its shipped template over the sample game's
// atlases, fed as in play (the progress store's affinity changes, the story
// player's queue, direct appends) and driven frame by frame with taps.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"
#include "game/core/define.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_storage.h"
#include "game/progress/progress_notices.h"
#include "game/services/notification_queue.h"
#include "game/services/notification_utility.h"
#include "tests/game/content/content_test_support.h"

namespace vela {
namespace {

using MessageType = NotificationUtility::MessageType;
using testing::LoadCsv;

// The fixture advances time in steps of this length, so an event is noticed at a step boundary.
// The time checks therefore allow margins such as 1.5 * kFrame, which is 25 ms.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kBannerHeight = 232.0f;  // the template's
constexpr const char* kTemplate = "Prefabs/Managers/NotificationUtility";

// UI texts in the English column (the string table's language until one is set).
std::string LanguageCsv() {
    std::string csv = "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n";
    // The codes join up with the tables loaded in SetUp: 1100 to 1103 are the characters'
    // notiTextID values, and 2103 is the informationCode of achievement 2003.
    const std::pair<int, const char*> rows[] = {
        {Define::ALBUM_UNLOCK_TXT, "New history entry"},
        {Define::ACHIEVEMENT_UNLOCK_TXT, "Achievement unlocked"},
        {1100, "Ari"}, {1101, "Juno"}, {1102, "Tae"}, {1103, "Nell"},
        {2103, "Keeper's Apprentice"},
    };
    // Three commas put the text in the fourth column, eng, and the trailing ones leave the later
    // languages empty. The text is not quoted, so a comma inside it would shift the columns.
    for (const auto& [code, eng] : rows) csv += std::to_string(code) + ",,," + eng + ",,,,,,,,,,,,\n";
    return csv;
}

// Drops everything from a "<" to the next ">", so a check can compare the words and line breaks of
// a text without fixing its markup.
std::string WithoutTags(const std::string& rich) { return std::regex_replace(rich, std::regex("<[^>]*>"), ""); }

// Builds a world with one banner under a canvas and small content tables. A test posts notices,
// advances the frames with Step, StepUntil or Watch, and reads the banner's state through the
// small accessors. Messages reported on the way collect in errors.
class BannerTest : public testing::WorldWithErrors {
protected:
    // The progress the notices come from lives in a folder of the test's own.
    std::filesystem::path saveDir = std::filesystem::temp_directory_path() /
                                    ("vela_banner_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void TearDown() override { std::filesystem::remove_all(saveDir); }

    void SetUp() override {
        // Progress left behind by a run that ended before TearDown would otherwise be read back as
        // this test's own.
        std::filesystem::remove_all(saveDir);
        ProgressStorageSettings storage;
        storage.folder = saveDir.string();
        // Opened before the DataManager calls further down, so that the progress they change
        // belongs to this test's folder.
        ProgressStorage::Open(storage);
        orin::Resources::Of(world).SetRoot(std::string(VELA_SOURCE_DIR) + "/assets/resources");
        // Both sets of component types are registered before the template is loaded and
        // instantiated, because the template's objects are built from them.
        orin::ComponentRegistry& registry = orin::ComponentRegistry::Of(world);
        orin::ui::RegisterComponents(registry);
        NotificationUtility::Register(registry);

        LoadCsv(TableKind::Language, LanguageCsv());
        // A character's name and face are found through codes. Character 1 has notiTextID 1101,
        // which is "Juno" in the language table, and profileImageCode 202, which the source list
        // below turns into Profile/prof_juno.
        LoadCsv(TableKind::Character,
                "num,type,nameCode,notiTextID,profileImageCode,wallpaperImageCode,infoTextID\n"
                "0,0,1000,1100,201,301,1200\n"
                "1,1,1001,1101,202,302,1201\n"
                "2,1,1002,1102,203,303,1202\n"
                "3,1,1003,1103,204,304,1203\n");
        LoadCsv(TableKind::SourceList,
                "Num,Image\n201,Profile/prof_ari\n202,Profile/prof_juno\n203,Profile/prof_tae\n"
                "204,Profile/prof_nell\n");
        // Achievement 2003 points to text 2103 through informationCode, which is where the second
        // line of its notice comes from.
        LoadCsv(TableKind::Achievement,
                "num,imageCode,informationCode,exclusiveThumbnail,discriptionCode,HintCode\n"
                "2003,604,2103,604,2203,2303\n");
        for (int id = 0; id < 3; ++id) DataManager::SetCharacterState(id, true);  // Nell (3) stays locked
        // Starting at 50 leaves room in both directions. In StatChangeTexts character 0 goes from
        // 50 to 47, and adding 150 then gives 197, which the store holds at 100.
        for (int id = 0; id < 4; ++id) DataManager::SetCharacterStat(id, 50);

        orin::GameObject* canvas = world.CreateObject("MainCanvas");
        canvas->AddComponent<orin::ui::RectTransform>();
        canvas->AddComponent<orin::ui::Canvas>();
        orin::TemplateRef banner = orin::Resources::Of(world).Load<orin::Template>(kTemplate);
        ASSERT_NE(banner, nullptr) << (errors.empty() ? "" : errors.back());
        ASSERT_NE(banner->Instantiate(canvas), nullptr);

        utility = NotificationUtility::Ins();
        ASSERT_NE(utility, nullptr);
        // What AppMain links: the short name looked up in the atlases.
        utility->getSprite = [this](std::string_view raw) -> orin::SpriteRef {
            // The source list gives a path with a folder, while the atlas knows the short name:
            // "Profile/prof_juno" becomes "prof_juno" and is looked up as
            // "Atlas/Profile:prof_juno". For a name without a slash, npos + 1 wraps to 0 and the
            // whole name is kept.
            const std::string_view name = raw.substr(raw.find_last_of('/') + 1);
            std::string error;
            return orin::Resources::Of(world).FindSprite("Atlas/Profile:" + std::string(name), error);
        };
        // Comes after the sprite lookup is set and the starting stats are in place, so each test
        // begins with an empty queue and a parked banner.
        utility->Initialize();
        // The streamed message is evaluated only when the check fails, so errors.front() is not
        // reached on an empty list. The same pattern closes several tests below.
        ASSERT_TRUE(errors.empty()) << errors.front();
    }

    orin::ui::RectTransform* rect() const { return orin::ui::RectTransform::Of(utility->gameObject()); }
    // 0 is fully on screen and kBannerHeight is parked above the canvas. A slide-in lowers the
    // value and a slide-out raises it.
    float Y() const { return rect()->anchoredPosition().y; }
    std::string Text() const { return utility->text->text(); }
    std::string Text2() const { return utility->text2->text(); }
    // Looks at the whole parent chain, so a part that is itself switched on but sits under an
    // inactive parent counts as hidden.
    static bool Shown(const orin::Component* c) { return c->gameObject()->activeInHierarchy(); }
    // A missing sprite gives "(none)", so a failed comparison prints a readable name instead of
    // dereferencing null.
    std::string ThumbnailName() const {
        const orin::SpriteRef& s = utility->thumbnail->sprite();
        return s ? s->name : std::string("(none)");
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    }
    // Steps until `done` holds; fails the test after `maxSeconds` of frames.
    template <class Pred>
    void StepUntil(Pred done, double maxSeconds, const char* what) {
        // Turns simulated seconds into a number of steps, about 120 for 2.0 s, so the limit does
        // not depend on how fast the machine runs.
        const int limit = static_cast<int>(maxSeconds / kFrame);
        int n = 0;
        while (!done() && n++ < limit) Step();
        // The condition is evaluated once more here, so it must have no side effects. A failed
        // ASSERT leaves this helper but not the calling test, whose later checks still run and may
        // fail as well.
        ASSERT_TRUE(done()) << "not reached within " << maxSeconds << " s: " << what;
    }
    // Goes through pointer input instead of calling Close, so it also covers the way from a tap to
    // the banner. The position is read at call time because the image moves with the banner. Press
    // and release are both queued before the single step.
    void TapCloseImage() {
        orin::ui::RectTransform* close = orin::ui::RectTransform::Of(utility->close_img->gameObject());
        const orin::Vec2 at = close->worldCenter();
        world.input().PushPointerDown(at);
        world.input().PushPointerUp(at);
        Step();
    }

    // One notice as the player saw it: its text, when the banner started to
    // move down, came to rest on screen and started back up.
    struct Showing {
        std::string text;
        // World times in seconds; -1 means not seen yet. Watch tests for that mark so that it
        // records the first occurrence and does not overwrite it.
        double slideStart = -1, shownAt = -1, slideOutAt = -1, hiddenAt = -1;
    };
    // Watches the banner until the queue is empty and the banner is parked.
    std::vector<Showing> Watch(double maxSeconds) {
        // Works purely from how Y changes between two frames, plus the queue state for stopping.
        // If time runs out, the list is returned as it stands, possibly with -1 in its last entry,
        // so callers check its size first.
        std::vector<Showing> seen;
        float last = Y();
        const int limit = static_cast<int>(maxSeconds / kFrame);
        for (int i = 0; i < limit; ++i) {
            Step();
            const double now = world.time().time;
            const float y = Y();
            // A downward move opens a new entry only if the previous one has been seen parked
            // again; the remaining frames of the same slide-in therefore add nothing.
            if (y < last && (seen.empty() || seen.back().hiddenAt >= 0)) {
                // The text object that is switched on tells which of the two texts carries this
                // notice. The move seen now began at the previous frame, hence now - kFrame.
                seen.push_back({utility->text->gameObject()->activeSelf() ? Text() : Text2(), now - kFrame});
            }
            if (!seen.empty()) {
                Showing& s = seen.back();
                // The exact comparison relies on the slide ending precisely on its target and not
                // merely close to it.
                if (y == 0.0f && s.shownAt < 0) s.shownAt = now;
                if (y > last && s.slideOutAt < 0) s.slideOutAt = now - kFrame;
                // Requiring a different previous position records the arrival at the parked
                // height, not a frame spent resting there.
                if (y == kBannerHeight && last != kBannerHeight && s.hiddenAt < 0) s.hiddenAt = now;
            }
            last = y;
            // Between two notices the banner may be idle while the queue still holds the next one,
            // so both are checked. The test on seen keeps the loop going until a first notice has
            // appeared.
            if (!utility->IsRunning() && utility->messageQueue().empty() && !seen.empty()) break;
        }
        return seen;
    }

    // Set by SetUp. The component belongs to an object of the world, and the fixture merely
    // borrows it.
    NotificationUtility* utility = nullptr;
};

TEST_F(BannerTest, TheTemplateParksAnEmptyBannerAboveTheCanvas) {
    EXPECT_FLOAT_EQ(utility->delayToDisappear, 2.5f);
    ASSERT_NE(utility->achievementUnlockNotificationThumbnail, nullptr);
    ASSERT_NE(utility->historyUnlockNotificationThumbnail, nullptr);
    EXPECT_EQ(utility->achievementUnlockNotificationThumbnail->name, "ic_noti_achievement");
    EXPECT_EQ(utility->historyUnlockNotificationThumbnail->name, "ic_noti_history");

    EXPECT_FLOAT_EQ(Y(), kBannerHeight);
    const orin::Rect parked = rect()->worldBounds();
    EXPECT_FLOAT_EQ(parked.x, 0.0f);
    EXPECT_FLOAT_EQ(parked.width, 1080.0f);
    // World y grows upwards and the canvas is 1920 high. Parked at 232 the bottom edge is at 1920;
    // at 0 it is at 1688, so the top edge meets the canvas's top.
    EXPECT_FLOAT_EQ(parked.y, 1920.0f) << "its bottom edge sits on the canvas's top edge";
    EXPECT_FLOAT_EQ(utility->m_BackGround->alpha(), 0.0f);
    EXPECT_FALSE(Shown(utility->thumbnail.Get()));
    EXPECT_FALSE(Shown(utility->close_img.Get()));
    // At rest the first text object stays on although it is empty, and the second is off. A system
    // message swaps the two.
    EXPECT_TRUE(Shown(utility->text.Get()));
    EXPECT_FALSE(Shown(utility->text2.Get()));
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Text2(), "");

    // Shown, it spans the top of the canvas.
    utility->Append(MessageType::AchievementUnlocked);
    StepUntil([&] { return Y() == 0.0f; }, 2.0, "slide-in");
    const orin::Rect shown = rect()->worldBounds();
    EXPECT_FLOAT_EQ(shown.y + shown.height, 1920.0f);
    EXPECT_FLOAT_EQ(shown.width, 1080.0f);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BannerTest, InitializeDropsWhatWasPostedBefore) {
    DataManager::AdjustCharacterStat(0, 4);       // through the progress store
    NotificationQueue::Get().Append("early");     // as the story player posts
    utility->Append(MessageType::HistoryUnlocked);
    // All three routes end up in the same queue: the progress store, the shared notification queue
    // and the banner's own Append.
    ASSERT_EQ(utility->messageQueue().size(), 3u);
    utility->Initialize();
    EXPECT_TRUE(utility->messageQueue().empty());
    // Two seconds is longer than a slide-in, so a notice that had survived would have moved the
    // banner by now.
    Step(120);
    EXPECT_FLOAT_EQ(Y(), kBannerHeight);
    EXPECT_FALSE(utility->IsRunning());
}

TEST_F(BannerTest, ThreeStatChangesOfOneStepFollowEachOtherInOrder) {
    // One story step: three affinity commands.
    DataManager::AdjustCharacterStat(0, -3);
    DataManager::AdjustCharacterStat(1, 3);
    DataManager::AdjustCharacterStat(2, 5);
    // One notice takes a slide in, 2.5 s of rest and a slide out. With slides of 0.85 s that is
    // 4.2 s, so three need about 12.6 s of the 20 allowed.
    const std::vector<Showing> seen = Watch(20.0);

    ASSERT_EQ(seen.size(), 3u);
    // A loss is red and keeps its minus sign; a gain is green and is written without a plus.
    EXPECT_EQ(seen[0].text, "Ari  <color=red>-3</color>");
    EXPECT_EQ(seen[1].text, "Juno  <color=green>3</color>");
    EXPECT_EQ(seen[2].text, "Tae  <color=green>5</color>");
    const double slide = NotificationUtility::SLIDE_DURATION;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Showing& s = seen[i];
        SCOPED_TRACE(s.text);
        EXPECT_NEAR(s.shownAt - s.slideStart, slide, 1.5 * kFrame);
        EXPECT_NEAR(s.slideOutAt - s.shownAt, 2.5, 1.5 * kFrame) << "each stays its configured time";
        EXPECT_NEAR(s.hiddenAt - s.slideOutAt, slide, 1.5 * kFrame);
        if (i > 0) {
            // The half frame absorbs rounding, since slideStart is itself computed by taking one
            // frame off the observed time.
            EXPECT_GE(s.slideStart, seen[i - 1].hiddenAt - kFrame / 2) << "one at a time";
            EXPECT_LE(s.slideStart - seen[i - 1].hiddenAt, 1.5 * kFrame) << "the next follows at once";
        }
    }
    EXPECT_FLOAT_EQ(utility->m_BackGround->alpha(), 0.0f);
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(Shown(utility->thumbnail.Get()));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BannerTest, StatChangeTexts) {
    struct Case {
        int id;
        int delta;
        const char* text;
        const char* face;
    };
    const Case cases[] = {
        {0, -3, "Ari  <color=red>-3</color>", "prof_ari"},
        {1, 3, "Juno  <color=green>3</color>", "prof_juno"},
        {2, 0, "Tae  <color=green>0</color>", "prof_tae"},
        // The change as asked for, though the stat stops at 100.
        {0, 150, "Ari  <color=green>150</color>", "prof_ari"},
        {1, -200, "Juno  <color=red>-200</color>", "prof_juno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DataManager::AdjustCharacterStat(c.id, c.delta);
        // Posting alone changes nothing on screen; the notice is taken from the queue and set up
        // in the next step.
        Step();
        ASSERT_TRUE(utility->IsRunning());
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(ThumbnailName(), c.face);
        EXPECT_TRUE(Shown(utility->thumbnail.Get()));
        EXPECT_TRUE(Shown(utility->close_img.Get()));
        EXPECT_FALSE(Shown(utility->text2.Get()));
        EXPECT_FLOAT_EQ(utility->m_BackGround->alpha(), NotificationUtility::BACKGROUND_ALPHA);
        // The next case must find the banner idle, or its notice would wait in the queue and the
        // checks after one step would read the old one.
        StepUntil([&] { return !utility->IsRunning(); }, 6.0, "the notice ends");
    }
    EXPECT_EQ(DataManager::GetCharacterStat(0), 100) << "the store clamps; the banner does not";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BannerTest, UnlockNoticesShowTheirPictureAndText) {
    struct Case {
        MessageType type;
        const char* text;
        const char* picture;
    };
    const Case cases[] = {
        {MessageType::AchievementUnlocked, "Achievement unlocked", "ic_noti_achievement"},
        {MessageType::HistoryUnlocked, "New history entry", "ic_noti_history"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        utility->Append(c.type);
        Step();
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(ThumbnailName(), c.picture);
        EXPECT_TRUE(Shown(utility->thumbnail.Get()));
        StepUntil([&] { return !utility->IsRunning(); }, 6.0, "the notice ends");
    }
}

TEST_F(BannerTest, AnUnlockedAchievementIsNamedUnderTheNotice) {
    // Through the progress store, as a story command unlocks it: the notice
    // carries the achievement's id.
    DataManager::SetAchievementState(2003, true);
    // Checked before the step, while the notice is still queued, so its type and id can be read
    // from the message itself.
    ASSERT_EQ(utility->messageQueue().size(), 1u);
    EXPECT_EQ(utility->messageQueue().messages().front().messageType, MessageType::AchievementUnlocked);
    EXPECT_EQ(utility->messageQueue().messages().front().Id, 2003);
    Step();
    const std::string text = WithoutTags(Text());
    EXPECT_EQ(text, "Achievement unlocked\nKeeper's Apprentice") << Text();
    EXPECT_EQ(ThumbnailName(), "ic_noti_achievement");
    StepUntil([&] { return !utility->IsRunning(); }, 6.0, "the notice ends");

    // Unlocked again, it says nothing; a notice without an id names nothing.
    DataManager::SetAchievementState(2003, true);
    EXPECT_TRUE(utility->messageQueue().empty());
    utility->Append(MessageType::AchievementUnlocked);
    Step();
    EXPECT_EQ(Text(), "Achievement unlocked");
    StepUntil([&] { return !utility->IsRunning(); }, 6.0, "the notice ends");

    // An id the content does not know is reported and the notice still shows.
    utility->Append(MessageType::AchievementUnlocked, 2999);
    Step();
    EXPECT_EQ(Text(), "Achievement unlocked");
    EXPECT_TRUE(utility->IsRunning());
    // An ASSERT, because errors.back() on the next line needs at least one entry. That line looks
    // for the id alone, which leaves the wording of the report free.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("2999"), std::string::npos) << errors.back();
}

TEST_F(BannerTest, ASystemMessageUsesTheSecondTextWithoutThumbnail) {
    NotificationQueue::Get().Append("The storm is coming.");  // as the story's show command posts it
    DataManager::AdjustCharacterStat(1, 2);
    Step();
    ASSERT_TRUE(utility->IsRunning());
    EXPECT_FALSE(Shown(utility->thumbnail.Get()));
    EXPECT_FALSE(Shown(utility->text.Get()));
    EXPECT_TRUE(Shown(utility->text2.Get()));
    EXPECT_EQ(Text2(), "The storm is coming.");
    EXPECT_TRUE(Shown(utility->close_img.Get()));
    EXPECT_FLOAT_EQ(utility->m_BackGround->alpha(), NotificationUtility::BACKGROUND_ALPHA);

    // The stat change after it switches back to the first text and the face.
    StepUntil([&] { return Text() != ""; }, 6.0, "the stat change");
    EXPECT_EQ(Text2(), "") << "cleared with the slide-out";
    ASSERT_TRUE(utility->IsRunning());
    EXPECT_TRUE(Shown(utility->thumbnail.Get()));
    EXPECT_TRUE(Shown(utility->text.Get()));
    EXPECT_FALSE(Shown(utility->text2.Get()));
    EXPECT_EQ(Text(), "Juno  <color=green>2</color>");
}

TEST_F(BannerTest, LockedOrUnknownCharactersShowNothing) {
    DataManager::AdjustCharacterStat(3, 5);  // Nell is locked: the store posts nothing
    EXPECT_TRUE(utility->messageQueue().empty());
    utility->Append(3, 5);                   // posted all the same: still nothing
    utility->Append(42, 1);                  // no such character
    // 90 frames are 1.5 s, longer than a slide-in, so a notice that wrongly started would be
    // visible in Y.
    Step(90);
    EXPECT_FLOAT_EQ(Y(), kBannerHeight) << "the banner never moved";
    EXPECT_FALSE(utility->IsRunning());
    EXPECT_TRUE(utility->messageQueue().empty());
    // The single report is for id 42; the locked character is passed over in silence.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "id:42 / Table.Character is none !!");

    // Skipped notices hold up nothing behind them.
    utility->Append(3, 1);
    utility->Append("after");
    // One step is enough: the locked character's notice is skipped and the message behind it
    // starts in that same step.
    Step();
    EXPECT_TRUE(utility->IsRunning());
    EXPECT_EQ(Text2(), "after");
}

TEST_F(BannerTest, TheCloseImageEndsTheNoticeAndTheNextFollowsTheSlideOut) {
    utility->Append("first");
    utility->Append(MessageType::AchievementUnlocked);
    // IsHidePending turns true once the banner has come to rest and its wait to disappear is
    // running.
    StepUntil([&] { return utility->IsHidePending(); }, 2.0, "first notice shown");
    Step(30);  // half a second of its 2.5
    const double tapped = world.time().time;
    TapCloseImage();
    EXPECT_FALSE(utility->IsHidePending()) << "the wait is stopped";
    EXPECT_EQ(Text2(), "first") << "the text stays while it slides away";
    Step();
    EXPECT_GT(Y(), 0.0f);

    StepUntil([&] { return Text() == "Achievement unlocked"; }, 3.0, "the next notice");
    const double next = world.time().time;
    // The time was taken before the tap's own step, so the margin is 2.5 frames here, one more
    // than in the other time checks.
    EXPECT_NEAR(next - tapped, NotificationUtility::SLIDE_DURATION, 2.5 * kFrame)
        << "the next starts right after the slide-out, not after the 2.5 s";
    EXPECT_EQ(Text2(), "");
    EXPECT_TRUE(utility->IsRunning());
    Step();
    EXPECT_LT(Y(), kBannerHeight);
    // It keeps its own full time.
    StepUntil([&] { return utility->IsHidePending(); }, 2.0, "second notice shown");
    const double shown = world.time().time;
    StepUntil([&] { return !utility->IsHidePending(); }, 4.0, "second notice hides");
    EXPECT_NEAR(world.time().time - shown, 2.5, 1.5 * kFrame);
}

TEST_F(BannerTest, ASlideOutEasesOutExponentially) {
    utility->Append("eased");
    StepUntil([&] { return utility->IsHidePending(); }, 2.0, "shown");
    utility->Close();
    // About 12 frames. With the usual curve 1 - 2^(-10t), t = 0.2 / 0.85 gives 0.804, or 186.6 of
    // 232, just above the limit of 185.6. A linear slide would be near 55. A longer slide duration
    // would break this check.
    Step(static_cast<int>(0.2 / kFrame));
    // Out-exponential: 0.2 s of 0.85 covers over 80 % of the way.
    EXPECT_GT(Y(), 0.8f * kBannerHeight);
    EXPECT_LT(Y(), kBannerHeight);
    StepUntil([&] { return !utility->IsRunning(); }, 1.0, "parked");
    EXPECT_FLOAT_EQ(Y(), kBannerHeight);
}

TEST_F(BannerTest, ATapDuringTheSlideInTakesOverFromIt) {
    utility->Append("one");
    utility->Append("two");
    Step(20);  // a third of the way down; the close image is on already
    ASSERT_TRUE(utility->IsRunning());
    // Running with no wait pending means the banner is still on its way down, which is the state
    // this test has to close it in.
    ASSERT_FALSE(utility->IsHidePending());
    utility->Close();
    StepUntil([&] { return Text2() == "two"; }, 2.0, "the second notice");
    // Had the slide-in gone on, its end would start a wait and close "two" early.
    StepUntil([&] { return utility->IsHidePending(); }, 2.0, "second shown");
    const double shown = world.time().time;
    StepUntil([&] { return !utility->IsHidePending(); }, 4.0, "second hides");
    // A full 2.5 s shows that no wait from the first notice was left to cut the second one short.
    EXPECT_NEAR(world.time().time - shown, 2.5, 1.5 * kFrame);
    EXPECT_EQ(Text2(), "two");
}

TEST_F(BannerTest, ShowNotificationWaitsWhileANoticeSlidesOut) {
    utility->Append("leaving");
    utility->Append("waiting");
    StepUntil([&] { return utility->IsHidePending(); }, 2.0, "shown");
    utility->Close();
    // Five frames are about 0.08 s, so the slide-out has begun but is far from finished when the
    // next call comes.
    Step(5);
    utility->ShowNotification();  // the debug panel may call it at any time
    EXPECT_EQ(Text2(), "leaving");
    EXPECT_EQ(utility->messageQueue().size(), 1u) << "the waiting notice stays queued";
    StepUntil([&] { return Text2() == "waiting"; }, 2.0, "the waiting notice");
    // Waits until the second notice is at rest, by which time a late clearing from the first
    // slide-out would have emptied its text.
    StepUntil([&] { return utility->IsHidePending(); }, 2.0, "shown whole");
    EXPECT_EQ(Text2(), "waiting") << "not cleared by the earlier slide-out";
}

// Uses a bare world instead of the fixture, because it needs a scene that has no banner at first.
TEST(BannerInstance, FoundOnceAndReportedWhenMissing) {
    orin::World world;
    std::vector<std::string> errors;
    world.SetErrorSink([&](std::string_view m) { errors.emplace_back(m); });

    EXPECT_EQ(NotificationUtility::Ins(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "NotificationUtility.Ins: no object of the scene carries the notification banner");

    orin::GameObject* object = world.CreateObject("Banner", nullptr, false);  // inactive is found too
    auto* banner = object->AddComponent<NotificationUtility>();
    EXPECT_EQ(NotificationUtility::Ins(), banner);
    world.CreateObject("Other")->AddComponent<NotificationUtility>();
    EXPECT_EQ(NotificationUtility::Ins(), banner) << "held, not searched again";

    // The held banner is gone now, so Ins has to search again instead of returning a stale
    // pointer, and it finds the second one.
    world.DestroyImmediate(object);
    NotificationUtility* next = NotificationUtility::Ins();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->gameObject()->name(), "Other");
}

TEST(BannerInstance, ABannerWithoutPartsStillRunsItsNotices) {
    // A scene whose banner lost its children in an edit: nothing to show, but
    // the queue still drains and nothing crashes.
    orin::World world;
    std::vector<std::string> errors;
    world.SetErrorSink([&](std::string_view m) { errors.emplace_back(m); });
    orin::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<orin::ui::RectTransform>();
    canvas->AddComponent<orin::ui::Canvas>();
    orin::ui::RectTransform* rt = orin::ui::RectTransform::Create("Banner", canvas);
    rt->SetSizeDelta({1080, 200});
    auto* banner = rt->gameObject()->AddComponent<NotificationUtility>();
    banner->Initialize();
    // The parked position follows the banner's own height, 200 here, and not the template's 232.
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, 200.0f);
    banner->Append(MessageType::AchievementUnlocked);
    banner->Append("x");
    // The limit is about 600 steps. Two notices at roughly 4.2 s each need 8.4 of the 10 s, and
    // the loop ends as soon as the banner is idle with nothing queued.
    for (int i = 0; i < static_cast<int>(10.0 / kFrame) && (banner->IsRunning() || !banner->messageQueue().empty());
         ++i) {
        world.Step(kFrame);
    }
    EXPECT_FALSE(banner->IsRunning());
    EXPECT_TRUE(banner->messageQueue().empty());
    // Absent child parts count as nothing to show, not as an error to report.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace vela
