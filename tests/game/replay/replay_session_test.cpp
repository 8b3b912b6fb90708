// The recorder and the player on a bare world: completions from another
// thread held to their recorded frame (early) or waited for (late), the
// calendar clock answered from the record, the ring of sessions and the size
// limit.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/main_thread.h"
#include "engine/core/wall_clock.h"
#include "engine/core/world.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_player.h"
#include "game/replay/replay_recorder.h"
#include "game/util/random_source.h"

namespace vela::replay {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, named by process id and test name, emptied before use and
// removed at the end of the scope. It must be made inside a running test, since googletest has no
// current test info elsewhere.
struct TempDir {
    fs::path path;
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path() / ("vela_replay_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

ReplayHeader Header() {
    ReplayHeader h;
    h.gameVersion = "test";
    h.versionCode = 1;
    h.contentHash = std::string(64, 'f');
    return h;
}

// The channel must match the name the posting thread gives itself, with "thread:" in front:
// NameThisThread("ads") answers to "thread:ads".
ReplayEvent Completion(std::uint64_t frame, std::string channel) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = ReplayEvent::Kind::Completion;
    e.channel = std::move(channel);
    return e;
}

// Builds a record by hand, so the gate tests can choose frames and order without a live session.
// The events must be passed in frame order, as they are stored in the order given.
ReplayRecord RecordOf(std::vector<ReplayEvent> events, std::uint64_t lastFrame) {
    ReplayRecord r;
    r.header = Header();
    r.events = std::move(events);
    ReplayEvent dt;
    dt.frame = 1;
    dt.kind = ReplayEvent::Kind::FrameLength;
    dt.seconds = 1.0 / 60.0;
    // Put in front because it belongs to frame 1, which keeps the list in frame order. It is the
    // only frame length in the record, however many frames `lastFrame` asks for.
    r.events.insert(r.events.begin(), dt);
    r.end = ReplayEnd{lastFrame, std::string(64, '0'), {}};
    return r;
}

// Steps the world under the player until the record ends; the frame each
// posted task ran in.
std::vector<std::uint64_t> Play(orin::World& world, ReplayPlayer& player, std::vector<std::uint64_t>& ran,
                                const std::function<void(std::uint64_t)>& beforeFrame = {}) {
    // BeforeFrame sets the length of each frame before Step uses it. This loop never writes to
    // `ran`: the posted tasks fill it through their own reference, and a copy is returned.
    double dt = 0.0;
    while (player.BeforeFrame(dt)) {
        // Called after the player has let the frame begin and before Step runs it, with the number
        // of the frame about to run, hence the + 1. Work started here can arrive while that frame
        // is under way.
        if (beforeFrame) beforeFrame(world.time().frameCount + 1);
        world.Step(dt);
    }
    return ran;
}

TEST(ReplayGate, AnEarlyCompletionWaitsForItsRecordedFrame) {
    orin::World world;
    ReplayPlayer player(RecordOf({Completion(6, "thread:ads")}, 10));
    player.Attach(world);
    std::vector<std::uint64_t> ran;
    // The queue is captured while the lambda is being made, on the test's thread, so it is this
    // thread's queue. Asking for Current() inside the lambda would ask on the service thread
    // instead.
    std::thread service([&, queue = orin::MainThread::Current()] {
        orin::MainThread::NameThisThread("ads");
        // The task runs on the thread that steps the world, not on the service thread, so `ran`
        // needs no lock.
        queue->Post([&] { ran.push_back(world.time().frameCount); });
    });
    service.join();  // posted before the first frame: early
    Play(world, player, ran);
    // The task was in the queue before frame 1 and still ran in frame 6, the frame its completion
    // has in the record.
    EXPECT_EQ(ran, std::vector<std::uint64_t>{6});
    EXPECT_TRUE(player.problems().empty());
}

TEST(ReplayGate, TheFrameWaitsForALateCompletion) {
    orin::World world;
    ReplayPlayer player(RecordOf({Completion(3, "thread:ads"), Completion(3, "thread:offers")}, 5));
    player.Attach(world);
    std::vector<std::string> order;
    std::thread ads, offers;
    std::vector<std::uint64_t> ran;
    Play(world, player, ran, [&](std::uint64_t frame) {
        // Threads start for frame 3 only. Starting them for each frame would assign to a
        // std::thread that is still joinable, which ends the program.
        if (frame != 3) return;
        // Both answer only while frame 3 runs, the later-listed one first.
        auto queue = orin::MainThread::Current();
        offers = std::thread([&order, queue] {
            orin::MainThread::NameThisThread("offers");
            queue->Post([&order] { order.push_back("offers"); });
        });
        ads = std::thread([&order, &world, queue] {
            orin::MainThread::NameThisThread("ads");
            // The delay makes "offers" post first almost surely, so running the tasks in order of
            // arrival would give the wrong order. It also makes frame 3 wait for "ads".
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            queue->Post([&order, &world] { order.push_back("ads@" + std::to_string(world.time().frameCount)); });
        });
    });
    ads.join();
    offers.join();
    // In the recorded order and in the recorded frame, though ads came last and late.
    EXPECT_EQ(order, (std::vector<std::string>{"ads@3", "offers"}));
    EXPECT_TRUE(player.problems().empty());
}

TEST(ReplayGate, ACompletionThatNeverComesIsNamedAndThePlayGoesOn) {
    orin::World world;
    ReplayPlayer player(RecordOf({Completion(2, "thread:ads")}, 4));
    // Nothing posts to this channel, so the whole wait is spent in frame 2. A short one keeps the
    // test quick.
    player.SetLateWait(0.05);
    player.Attach(world);
    std::vector<std::uint64_t> ran;
    Play(world, player, ran);
    EXPECT_EQ(world.time().frameCount, 4u);
    ASSERT_EQ(player.problems().size(), 1u);
    // Only this part of the message is checked, so other text around it may change without
    // breaking the test.
    EXPECT_NE(player.problems()[0].find("frame 2: the completion of thread:ads did not come"), std::string::npos);
}

// Recording, then replaying what was recorded: the clock answers with the
// recorded readings and the seed draws the same numbers.
TEST(ReplayRecorder, ClockReadingsAndTheSeedReplayAsRecorded) {
    TempDir dir;
    std::vector<std::int64_t> seenLive;
    std::vector<std::size_t> drawsLive;
    {
        // The recorder is declared after the world and so is destroyed before it. Both are gone
        // before the record is read and the second world is made.
        orin::World world;
        ReplayRecorder recorder(RecorderSettings{dir.path});
        std::string error;
        ASSERT_TRUE(recorder.Begin(world, Header(), error)) << error;
        for (int f = 0; f < 20; ++f) {
            recorder.BeforeFrame(1.0 / 60.0);
            world.Step(1.0 / 60.0);
            // Read after Step at f = 0, 7 and 14, so in frames 1, 8 and 15, while the draws fall
            // at f = 0, 5, 10 and 15. The replay loop below must keep the same schedule, or the
            // lists would not line up.
            if (f % 7 == 0) seenLive.push_back(orin::WallClock::Get().LocalNow());
            if (f % 5 == 0) drawsLive.push_back(util::RandomSource::Get().Index(1000));
            // Queued between frames 12 and 13, outside any Step, so the record has to catch input
            // that arrives between frames.
            if (f == 11) world.input().PushQuit();
        }
        recorder.Finish(ReplayEnd{20, std::string(64, '1'), {}});
    }
    const auto bytes = ReplayRecorder::ReadLatest(dir.path);
    ASSERT_TRUE(bytes);
    ParseResult parsed = ReplayFormat::Parse(*bytes);
    ASSERT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    EXPECT_TRUE(parsed.record->end);

    orin::World world;
    ReplayPlayer player(std::move(*parsed.record));
    player.Attach(world);
    // A clock that would answer otherwise.
    std::vector<std::int64_t> seen;
    std::vector<std::size_t> draws;
    double dt = 0.0;
    int f = 0;
    bool quit = false;
    while (player.BeforeFrame(dt)) {
        world.Step(dt);
        // Looks at the events after each step and remembers a quit once seen, so the test does not
        // depend on the exact frame.
        for (const auto& e : world.input().AppEvents()) quit = quit || e.kind == orin::AppEvent::Kind::Quit;
        if (f % 7 == 0) seen.push_back(orin::WallClock::Get().LocalNow());
        if (f % 5 == 0) draws.push_back(util::RandomSource::Get().Index(1000));
        ++f;
    }
    EXPECT_EQ(seen, seenLive);
    EXPECT_EQ(draws, drawsLive);
    EXPECT_TRUE(quit) << "the recorded quit is queued again";
    EXPECT_EQ(f, 20);
    EXPECT_TRUE(player.problems().empty());
}

TEST(ReplayRecorder, KeepsARingOfTheLastSessions) {
    TempDir dir;
    RecorderSettings settings{dir.path};
    settings.keepSessions = 2;
    // Sessions run 1, 2, 3 and 4 frames, so the length of a record tells which session it is. Each
    // round has a new recorder on the same folder, and the numbering still has to go on from the
    // last one.
    for (int session = 0; session < 4; ++session) {
        orin::World world;
        ReplayRecorder recorder(settings);
        std::string error;
        ASSERT_TRUE(recorder.Begin(world, Header(), error)) << error;
        for (int f = 0; f <= session; ++f) {
            recorder.BeforeFrame(1.0 / 60.0);
            world.Step(1.0 / 60.0);
        }
        // Only flushed, never finished, so these records have no end; they must still be listed,
        // read and give a last frame.
        recorder.Flush();
    }
    const std::vector<std::string> kept = ReplayRecorder::Sessions(dir.path);
    EXPECT_EQ(kept, (std::vector<std::string>{"replay-000003", "replay-000004"}));
    std::string name;
    const auto latest = ReplayRecorder::ReadLatest(dir.path, &name);
    ASSERT_TRUE(latest);
    EXPECT_EQ(name, "replay-000004");
    const ParseResult parsed = ReplayFormat::Parse(*latest);
    ASSERT_TRUE(parsed.record) << parsed.error;
    // Four frames belong to the fourth session alone, so the content is checked as well as the
    // name.
    EXPECT_EQ(parsed.record->LastFrame(), 4u);
}

// Each flush is one synced write: the first piece holds the header and the
// events so far, each later flush one piece more, and joined they read as
// the whole session.
TEST(ReplayRecorder, EachFlushWritesOnePieceAndTheFirstCarriesTheHeader) {
    TempDir dir;
    orin::World world;
    const auto pieces = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path / "Replays")) names.push_back(e.path().filename());
        // A directory iterator gives no set order. The numbers are padded with zeros, so sorting
        // by name puts the pieces in order.
        std::sort(names.begin(), names.end());
        return names;
    };
    {
        ReplayRecorder recorder(RecorderSettings{dir.path});
        std::string error;
        ASSERT_TRUE(recorder.Begin(world, Header(), error)) << error;
        for (int f = 0; f < 3; ++f) {
            // Pushed before BeforeFrame, one tap for each of the first three frames. Frame 4 below
            // gets none, which makes the final count 3.
            world.input().PushPointerDown({static_cast<float>(f), 2.0f});
            recorder.BeforeFrame(1.0 / 60.0);
            world.Step(1.0 / 60.0);
        }
        ASSERT_TRUE(recorder.Flush());
        EXPECT_EQ(pieces(), (std::vector<std::string>{"replay-000001-0000.bytes"}));
        // Killed here, the record still reads, with its header and taps.
        const ParseResult early = ReplayFormat::Parse(*ReplayRecorder::ReadLatest(dir.path));
        ASSERT_TRUE(early.record) << early.offset << ": " << early.error;
        EXPECT_EQ(early.record->header.gameVersion, "test");
        EXPECT_EQ(early.record->LastFrame(), 3u);

        ASSERT_TRUE(recorder.Flush()) << "nothing new is nothing to write";
        EXPECT_EQ(pieces().size(), 1u);
        recorder.BeforeFrame(1.0 / 60.0);
        world.Step(1.0 / 60.0);
        // No Flush comes before this, so Finish itself has to write frame 4 and the end as the
        // second piece.
        recorder.Finish(ReplayEnd{4, std::string(64, '1'), {}});
    }
    EXPECT_EQ(pieces(), (std::vector<std::string>{"replay-000001-0000.bytes", "replay-000001-0001.bytes"}));
    const ParseResult whole = ReplayFormat::Parse(*ReplayRecorder::ReadLatest(dir.path));
    ASSERT_TRUE(whole.record) << whole.offset << ": " << whole.error;
    ASSERT_TRUE(whole.record->end);
    EXPECT_EQ(whole.record->end->frame, 4u);
    std::size_t taps = 0;
    for (const ReplayEvent& e : whole.record->events) taps += e.kind == ReplayEvent::Kind::Input;
    // Three taps after joining means none was lost or written twice where the pieces meet.
    EXPECT_EQ(taps, 3u);
}

// A session that outgrows its limit ends in a cut mark; the replay stops
// before the frame it was cut in.
TEST(ReplayRecorder, AFullRecordIsCutAndReplaysUpToTheCut) {
    TempDir dir;
    RecorderSettings settings{dir.path};
    settings.maxSessionBytes = 2000;
    orin::World world;
    {
        ReplayRecorder recorder(settings);
        std::string error;
        ASSERT_TRUE(recorder.Begin(world, Header(), error)) << error;
        // Far more frames than 2000 bytes can hold, each with a tap at a new place. The loop goes
        // on past the cut, so the recorder must put up with further calls.
        for (int f = 0; f < 200; ++f) {
            world.input().PushPointerDown({static_cast<float>(f), 1.0f});
            recorder.BeforeFrame(1.0 / 60.0);
            world.Step(1.0 / 60.0);
        }
        EXPECT_TRUE(recorder.cut());
        recorder.Finish(ReplayEnd{200, std::string(64, '1'), {}});
    }
    const auto bytes = ReplayRecorder::ReadLatest(dir.path);
    ASSERT_TRUE(bytes);
    // The record may pass its limit of 2000 a little, but has to stay under 2400.
    EXPECT_LT(bytes->size(), 2400u);
    ParseResult parsed = ReplayFormat::Parse(*bytes);
    ASSERT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    EXPECT_FALSE(parsed.record->end) << "a cut record has no end";
    ASSERT_EQ(parsed.record->events.back().kind, ReplayEvent::Kind::Cut);
    // Copied out now because the record is moved into the player below.
    const std::uint64_t cutAt = parsed.record->events.back().frame;
    orin::World again;
    ReplayPlayer player(std::move(*parsed.record));
    player.Attach(again);
    double dt = 0.0;
    while (player.BeforeFrame(dt)) again.Step(dt);
    EXPECT_TRUE(player.cutShort());
    // The frame of the cut is not played: a cut in frame 50 would leave frameCount at 49.
    EXPECT_EQ(again.time().frameCount, cutAt - 1);
}

}  // namespace
}  // namespace vela::replay
