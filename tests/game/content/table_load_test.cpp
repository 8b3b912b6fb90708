// The loader against real files read through file:// web requests, frames
// stepped by hand: the queue, the grace second, the single replaceable
// callback, and loads that fail without stalling anything.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/web_request.h"
#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/content/table_load.h"
#include "tests/game/content/content_test_support.h"

namespace vela {
namespace {

namespace fs = std::filesystem;

// Loads built fixture tables through DataBaseManager and TableLoad, with frames of 1/60 second
// stepped by the test. SetUp points the file root at the fixture folder, and tests that need
// missing files point it elsewhere before asking for a load. No file is read during the call that
// asks for it, so a test starts a load, steps until its callback counter moves, and then compares
// the registry with the record counts of the files. Several tests step on for longer than the
// grace second to show that no further callback comes. The limit of 1800 frames is 30 seconds of
// world time and keeps a load that never ends from hanging the run.
constexpr int kMaxFrames = 60 * 30;

class TableLoading : public testing::WorldWithErrors {
protected:
    // Set again before every test, so a test that chose another folder does not pass it on to the
    // next one.
    void SetUp() override { orin::net::SetFileRoot(testing::FixtureDataDir()); }

    // A data folder holding the fixture tables except `leaveOut`.
    std::string DataFolderWithout(std::vector<std::string> leaveOut) {
        // The folder bears the running test's name, so two tests do not share one. This also means
        // the helper can be called only while a test is running.
        const fs::path dir = fs::path(VELA_TEST_BINARY_DIR) /
                             ("data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A folder left by an earlier run could still hold a file that should now be missing, and
        // copy_file fails on a target that exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(testing::FixtureDataDir())) {
            const std::string name = entry.path().filename().string();
            // Names are compared with their extension, so callers must pass "History.bytes" and
            // not "History".
            if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end()) {
                fs::copy_file(entry.path(), dir / name);
            }
        }
        return dir.string();
    }

    // The first call makes the manager and its loader if the world has none yet; later calls in
    // the same test get the same one.
    DataBaseManager* db() { return DataBaseManager::Ins(); }
    TableLoad* load() { return db()->tableLoad(); }
};

TEST_F(TableLoading, DataPathIsTheDataFolderWithATrailingSlash) {
    const std::string& path = TableLoad::DATA_PATH();
    // rfind with position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(path.rfind("file://", 0), 0u) << path;
    EXPECT_EQ(path.back(), '/');
    EXPECT_EQ(path + "Route.bytes", orin::net::FileUrl("Route.bytes"));
}

TEST_F(TableLoading, CommonLoadReadsTheCommonTablesAndCallsBackOnceAfterTheGraceSecond) {
    int calls = 0;
    db()->CommDBLoad("ENG", [&] { ++calls; });
    EXPECT_EQ(load()->JobCount(), 0) << "the loaders run in the next frame, not during the call";

    // Timeline is the last loader: from its arrival the loader waits one more second.
    const int beforeLast = StepUntil([] { return !Table::Get().Timeline.Empty(); }, kMaxFrames);
    EXPECT_LE(beforeLast, 3) << "the tables asked for in one frame are read as one batch, none waits for another";
    ASSERT_FALSE(Table::Get().Timeline.Empty());
    // The grace second is measured from here, the first moment at which the last table is seen
    // filled.
    const double lastFileAt = world.time().time;
    const int frames = StepUntil([&] { return calls > 0; }, kMaxFrames);
    ASSERT_EQ(calls, 1);
    // The small tolerance absorbs the rounding from adding 1/60 many times over.
    EXPECT_GE(world.time().time - lastFileAt, 1.0 - 1e-9);
    // One second is 60 frames; two more are allowed for the steps around it.
    EXPECT_LE(frames, 60 + 2);
    EXPECT_FALSE(load()->IsWorking());

    const Table& t = Table::Get();
    EXPECT_EQ(t.Achievement.Count(), testing::FixtureRecords("Achievement"));
    EXPECT_EQ(t.Character.Count(), testing::FixtureRecords("Character"));
    EXPECT_EQ(t.Checkpoint.Count(), testing::FixtureRecords("Checkpoint"));
    EXPECT_EQ(t.Credit.Count(), testing::FixtureRecords("Credit"));
    EXPECT_EQ(t.End.Count(), testing::FixtureRecords("End"));
    EXPECT_EQ(t.Events.Count(), 0u) << "an empty table file";
    EXPECT_EQ(t.History.Count(), testing::FixtureRecords("History"));
    EXPECT_EQ(t.Information.Count(), testing::FixtureRecords("Information"));
    EXPECT_EQ(t.Language.Count(), testing::FixtureRecords("LanguageKOR")) << "LanguageKOR, whatever the language code";
    EXPECT_GT(t.Language.Count(), 0u);
    EXPECT_EQ(t.Notification.Count(), testing::FixtureRecords("Notification"));
    EXPECT_EQ(t.PR.Count(), testing::FixtureRecords("PR"));
    EXPECT_EQ(t.Prologue.Count(), testing::FixtureRecords("Prologue"));
    EXPECT_EQ(t.Route.Count(), testing::FixtureRecords("Route"));
    EXPECT_EQ(t.SettingValue.Count(), testing::FixtureRecords("SettingValue"));
    EXPECT_EQ(t.SourceList.Count(), testing::FixtureRecords("SourceList"));
    EXPECT_EQ(t.Timeline.Count(), testing::FixtureRecords("Timeline"));
    EXPECT_TRUE(t.ChatData.Empty());
    EXPECT_TRUE(t.ChatLanguage.Empty());
    // The message is put together only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Three seconds, well beyond the grace second, in which a second call would show.
    Frames(180);
    EXPECT_EQ(calls, 1) << "the callback fires once";
}

TEST_F(TableLoading, MissingFilesAreReportedInLoaderOrderAndDoNotStallTheQueue) {
    // The first, one middle and the last loader of the common load lose their files, so a failure
    // at either end of the queue must not keep the callback from coming.
    orin::net::SetFileRoot(DataFolderWithout({"Achievement.bytes", "History.bytes", "Timeline.bytes"}));
    int calls = 0;
    db()->CommDBLoad("KOR", [&] { ++calls; });
    StepUntil([&] { return calls > 0; }, kMaxFrames);
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(Table::Get().Achievement.Empty());
    EXPECT_TRUE(Table::Get().History.Empty());
    EXPECT_EQ(Table::Get().Credit.Count(), testing::FixtureRecords("Credit"));
    ASSERT_EQ(errors.size(), 3u);
    // Only the start of the report is compared, since the reason in the brackets comes from the
    // request.
    EXPECT_EQ(errors[0].rfind("Achievement.bytes: could not be read (", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("History.bytes: could not be read (", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2].rfind("Timeline.bytes: could not be read (", 0), 0u) << errors[2];
}

TEST_F(TableLoading, CommonLoadRunsEveryNonChapterLoaderInOrder) {
    // From an empty folder every request fails, so the reports list the files in request order.
    const fs::path empty = fs::path(VELA_TEST_BINARY_DIR) / "data-empty";
    fs::create_directories(empty);
    orin::net::SetFileRoot(empty.string());
    int calls = 0;
    db()->CommDBLoad("JPN", [&] { ++calls; });
    StepUntil([&] { return calls > 0; }, kMaxFrames);
    ASSERT_EQ(calls, 1);
    std::vector<std::string> files;
    // The file name is what stands before the first colon of the report.
    for (const std::string& e : errors) files.push_back(e.substr(0, e.find(':')));
    // The loader list without the chapter files and without LanguageENG. Asking for "JPN" changes
    // nothing here: LanguageKOR is the one language file requested.
    EXPECT_EQ(files, (std::vector<std::string>{"Achievement.bytes", "Character.bytes", "Checkpoint.bytes", "Credit.bytes",
                                               "End.bytes", "Events.bytes", "History.bytes", "Information.bytes",
                                               "LanguageKOR.bytes", "Notification.bytes", "PR.bytes", "Prologue.bytes",
                                               "Route.bytes", "SettingValue.bytes", "SourceList.bytes",
                                               "Timeline.bytes"}));
}

TEST_F(TableLoading, ChapterLoadReadsNodesAndLinesAndASecondRequestCallsBackAtOnce) {
    int first = 0;
    ASSERT_TRUE(db()->ChapterDataLoad(1, "KOR", [&] { ++first; }));
    StepUntil([&] { return first > 0; }, kMaxFrames);
    ASSERT_EQ(first, 1);
    EXPECT_EQ(Table::Get().ChatData.Count(), testing::FixtureRecords("ChatData1"));
    EXPECT_EQ(Table::Get().ChatLanguage.Count(), testing::FixtureRecords("Chat1KOR"));
    EXPECT_EQ(db()->GetBgm(10000300), "bgm_04_urban");
    EXPECT_EQ(db()->GetBgImage(10000450), "bg_street");
    EXPECT_EQ(db()->GetBgm(10000600), "") << "node 500 stops the music";

    int second = 0;
    // The callback runs inside this call, so a caller must have everything the callback uses ready
    // before asking.
    ASSERT_TRUE(db()->ChapterDataLoad(1, "KOR", [&] { ++second; }));
    EXPECT_EQ(second, 1) << "already loaded: called back during the call";
    EXPECT_EQ(load()->JobCount(), 0);
    // Two frames would be enough for a wrongly queued read to start working.
    Frames(2);
    EXPECT_FALSE(load()->IsWorking()) << "no file was read";
    EXPECT_TRUE(errors.empty());
}

TEST_F(TableLoading, RequestingAChapterTwiceLeavesEachNodeAndLineOnceAndOnlyTheSecondCallbackFires) {
    int a = 0, b = 0;
    ASSERT_TRUE(db()->ChapterDataLoad(2, "KOR", [&] { ++a; }));
    // No frame has passed since the first request, so the chapter is not in the registry yet and
    // the shortcut for loaded chapters cannot apply.
    ASSERT_TRUE(db()->ChapterDataLoad(2, "KOR", [&] { ++b; }));
    StepUntil([&] { return b > 0; }, kMaxFrames);
    Frames(120);
    // The loader holds one callback, and the second request has put its own in the place of the
    // first.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(Table::Get().ChatData.Count(), testing::FixtureRecords("ChatData2"));
    EXPECT_EQ(Table::Get().ChatLanguage.Count(), testing::FixtureRecords("Chat2KOR"));
    // Reading a table twice would report its repeated ids, so an empty list also shows that the
    // files were parsed only once.
    EXPECT_TRUE(errors.empty());
}

TEST_F(TableLoading, TwoRequestsWithinTheGraceSecondEndInOneCallbackAfterBoth) {
    std::vector<std::string> log;
    // The callback notes whether Credit had arrived when it ran, so a call that came too early
    // shows in the log and not merely as a wrong count.
    load()->SetCallBack([&] { log.push_back(Table::Get().Credit.Empty() ? "callback before Credit" : "callback"); });
    ASSERT_TRUE(load()->RunLoader("Route"));
    StepUntil([] { return !Table::Get().Route.Empty(); }, kMaxFrames);
    Frames(30);   // half of the grace second
    ASSERT_TRUE(log.empty());
    // Asked for half a second into the wait. The loader must take up the new job and wait again
    // after it instead of finishing the old countdown.
    ASSERT_TRUE(load()->RunLoader("Credit"));
    StepUntil([&] { return !log.empty(); }, kMaxFrames);
    Frames(120);
    EXPECT_EQ(log, (std::vector<std::string>{"callback"}));
}

TEST_F(TableLoading, ASecondRequesterReplacesTheCallback) {
    int first = 0, second = 0;
    load()->SetCallBack([&] { ++first; });
    load()->RunLoader("Route");
    // Three frames are far fewer than the 60 of the grace second, so the first callback is still
    // waiting when it is replaced.
    Frames(3);
    load()->SetCallBack([&] { ++second; });
    load()->RunLoader("End");
    StepUntil([&] { return second > 0; }, kMaxFrames);
    Frames(120);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(TableLoading, TheQueueRestartsAfterItEnded) {
    int calls = 0;
    load()->SetCallBack([&] { ++calls; });
    load()->RunLoader("Route");
    StepUntil([&] { return calls == 1; }, kMaxFrames);
    // RunLoader does not look at whether the table is already filled, unlike ChapterDataLoad,
    // which skips a loaded chapter.
    load()->RunLoader("Route");   // queued again: read again, nothing remembered
    StepUntil([&] { return calls == 2; }, kMaxFrames);
    // The callback was set only once, so it is also kept after it has fired and serves the next
    // batch.
    EXPECT_EQ(calls, 2) << "readComplete stays set for the next batch";
    EXPECT_EQ(Table::Get().Route.Count(), testing::FixtureRecords("Route"));
    // Each record of the second read is refused with one report, and the table keeps its first
    // copies, which is why the count above is unchanged.
    ASSERT_EQ(errors.size(), testing::FixtureRecords("Route")) << "the repeated ids of the second read";
}

TEST_F(TableLoading, ChapterWithoutTablesIsReportedAndItsCallbackNeverFires) {
    int missing = 0, later = 0;
    // Chapters 17 and 0 lie just outside the range 1 to 16 that has loaders. The false return is
    // the caller's only sign, since its callback will not run.
    EXPECT_FALSE(db()->ChapterDataLoad(17, "KOR", [&] { ++missing; }));
    EXPECT_FALSE(db()->ChapterDataLoad(0, "KOR", [&] { ++missing; }));
    EXPECT_EQ(errors, (std::vector<std::string>{"ChatData17 is not found", "ChatData0 is not found"}));
    ASSERT_TRUE(db()->ChapterDataLoad(3, "KOR", [&] { ++later; }));
    StepUntil([&] { return later > 0; }, kMaxFrames);
    Frames(120);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(later, 1);
}

TEST_F(TableLoading, ChapterWhoseFilesAreMissingStillCallsBack) {
    int calls = 0;
    // Chapter 8 has loaders, so the request is accepted. That its files are missing shows only
    // later, as reports.
    ASSERT_TRUE(db()->ChapterDataLoad(8, "KOR", [&] { ++calls; }));
    StepUntil([&] { return calls > 0; }, kMaxFrames);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(errors.size(), 2u);
    // The nodes are asked for before the lines, and the reports keep that order.
    EXPECT_EQ(errors[0].rfind("ChatData8.bytes: could not be read", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("Chat8KOR.bytes: could not be read", 0), 0u) << errors[1];
}

TEST_F(TableLoading, ChaptersAccumulateUntilTheCallerClearsThem) {
    int calls = 0;
    db()->ChapterDataLoad(1, "KOR", [&] { ++calls; });
    StepUntil([&] { return calls == 1; }, kMaxFrames);
    db()->ChapterDataLoad(2, "KOR", [&] { ++calls; });
    StepUntil([&] { return calls == 2; }, kMaxFrames);
    // The counts simply add up because ids carry their chapter, so two chapters do not collide.
    EXPECT_EQ(Table::Get().ChatData.Count(), testing::FixtureRecords("ChatData1") + testing::FixtureRecords("ChatData2"));
    // Lines of chapter 1 are found by ids of the same form as its nodes; this one must be gone
    // once the tables are cleared below.
    EXPECT_NE(Table::Get().ChatLanguage.Find(10000100), nullptr);

    // Nothing is dropped by a load itself. Without this call chapter 3 would be added to the other
    // two.
    load()->ClearChatDataTables();
    db()->ChapterDataLoad(3, "KOR", [&] { ++calls; });
    StepUntil([&] { return calls == 3; }, kMaxFrames);
    EXPECT_EQ(Table::Get().ChatData.Count(), testing::FixtureRecords("ChatData3"));
    EXPECT_EQ(Table::Get().ChatLanguage.Find(10000100), nullptr);
    EXPECT_EQ(db()->GetBgImage(10000200), "bg_room") << "the position indexes are never emptied";
}

TEST_F(TableLoading, ACallbackThatStartsTheNextLoadKeepsItsOwnCallback) {
    int chapter = 0;
    // The inner request sets a new callback while the outer one is still running. If the loader
    // emptied its callback after the outer one returned, the inner one would be lost and the
    // counter would stay at 0.
    db()->CommDBLoad("KOR", [&] { db()->ChapterDataLoad(1, "KOR", [&] { ++chapter; }); });
    StepUntil([&] { return chapter > 0; }, kMaxFrames);
    EXPECT_EQ(chapter, 1);
    EXPECT_EQ(Table::Get().ChatData.Count(), testing::FixtureRecords("ChatData1"));
}

TEST_F(TableLoading, DoTableLoadQueuesTheCommonTablesAtOnce) {
    int calls = 0;
    load()->DoTableLoad(true, "ENG", [&] { ++calls; });
    // The jobs are in the queue as soon as the call returns, whereas CommDBLoad leaves the queue
    // empty until the next frame.
    EXPECT_EQ(load()->JobCount(), 16) << "16 files, read from the next frame on";
    StepUntil([&] { return calls > 0; }, kMaxFrames);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Table::Get().Language.Count(), testing::FixtureRecords("LanguageKOR"));
    EXPECT_TRUE(Table::Get().ChatData.Empty());
    EXPECT_TRUE(errors.empty()) << errors.front();
    // RunLoader answers false for a name without a loader, even though Tag is a known table kind.
    EXPECT_FALSE(load()->RunLoader("Tag")) << "there is no loader for Tag";
    EXPECT_FALSE(load()->RunLoader("ChatData17"));
}

}  // namespace
}  // namespace vela
