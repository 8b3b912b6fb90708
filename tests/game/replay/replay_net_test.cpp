// Requests over the network under a replay record, on a bare world against
// the real reference server: the answer reaches the game in the frame it
// did when recorded, from the record, with the server stopped; an abort
// replays as one; the address's query (where a token may ride) stays out of
// the record; a request the record does not have stops the replay.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/crypto/sha256.h"
#include "engine/net/net_settings.h"
#include "engine/net/web_request.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_player.h"
#include "game/replay/replay_recorder.h"
#include "server/testing/server_process.h"

namespace vela::replay {
namespace {

namespace fs = std::filesystem;
using orin::net::RequestResult;
using orin::net::WebRequest;

constexpr double kFrame = 1.0 / 60.0;
// The requests go out once frame 2 has been stepped and before frame 3 is, while frameCount still
// reads 2. Messages about them therefore name frame 2, and the first step after the send is frame
// 3.
constexpr std::uint64_t kSendIn = 2;
constexpr const char* kList = R"({"datas":[],"enable":true})";

struct Seen {
    // Stays 0 until the callback has run. The requests go out after frame 1, so a callback cannot
    // store 0 itself, and 0 can mean "not yet".
    std::uint64_t frame = 0;
    RequestResult result = RequestResult::InProgress;
    long code = 0;
    std::string body;
    std::string error;
};

// Sends a GET of `url` and one it aborts at once, in frame kSendIn, and
// steps while `next` gives a frame; what each callback saw.
struct Play {
    Seen got;
    Seen aborted;
    // Keeps both requests owned after the block that sends them ends. Their callbacks write
    // through `this`, so a Play must stay where it is while a request is pending.
    std::shared_ptr<WebRequest> keep[2];

    template <class Next>
    void Run(orin::World& world, const std::string& url, Next&& next) {
        // At most 1200 rounds, 20 seconds of game time at kFrame. `next` normally ends the loop;
        // the cap keeps an answer that never comes from hanging the test.
        for (int i = 0; i < 60 * 20; ++i) {
            double dt = kFrame;
            // `next` comes before the send, so the recorder or player has already been called for
            // frame 3 when the requests go out. When it returns false, that frame is not stepped.
            if (!next(dt)) break;
            if (world.time().frameCount + 1 == kSendIn + 1) {
                keep[0] = WebRequest::Get(url);
                keep[0]->Send([this, &world](WebRequest& r) {
                    got = {world.time().frameCount, r.result(), r.responseCode(), std::string(r.text()), r.error()};
                });
                // The url already has a query, so this only lengthens it. With queries left out,
                // both requests have the same address in the record and their order tells them
                // apart: the plain one must stay first.
                keep[1] = WebRequest::Get(url + "&again");
                keep[1]->Send([this, &world](WebRequest& r) {
                    aborted = {world.time().frameCount, r.result(), r.responseCode(), std::string(r.text()), r.error()};
                });
                keep[1]->Abort();
            }
            world.Step(dt);
        }
    }
};

class ReplayNet : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        folder = server::testing::ServerFolder::Make(error);
        ASSERT_TRUE(folder) << error;
        const fs::path content = fs::path(folder->Path()) / "content";
        fs::create_directories(content / "RecommendationGamesLink/Farwick");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the server starts. Its path under `content` is the path the url asks for.
        std::ofstream(content / "RecommendationGamesLink/Farwick/GameLink.json") << kList;
        const std::string config =
            folder->WriteConfig({{"data", folder->Path() + "/store"}, {"content", content.string()}});
        server = server::testing::ServerProcess::Start(server::testing::ServerBinary(), {"--config", config},
                                                       folder->Path(), error);
        ASSERT_TRUE(server) << error;
        url = "https://127.0.0.1:" + std::to_string(server->Port()) + "/RecommendationGamesLink/Farwick/GameLink.json?token=K7Q2-secret";
        // The process id keeps test processes running side by side apart. Tests in one process
        // share the folder, so it is emptied first, or ReadLatest could find an earlier test's
        // session.
        saveDir = fs::temp_directory_path() / ("vela_replay_net_" + std::to_string(::getpid()));
        fs::remove_all(saveDir);
    }
    void TearDown() override { fs::remove_all(saveDir); }

    // Plays one live session against the server and returns the saved record's bytes, or an empty
    // string when none can be read. Checks in here are EXPECTs because googletest's ASSERTs need a
    // function that returns void.
    std::string Record(Play& live, std::size_t maxAnswerBytes = 1024 * 1024) {
        orin::World world;
        world.MakeCurrent();
        orin::net::Settings().caFile = folder->Certificates().caFile;
        RecorderSettings settings{saveDir};
        settings.maxAnswerBytes = maxAnswerBytes;
        ReplayRecorder recorder(settings);
        ReplayHeader header;
        header.gameVersion = "test";
        header.versionCode = 1;
        header.contentHash = std::string(64, 'f');
        std::string error;
        EXPECT_TRUE(recorder.Begin(world, header, error)) << error;
        // Frames a little apart, as a device runs them: the answer is taken
        // in whichever frame finds it come.
        int after = 0;
        // Once the answer is in, two more frames are stepped: an answer in frame 10 makes `after`
        // 1 and 2 before frames 11 and 12, then 3 ends the run. The record thus goes on past the
        // answer's frame.
        live.Run(world, url, [&](double& dt) {
            recorder.BeforeFrame(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (live.got.frame != 0) ++after;
            return after < 3;
        });
        recorder.Finish(ReplayEnd{world.time().frameCount, std::string(64, '0'), {}});
        auto bytes = ReplayRecorder::ReadLatest(saveDir);
        EXPECT_TRUE(bytes);
        return bytes ? *bytes : std::string();
    }

    // Members are destroyed in reverse order, so the server goes before the folder that holds its
    // config, store and content.
    std::unique_ptr<server::testing::ServerFolder> folder;
    std::unique_ptr<server::testing::ServerProcess> server;
    std::string url;
    fs::path saveDir;
};

TEST_F(ReplayNet, TheAnswerComesFromTheRecordInItsRecordedFrame) {
    Play live;
    const std::string record = Record(live);
    ASSERT_EQ(live.got.result, RequestResult::Success) << live.got.error;
    ASSERT_EQ(live.got.body, kList);
    // The answer must come in frame 4 or later. Had it come in frame 3, the first one stepped
    // after the send, the replay would not show that an answer is held back.
    ASSERT_GT(live.got.frame, kSendIn + 1) << "the answer took frames to come";
    EXPECT_EQ(live.aborted.result, RequestResult::ConnectionError);
    EXPECT_EQ(record.find("K7Q2-secret"), std::string::npos) << "the query stays out";
    EXPECT_EQ(record.find("token"), std::string::npos);
    // Stopped before the replay starts, so a body seen below cannot have come over the network.
    EXPECT_EQ(server->Stop(), 0);

    ParseResult parsed = ReplayFormat::Parse(record);
    ASSERT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    orin::World world;
    world.MakeCurrent();
    orin::net::Settings().caFile = folder->Certificates().caFile;
    ReplayPlayer player(std::move(*parsed.record));
    player.Attach(world);
    Play again;
    // As fast as the frames go: the answer waits for its frame.
    again.Run(world, url, [&](double& dt) { return player.BeforeFrame(dt); });
    EXPECT_EQ(again.got.frame, live.got.frame);
    EXPECT_EQ(again.got.result, RequestResult::Success) << again.got.error;
    EXPECT_EQ(again.got.code, 200);
    EXPECT_EQ(again.got.body, kList);
    EXPECT_EQ(again.aborted.frame, live.aborted.frame);
    EXPECT_EQ(again.aborted.result, RequestResult::ConnectionError);
    EXPECT_EQ(again.aborted.error, live.aborted.error);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(player.problems().empty()) << player.problems().front();
    EXPECT_TRUE(player.stopReason().empty()) << player.stopReason();
}

TEST_F(ReplayNet, ARequestTheRecordDoesNotHaveStopsTheReplay) {
    Play live;
    const std::string record = Record(live);
    ParseResult parsed = ReplayFormat::Parse(record);
    ASSERT_TRUE(parsed.record) << parsed.error;
    orin::World world;
    world.MakeCurrent();
    ReplayPlayer player(std::move(*parsed.record));
    player.Attach(world);
    Play again;
    Seen extra;
    std::shared_ptr<WebRequest> request;
    const std::string other = "https://127.0.0.1:" + std::to_string(server->Port()) + "/other.json";
    std::uint64_t frames = 0;
    again.Run(world, url, [&](double& dt) {
        // This runs at the top of the round after the one that sent the two recorded requests, and
        // before BeforeFrame. That same BeforeFrame call has to return false, which is why
        // frameCount stays at 3.
        if (world.time().frameCount == kSendIn + 1) {
            request = WebRequest::Get(other + "?x=1");
            request->Send([&](WebRequest& r) { extra = {world.time().frameCount, r.result(), 0, {}, r.error()}; });
        }
        ++frames;
        return player.BeforeFrame(dt);
    });
    // The message gives the address without the "?x=1" it was sent with, so queries stay out of
    // stop reasons as well as out of the record.
    EXPECT_EQ(player.stopReason(), "frame " + std::to_string(kSendIn + 1) + ": the game sends GET " + other +
                                       ", a request the record does not have");
    EXPECT_EQ(world.time().frameCount, kSendIn + 1) << "no frame after the one that met it";
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), RequestResult::ConnectionError);
    EXPECT_EQ(request->error(), "the replay record has no answer for GET " + other);
    EXPECT_EQ(extra.frame, 0u) << "its callback waits for a frame that never comes";
}

// A game that never sends what the record has (started with other settings,
// or gone elsewhere) is told at the end, by the request.
TEST_F(ReplayNet, ARecordedRequestTheGameNeverSendsIsNamedAtTheEnd) {
    Play live;
    ParseResult parsed = ReplayFormat::Parse(Record(live));
    ASSERT_TRUE(parsed.record) << parsed.error;
    orin::World world;
    world.MakeCurrent();
    ReplayPlayer player(std::move(*parsed.record));
    player.Attach(world);
    double dt = 0.0;
    while (player.BeforeFrame(dt)) world.Step(dt);
    const std::string list = url.substr(0, url.find('?'));
    // Both requests are listed, in the order they were sent. The lines are equal because the
    // queries that told them apart were not recorded.
    EXPECT_EQ(player.problems(), (std::vector<std::string>{
                                     "frame " + std::to_string(kSendIn) + ": the record has GET " + list +
                                         ", which the game did not send",
                                     "frame " + std::to_string(kSendIn) + ": the record has GET " + list +
                                         ", which the game did not send",
                                 }));
    EXPECT_TRUE(player.stopReason().empty());
}

// An answer longer than the record's limit is kept by its length and hash
// only, and a replay stops where it would need it.
TEST_F(ReplayNet, AnAnswerOverTheLimitIsKeptByItsHashAndStopsTheReplay) {
    Play live;
    // One byte too few: kList is 26 bytes long, so the limit is 25 and the answer just misses
    // being kept whole.
    const std::size_t limit = std::string_view(kList).size() - 1;
    const std::string record = Record(live, limit);
    ASSERT_EQ(live.got.body, kList);
    ParseResult parsed = ReplayFormat::Parse(record);
    ASSERT_TRUE(parsed.record) << parsed.error;
    const ReplayEvent* answer = nullptr;
    for (const ReplayEvent& e : parsed.record->events) {
        // Number 1 is the plain request, the first one sent. The pointer leads into parsed.record,
        // so the checks through it come before the record is moved into the player.
        if (e.kind == ReplayEvent::Kind::NetAnswer && e.net.number == 1) answer = &e;
    }
    ASSERT_NE(answer, nullptr);
    EXPECT_FALSE(answer->net.body);
    EXPECT_EQ(answer->net.size, std::string_view(kList).size());
    EXPECT_EQ(answer->net.sha256, orin::crypto::ToHex(orin::crypto::Sha256Digest(orin::crypto::AsBytes(kList))));
    EXPECT_EQ(record.find("datas"), std::string::npos);

    orin::World world;
    world.MakeCurrent();
    ReplayPlayer player(std::move(*parsed.record));
    player.Attach(world);
    Play again;
    again.Run(world, url, [&](double& dt) { return player.BeforeFrame(dt); });
    // The stop comes in the frame that took the answer live, not in the one that sent the request:
    // up to there the replay needs no body.
    EXPECT_EQ(player.stopReason(), "frame " + std::to_string(live.got.frame) +
                                       ": the record keeps only the hash of the answer to GET " +
                                       url.substr(0, url.find('?')) + " (" +
                                       std::to_string(std::string_view(kList).size()) + " bytes, over its limit)");
    EXPECT_NE(again.got.body, kList);
}

}  // namespace
}  // namespace vela::replay
