// Replay records of a play that talks to the network: the sample game
// fetches the promotion list and its pictures from the real reference
// server (on the run's PostgreSQL) and makes a cloud upload and download
// there. The record is replayed with the server stopped, in process and by
// the vela program, and ends with the same chat log and the same save
// files; it holds none of the cloud save's secrets; a replay that meets a
// request the record does not have, or an answer it keeps only by its
// hash, stops and names it.

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "engine/net/request_pump.h"
#include "engine/platform/platform.h"
#include "game/core/game_config.h"
#include "game/progress/api_config.h"
#include "game/progress/user_game_data_container.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_player.h"
#include "game/replay/replay_recorder.h"
#include "server/testing/postgres_cluster.h"
#include "server/testing/server_process.h"
#include "tests/app/app_fixture.h"
#include "tests/app/shell_run.h"

namespace vela::app::test {
namespace {

namespace fs = std::filesystem;
using replay::ReplayEvent;

constexpr const char* kSaveFiles[] = {"AutoSavedGameData.bytes", "CollectableItemData.bytes"};
constexpr std::string_view kPromotion = "RecommendationGamesLink/Farwick/";

// The record's events rewritten by `change` (which may drop one by answering
// false), framed again as a record that reads.
std::string Rewritten(const std::string& record, const std::function<bool(ReplayEvent&)>& change) {
    replay::ParseResult parsed = replay::ReplayFormat::Parse(record);
    EXPECT_TRUE(parsed.record) << parsed.error;
    if (!parsed.record) return {};
    std::string events;
    for (ReplayEvent& e : parsed.record->events) {
        if (change(e)) events += replay::ReplayFormat::EventLine(e);
    }
    if (parsed.record->end) events += replay::ReplayFormat::EndLines(*parsed.record->end);
    return replay::ReplayFormat::Preamble() +
           replay::ReplayFormat::Chunk(0, replay::ReplayFormat::HeaderLines(parsed.record->header)) +
           replay::ReplayFormat::Chunk(1, events);
}

struct Outcome {
    std::vector<std::string> chat;
    std::map<std::string, std::string> saves;
    std::string record;
    std::vector<std::string> problems;
    std::string stop;
    bool endsAsRecorded = false;
    std::string device;  // the device's transfer id
};

class ReplayOverTheNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        server::testing::PostgresCluster* cluster = server::testing::SharedCluster(reason);
        if (!cluster) GTEST_SKIP() << "PostgreSQL is not available here: " << reason;
        std::string error;
        folder = server::testing::ServerFolder::Make(error);
        ASSERT_TRUE(folder) << error;
        content = fs::path(folder->Path()) / "content";
        const fs::path sample = fs::path(SampleData()) / kPromotion;
        fs::create_directories(content / kPromotion);
        for (const auto& f : fs::directory_iterator(sample)) fs::copy_file(f.path(), content / kPromotion / f.path().filename());
        const std::string config =
            folder->WriteConfig({{"database", cluster->ConnectionString()}, {"content", content.string()}});
        server = server::testing::ServerProcess::Start(server::testing::ServerBinary(), {"--config", config},
                                                       folder->Path(), error);
        ASSERT_TRUE(server) << error;
        host = "https://127.0.0.1:" + std::to_string(server->Port());
        // The sample's list with its pictures on the server.
        nlohmann::json list = nlohmann::json::parse(ReadBytes(sample / "GameLink.json"));
        for (auto& entry : list["datas"]) {
            for (const char* market : {"GooglePlay", "AppleAppStore"}) {
                if (!entry.contains(market)) continue;
                entry[market]["imageURL"] =
                    host + "/" + std::string(kPromotion) + entry[market]["imageURL"].get<std::string>();
            }
        }
        std::ofstream(content / kPromotion / "GameLink.json") << list.dump(2);

        const auto& secrets = folder->Secrets();
        gameConfig = dir.path / "vela.json";
        std::ofstream(gameConfig) << nlohmann::json{{"contentServerHost", host + "/"},
                                                    {"netCaFile", folder->Certificates().caFile},
                                                    {"dataServerUrl", host},
                                                    {"dataServerServiceId", secrets.gameServiceId},
                                                    {"dataServerKeyText", secrets.keyText},
                                                    {"dataServerPassword", secrets.password},
                                                    {"dataServerCaFile", folder->Certificates().caFile}}
                                         .dump(2);
    }

    static std::size_t Pending(GameSession& session) {
        auto* pump = session.world().services().Find<orin::net::RequestPump>();
        return pump ? pump->Pending() : 0;
    }

    AppOptions Options(const fs::path& saveDir) const {
        AppOptions o = SampleOptions(saveDir);
        o.configFile = gameConfig.string();
        return o;
    }

    // Title, the promotion notice (its list and pictures from the server),
    // then the settings sheet's cloud upload and download, each answered
    // by the server; then quit.
    Outcome PlayLive(const fs::path& saveDir, const std::vector<std::string>& script) {
        Outcome live;
        std::string problems;
        GameSession session(Options(saveDir), [&](std::string_view m) { problems += std::string(m) + "\n"; });
        std::string error;
        EXPECT_TRUE(session.Boot(error)) << error;
        auto renderer = orin::render::SdlRenderer::CreateOffscreen({540, 960}, error);
        EXPECT_TRUE(renderer) << error;
        session.SetDisplay("offscreen-" + renderer->driverName(), 540, 960);
        std::ostringstream out;
        ScriptRunner runner(session, renderer.get(), out);
        const auto run = [&](const std::string& line) {
            const ScriptRunner::Result r = runner.RunLine(line);
            EXPECT_EQ(r, ScriptRunner::Result::Passed) << line << "\n" << out.str();
            return r == ScriptRunner::Result::Passed;
        };
        for (const std::string& line : script) {
            if (line.rfind("#scroll ", 0) == 0) {
                // The wheel over the sheet, as the window's: kept in the record.
                std::istringstream in(line.substr(8));
                float x = 0, y = 0, delta = 0;
                in >> x >> y >> delta;
                EXPECT_TRUE(session.ScrollAt({x, y}, delta)) << line;
                session.Step();
                continue;
            }
            if (line == "#settle") {
                // Real time for the server: frames (each a little apart)
                // until no request is under way.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                do {
                    std::this_thread::sleep_for(std::chrono::milliseconds(3));
                    session.Step();
                } while (Pending(session) > 0 && std::chrono::steady_clock::now() < deadline);
                EXPECT_EQ(Pending(session), 0u) << "the server did not answer";
                continue;
            }
            if (!run(line)) break;
        }
        (void)problems;
        if (!session.quit()) runner.RunLine("quit");
        EXPECT_TRUE(session.quit());
        live.chat = session.ChatLines();
        for (const char* name : kSaveFiles) live.saves[name] = ReadBytes(saveDir / name);
        live.device = orin::platform::Platform::Current().deviceUniqueIdentifier();
        auto record = replay::ReplayRecorder::ReadLatest(saveDir);
        EXPECT_TRUE(record);
        if (record) live.record = *record;
        return live;
    }

    Outcome PlayBack(const std::string& record, const fs::path& saveDir) {
        Outcome out;
        replay::ParseResult parsed = replay::ReplayFormat::Parse(record);
        EXPECT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
        if (!parsed.record) return out;
        AppOptions options = Options(saveDir);
        options.lang = parsed.record->header.deviceLang;
        options.speed = parsed.record->header.speed;
        options.record = false;
        replay::ReplayPlayer player(std::move(*parsed.record));
        GameSession session(options, [](std::string_view) {});
        session.SetReplay(&player);
        std::string error;
        EXPECT_TRUE(session.Boot(error)) << error;
        // The wheel's scrolls as the vela program's replay carries them out.
        const auto scroll = [&session](const ReplayEvent& e) {
            if (e.kind == ReplayEvent::Kind::ScrollAt) session.ScrollAt(e.input.pointer.position, e.delta);
            else if (e.kind == ReplayEvent::Kind::SkipKey) session.SetSkipKey(e.pages);
            else session.ScrollChat(e.delta, e.pages);
        };
        double dt = 0.0;
        while (player.BeforeFrame(dt, scroll)) session.Step(dt);
        out.chat = session.ChatLines();
        for (const char* name : kSaveFiles) out.saves[name] = ReadBytes(saveDir / name);
        out.problems = player.problems();
        out.stop = player.stopReason();
        const auto& end = player.record().end;
        out.endsAsRecorded = end && *end == session.EndState();
        return out;
    }

    TempDir dir{"replay_net"};
    std::unique_ptr<server::testing::ServerFolder> folder;
    std::unique_ptr<server::testing::ServerProcess> server;
    fs::path content;
    fs::path gameConfig;
    std::string host;
};

// The notice of other games (its list and four pictures), an upload, a
// choice played after it (saved), and the download that puts the upload
// back: every answer from the server.
const std::vector<std::string> kPlay = {
    "until-text \"Tap to continue\" 20", "tap-chat", "until-text \"The Last Ferry\" 30",
    "tap GameUI/TitleBar/SettingButton", "wait 1", "#scroll 540 900 -3000", "wait 1",
    "tap-text More games", "#settle", "wait 1", "key back", "wait 1",
    "tap-text Save to server", "until-text \"Save your progress to the server?\" 5", "tap PopUpRoot/PopupMessage_TwoButton/Background/Button1", "#settle",
    "until-text \"Your progress has been saved.\" 5", "tap-text OK", "wait 1",
    "tap GameUI/PanelRoot/SettingUI/Header/CloseButton", "wait 1",
    "until-text \"Did he say anything to you?\" 90", "tap-text Did he say anything to you?", "wait 2",
    "tap GameUI/TitleBar/SettingButton", "wait 1", "#scroll 540 900 -3000", "wait 1",
    "tap-text Load from server", "until-text \"Load your progress from the server?\" 5", "tap PopUpRoot/PopupMessage_TwoButton/Background/Button1", "#settle",
    "until-text \"Your progress has been loaded.\" 5", "tap-text OK", "wait 3",
};

TEST_F(ReplayOverTheNetwork, ReplaysWithTheServerStoppedToTheSameChatLogAndSaves) {
    const Outcome live = PlayLive(dir.path / "live", kPlay);
    ASSERT_FALSE(HasFailure());

    // The record has every exchange, named without its query.
    replay::ParseResult parsed = replay::ReplayFormat::Parse(live.record);
    ASSERT_TRUE(parsed.record) << parsed.error;
    std::vector<std::string> sent;
    int answered = 0;
    for (const ReplayEvent& e : parsed.record->events) {
        if (e.kind == ReplayEvent::Kind::NetSent) sent.push_back(e.channel);
        if (e.kind == ReplayEvent::Kind::NetAnswer) {
            ++answered;
            EXPECT_EQ(e.net.result, 1) << e.net.number << ": " << e.net.error;
            EXPECT_EQ(e.net.code, 200) << e.net.number;
            EXPECT_TRUE(e.net.body) << e.net.number;
        }
    }
    const std::string list = "GET " + host + "/" + std::string(kPromotion) + "GameLink.json";
    ASSERT_EQ(sent.size(), 7u) << ::testing::PrintToString(sent);
    EXPECT_EQ(sent[0], list);
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_TRUE(std::regex_match(sent[i], std::regex("GET " + host + "/" + std::string(kPromotion) + "[a-z_]+\\.png")))
            << sent[i];
    }
    EXPECT_EQ(sent[5], "POST " + host + "/v1/userGameData/save/");
    EXPECT_EQ(sent[6], "POST " + host + "/v1/userGameData/load/");
    EXPECT_EQ(answered, 7);
    // Of the cloud's answers only what the game reads: the result code, and
    // the game data of the download; the server's description stays out.
    std::map<std::uint64_t, std::string> kept;
    for (const ReplayEvent& e : parsed.record->events) {
        if (e.kind == ReplayEvent::Kind::NetAnswer && e.net.body) kept[e.net.number] = *e.net.body;
    }
    EXPECT_EQ(kept[6], R"({"ResultCode":0,"Description":"","GameData":""})");
    const auto download = nlohmann::json::parse(kept[7], nullptr, false);
    ASSERT_TRUE(download.is_object()) << kept[7];
    EXPECT_EQ(download.size(), 3u) << kept[7];
    EXPECT_EQ(download["ResultCode"], 0);
    EXPECT_EQ(download["Description"], "");
    EXPECT_NE(download["GameData"].get<std::string>().find("\"autoSavedData\":["), std::string::npos) << kept[7];

    // Nothing that opens the player's cloud slot: not the key text or its
    // password, not the request key made from them, not this device's
    // transfer id.
    const auto& secrets = folder->Secrets();
    ApiConfig api;
    api.gameServiceId = secrets.gameServiceId;
    api.keyText = secrets.keyText;
    api.password = secrets.password;
    const std::string requestKey = UserGameDataContainer::RequestKey(api);
    ASSERT_FALSE(requestKey.empty());
    const std::string& device = live.device;
    ASSERT_FALSE(device.empty());
    for (const std::string& secret : {secrets.keyText, secrets.password, requestKey, device}) {
        EXPECT_EQ(live.record.find(secret), std::string::npos) << secret;
        EXPECT_EQ(live.record.find(replay::ReplayFormat::Escape(secret)), std::string::npos) << secret;
    }

    // No server now: the replay in process and by the vela program.
    EXPECT_EQ(server->Stop(), 0);
    const Outcome again = PlayBack(live.record, dir.path / "again");
    EXPECT_TRUE(again.stop.empty()) << again.stop;
    EXPECT_TRUE(again.problems.empty()) << again.problems.front();
    EXPECT_EQ(again.chat, live.chat);
    EXPECT_EQ(again.saves, live.saves);
    EXPECT_TRUE(again.endsAsRecorded);

    const fs::path file = dir.path / "play.replay";
    std::ofstream(file, std::ios::binary) << live.record;
    const Ran replayed = Shell(std::string("'") + VELA_EXE + "' --data '" + SampleData() + "' --resources '" +
                               Resources() + "' --config '" + gameConfig.string() + "' --replay '" + file.string() +
                               "' --save-dir '" + (dir.path / "program").string() + "'");
    EXPECT_EQ(replayed.status, 0) << replayed.out;
    EXPECT_NE(replayed.out.find("the replay ends as recorded"), std::string::npos) << replayed.out;
    for (const char* name : kSaveFiles) EXPECT_EQ(ReadBytes(dir.path / "program" / name), live.saves.at(name)) << name;
}

// A record that does not have a request the game makes, or keeps an answer
// only by its hash, cannot be replayed past it: the replay stops there and
// names the request (the vela program with the status of a replay that
// differs), and nothing goes out over the network.
TEST_F(ReplayOverTheNetwork, AReplayStopsAtARequestTheRecordCannotAnswer) {
    // The notice and the upload.
    const auto saved = std::find(kPlay.begin(), kPlay.end(), "until-text \"Your progress has been saved.\" 5");
    ASSERT_NE(saved, kPlay.end());
    const std::vector<std::string> play(kPlay.begin(), saved + 2);
    const Outcome live = PlayLive(dir.path / "live", play);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(server->Stop(), 0);
    const std::string save = "POST " + host + "/v1/userGameData/save/";
    const std::string list = "GET " + host + "/" + std::string(kPromotion) + "GameLink.json";
    std::uint64_t saveNumber = 0, listNumber = 0, saveFrame = 0, listAnswerFrame = 0;
    const replay::ParseResult parsed = replay::ReplayFormat::Parse(live.record);
    ASSERT_TRUE(parsed.record) << parsed.error;
    for (const ReplayEvent& e : parsed.record->events) {
        if (e.kind == ReplayEvent::Kind::NetSent && e.channel == save) {
            saveNumber = e.net.number;
            saveFrame = e.frame;
        }
        if (e.kind == ReplayEvent::Kind::NetSent && e.channel == list) listNumber = e.net.number;
        if (e.kind == ReplayEvent::Kind::NetAnswer && e.net.number == listNumber && listNumber != 0) {
            listAnswerFrame = e.frame;
        }
    }
    ASSERT_NE(saveNumber, 0u);
    ASSERT_NE(listAnswerFrame, 0u);

    const struct {
        const char* what;
        std::function<bool(ReplayEvent&)> change;
        std::string stop;
    } cases[] = {
        {"the upload left out",
         [&](ReplayEvent& e) {
             return !((e.kind == ReplayEvent::Kind::NetSent || e.kind == ReplayEvent::Kind::NetAnswer) &&
                      e.net.number == saveNumber);
         },
         "frame " + std::to_string(saveFrame) + ": the game sends " + save + ", a request the record does not have"},
        {"another address recorded",
         [&](ReplayEvent& e) {
             if (e.kind == ReplayEvent::Kind::NetSent && e.net.number == saveNumber) e.channel = "POST https://elsewhere/";
             return true;
         },
         "frame " + std::to_string(saveFrame) + ": the game sends " + save + " where the record has POST https://elsewhere/"},
        {"the list kept by its hash only",
         [&](ReplayEvent& e) {
             if (e.kind == ReplayEvent::Kind::NetAnswer && e.net.number == listNumber) e.net.body.reset();
             return true;
         },
         "frame " + std::to_string(listAnswerFrame) + ": the record keeps only the hash of the answer to " + list},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string record = Rewritten(live.record, c.change);
        const fs::path file = dir.path / (std::string(c.what) + ".replay");
        std::ofstream(file, std::ios::binary) << record;
        const Ran r = Shell(std::string("'") + VELA_EXE + "' --data '" + SampleData() + "' --resources '" + Resources() +
                            "' --config '" + gameConfig.string() + "' --replay '" + file.string() + "'");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("the replay cannot go on: " + c.stop), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace vela::app::test
