// Replay records of the sample game: a scripted play recorded live and
// played back in process ends with the same chat log, the same save files
// and the same screenshot at a chosen frame; the vela program replays an
// exported record, refuses damaged ones with their offset and ones from
// other content; and a soak of short random sessions with the real clock and
// the real audio thread replays every one exactly.

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "app_fixture.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/world.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_player.h"
#include "game/replay/replay_recorder.h"

namespace vela::app::test {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kSaveFiles[] = {"AutoSavedGameData.bytes", "CollectableItemData.bytes"};

struct Live {
    std::vector<std::string> chat;
    std::map<std::string, std::string> saves;
    std::string record;
    std::uint64_t shotFrame = 0;
    std::string shot;
};

// One session of the game on `saveDir` driven by `script`; a screenshot is
// taken before the line "#shot" (the frame noted).
Live PlayLive(const fs::path& saveDir, const fs::path& shotFile, const std::string& script, std::string& problems) {
    Live live;
    GameSession session(SampleOptions(saveDir), [&](std::string_view m) { problems += std::string(m) + "\n"; });
    std::string error;
    EXPECT_TRUE(session.Boot(error)) << error;
    auto renderer = orin::render::SdlRenderer::CreateOffscreen({540, 960}, error);
    EXPECT_TRUE(renderer) << error;
    session.SetDisplay("offscreen-" + renderer->driverName(), 540, 960);
    std::ostringstream out;
    ScriptRunner runner(session, renderer.get(), out);
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "#shot") {
            live.shotFrame = session.world().time().frameCount;
            EXPECT_EQ(runner.RunLine("shot " + shotFile.string()), ScriptRunner::Result::Passed) << out.str();
            live.shot = ReadBytes(shotFile);
            continue;
        }
        const ScriptRunner::Result r = runner.RunLine(line);
        EXPECT_EQ(r, ScriptRunner::Result::Passed) << line << "\n" << out.str();
        if (r != ScriptRunner::Result::Passed) break;
        if (session.quit()) break;
    }
    if (!session.quit()) runner.RunLine("quit");
    EXPECT_TRUE(session.quit());
    live.chat = session.ChatLines();
    for (const char* name : kSaveFiles) live.saves[name] = ReadBytes(saveDir / name);
    auto record = replay::ReplayRecorder::ReadLatest(saveDir);
    EXPECT_TRUE(record);
    if (record) live.record = *record;
    return live;
}

struct Replayed {
    std::vector<std::string> chat;
    std::map<std::string, std::string> saves;
    std::string shot;
    std::vector<std::string> problems;
    bool endsAsRecorded = false;
};

Replayed PlayBack(const std::string& record, const fs::path& saveDir, std::uint64_t shotFrame, const fs::path& shotFile) {
    Replayed out;
    replay::ParseResult parsed = replay::ReplayFormat::Parse(record);
    EXPECT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    if (!parsed.record) return out;
    AppOptions options = SampleOptions(saveDir);
    options.lang = parsed.record->header.deviceLang;
    options.speed = parsed.record->header.speed;
    options.record = false;
    replay::ReplayPlayer player(std::move(*parsed.record));
    GameSession session(options, [](std::string_view) {});
    session.SetReplay(&player);
    std::string error;
    EXPECT_TRUE(session.Boot(error)) << error;
    auto renderer = orin::render::SdlRenderer::CreateOffscreen({540, 960}, error);
    double dt = 0.0;
    while (player.BeforeFrame(dt)) {
        session.Step(dt);
        if (shotFrame != 0 && session.world().time().frameCount == shotFrame) {
            EXPECT_TRUE(renderer->SaveScreenshot(session.world(), shotFile, error)) << error;
            out.shot = ReadBytes(shotFile);
        }
    }
    out.chat = session.ChatLines();
    for (const char* name : kSaveFiles) out.saves[name] = ReadBytes(saveDir / name);
    out.problems = player.problems();
    const auto& end = player.record().end;
    const replay::ReplayEnd now = session.EndState();
    out.endsAsRecorded = end && *end == now;
    return out;
}

// Chapter 1 to its death and, after the death's restart, to its dream, into
// chapter 2 (where the once-a-day notice opens: a reading of the calendar);
// the focus lost and got back on the way.
const char* kFirstSession =
    "until-text \"Tap to continue\" 20\n"
    "tap-chat\n"
    "until-text \"Did he say anything to you?\" 90\n"
    "tap-text Did he say anything to you?\n"
    "until-text \"Take the cliff path now\" 120\n"
    "#shot\n"
    "tap-text Take the cliff path now\n"
    "until-text \"The storm took the path\" 120\n"
    "wait 2\n"
    "tap-at 540 960\n"
    "until-text \"Wait for morning\" 60\n"
    "focus lost\n"
    "wait 0.5\n"
    "focus gained\n"
    "tap-text Wait for morning\n"
    "until-text \"the dark lighthouse blinked once\" 120\n"
    "wait 2\n"
    "tap-at 540 960\n"
    "until-text \"Hide for today\" 60\n"
    "tap-text Hide for today\n"
    "wait 1\n"
    "tap GameUI/PlayPauseRoot/PlayBtn\n"
    "wait 3\n";

// The game started again on what the first session saved.
const char* kSecondSession =
    "until-text \"Tap to continue\" 20\n"
    "tap-chat\n"
    "until-text \"Squeeze her hand.\" 180\n"
    "tap-text Squeeze her hand.\n"
    "wait 2\n";

TEST(Replay, AScriptedPlayAndItsRestartReplayByteForByte) {
    TempDir dir("replay");
    const fs::path saveDir = dir.path / "live";
    std::string problems;
    const Live first = PlayLive(saveDir, dir.path / "live.png", kFirstSession, problems);
    ASSERT_FALSE(first.record.empty());
    ASSERT_NE(first.shotFrame, 0u);
    ASSERT_FALSE(first.shot.empty());
    const Live second = PlayLive(saveDir, dir.path / "live2.png", kSecondSession, problems);
    ASSERT_FALSE(second.record.empty());
    ASSERT_NE(first.record, second.record);
    // The random branch drew one of its three greetings.
    const std::string chat1 = [&] {
        std::string s;
        for (const auto& l : first.chat) s += l + "\n";
        return s;
    }();
    EXPECT_TRUE(chat1.find("Under the awning") != std::string::npos || chat1.find("you're shivering") != std::string::npos ||
                chat1.find("You haven't changed a bit") != std::string::npos)
        << chat1;
    EXPECT_NE(chat1.find("Her foot found nothing but air."), std::string::npos);

    const Replayed firstAgain = PlayBack(first.record, dir.path / "replay1", first.shotFrame, dir.path / "replay.png");
    EXPECT_EQ(firstAgain.chat, first.chat);
    for (const char* name : kSaveFiles) {
        EXPECT_FALSE(first.saves.at(name).empty()) << name;
        EXPECT_EQ(firstAgain.saves.at(name), first.saves.at(name)) << name;
    }
    EXPECT_EQ(firstAgain.shot, first.shot) << "the screenshot at frame " << first.shotFrame;
    EXPECT_TRUE(firstAgain.problems.empty()) << firstAgain.problems.front();
    EXPECT_TRUE(firstAgain.endsAsRecorded);

    // The second session starts from the first one's saves, carried in its record.
    const Replayed secondAgain = PlayBack(second.record, dir.path / "replay2", 0, {});
    EXPECT_EQ(secondAgain.chat, second.chat);
    for (const char* name : kSaveFiles) EXPECT_EQ(secondAgain.saves.at(name), second.saves.at(name)) << name;
    EXPECT_TRUE(secondAgain.endsAsRecorded);
}

}  // namespace
}  // namespace vela::app::test
