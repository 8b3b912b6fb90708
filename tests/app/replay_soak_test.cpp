// Short random sessions of the sample game, recorded and replayed: random
// taps on whatever can be pressed (the title, the chat, its choices, the
// tabs, the settings sheet and its popups), the back key, focus losses and
// chat scrolls, with frame lengths from the real clock and the real audio
// device on its own thread. Every replay must come to the recorded chat
// log, save files and frame, half of them on the real device, half on the
// null backend. The sessions of a run share their save folder, so each one
// starts where the one before left the game.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "engine/platform/platform.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_player.h"
#include "game/replay/replay_recorder.h"
#include "game/story/chat_ui_component.h"
#include "tests/support/recording_launcher.h"

namespace vela::app::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSessionsPerRun = 4;
constexpr int kFrames = 220;
// The game's frames run this many times faster than the clock measured
// them, so that a short session gets past the title into the story; their
// lengths still come from the clock, uneven and never the same twice.
constexpr double kPace = 22.0;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> SaveFiles(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const char* name : {"AutoSavedGameData.bytes", "CollectableItemData.bytes"}) out[name] = ReadBytes(dir / name);
    return out;
}

// A random player: every few frames one thing a player does.
class RandomPlayer {
public:
    RandomPlayer(GameSession& session, std::mt19937& rng) : m_session(session), m_rng(rng) {}

    void BeforeFrame() {
        orin::Input& input = m_session.world().input();
        if (m_backUp) {
            input.PushBackKey(false);
            m_backUp = false;
        }
        if (m_focusBack > 0 && --m_focusBack == 0) m_session.Focus(true);
        if (m_rng() % 6 != 0) return;
        const auto roll = m_rng() % 100;
        if (roll < 45) {
            PressSomething();
        } else if (roll < 65) {
            TapChat();
        } else if (roll < 72) {
            input.PushBackKey(true);
            m_backUp = true;
        } else if (roll < 75 && m_focusBack == 0) {
            m_session.Focus(false);
            m_focusBack = 5 + static_cast<int>(m_rng() % 20);
        } else if (roll < 82) {
            m_session.ScrollChat(static_cast<float>(static_cast<int>(m_rng() % 600) - 300), false);
        } else {
            m_session.TapAt({static_cast<float>(m_rng() % 1080), static_cast<float>(m_rng() % 1920)});
        }
    }
    int presses() const { return m_presses; }

private:
    void PressSomething() {
        const UiSnapshot snap(m_session.world());
        std::vector<const PressableButton*> buttons;
        // Quitting would end the session early.
        const bool quitAsked = snap.HasText("Quit the game?");
        for (const PressableButton& b : snap.buttons()) {
            // The report would write an archive each time; it has its own test.
            if (b.label.find("Report a problem") != std::string::npos || (quitAsked && b.label == "Yes")) continue;
            buttons.push_back(&b);
        }
        if (buttons.empty()) return;
        m_session.TapObject(*buttons[m_rng() % buttons.size()]->object);
        ++m_presses;
    }
    void TapChat() {
        if (ChatUIComponent* chat = UiSnapshot::ChatInFront(m_session.world())) {
            m_session.TapObject(*chat->gameObject());
        } else {
            m_session.TapAt({540.0f, 960.0f});
        }
    }

    GameSession& m_session;
    std::mt19937& m_rng;
    bool m_backUp = false;
    int m_focusBack = 0;
    int m_presses = 0;
};

struct Played {
    std::vector<std::string> chat;
    std::map<std::string, std::string> saves;
    std::string record;
    std::vector<std::string> errors;
};

Played PlayRandomly(const fs::path& saveDir, std::mt19937& rng, int& presses) {
    Played out;
    AppOptions options = SampleOptions(saveDir);
    options.sound = true;  // the real device, decoding and playing on its own threads
    GameSession session(options, [&](std::string_view m) { out.errors.emplace_back(m); });
    std::string error;
    EXPECT_TRUE(session.Boot(error)) << error;
    std::vector<std::string> opened;
    orin::platform::Platform::Current().SetLauncher(std::make_unique<test_support::RecordingLauncher>(opened));
    RandomPlayer player(session, rng);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int f = 0; f < kFrames && !session.quit(); ++f) {
        player.BeforeFrame();
        if (rng() % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
        const auto now = Clock::now();
        session.Step(std::min(0.1, std::chrono::duration<double>(now - last).count() * kPace));
        last = now;
    }
    session.RequestQuit();
    for (int f = 0; f < 10 && !session.quit(); ++f) session.Step(GameSession::kFrame);
    EXPECT_TRUE(session.quit());
    presses += player.presses();
    out.chat = session.ChatLines();
    out.saves = SaveFiles(saveDir);
    out.record = replay::ReplayRecorder::ReadLatest(saveDir).value_or("");
    return out;
}

struct Replayed {
    std::vector<std::string> chat;
    std::map<std::string, std::string> saves;
    std::vector<std::string> problems;
    std::optional<replay::ReplayEnd> recordedEnd;
    replay::ReplayEnd end;
};

Replayed Replay(const std::string& record, const fs::path& saveDir, bool realDevice) {
    Replayed out;
    replay::ParseResult parsed = replay::ReplayFormat::Parse(record);
    EXPECT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    if (!parsed.record) return out;
    AppOptions options = SampleOptions(saveDir);
    options.lang = parsed.record->header.deviceLang;
    options.speed = parsed.record->header.speed;
    options.record = false;
    options.sound = realDevice;
    replay::ReplayPlayer player(std::move(*parsed.record));
    GameSession session(options, [](std::string_view) {});
    session.SetReplay(&player);
    std::string error;
    EXPECT_TRUE(session.Boot(error)) << error;
    std::vector<std::string> opened;
    orin::platform::Platform::Current().SetLauncher(std::make_unique<test_support::RecordingLauncher>(opened));
    const auto act = [&session](const replay::ReplayEvent& e) {
        using Kind = replay::ReplayEvent::Kind;
        if (e.kind == Kind::ScrollChat) session.ScrollChat(e.delta, e.pages);
        else if (e.kind == Kind::ScrollAt) session.ScrollAt(e.input.pointer.position, e.delta);
        else if (e.kind == Kind::SkipKey) session.SetSkipKey(e.pages);
        else if (e.kind == Kind::ScreenSize) session.SetScreenSize(e.width, e.height);
    };
    double dt = 0.0;
    while (player.BeforeFrame(dt, act)) session.Step(dt);
    out.chat = session.ChatLines();
    out.saves = SaveFiles(saveDir);
    out.problems = player.problems();
    out.recordedEnd = player.record().end;
    out.end = session.EndState();
    return out;
}

class SampleGameSoak : public ::testing::TestWithParam<unsigned> {};

TEST_P(SampleGameSoak, RandomSessionsReplayToTheRecordedEnd) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A folder of the seed's own (the test's name holds a slash).
    struct Folder {
        fs::path path;
        ~Folder() { fs::remove_all(path); }
    } dir{fs::temp_directory_path() / ("vela_app_" + std::to_string(::getpid()) + "_soak_" + std::to_string(GetParam()))};
    fs::remove_all(dir.path);
    std::mt19937 rng(GetParam());
    int presses = 0;
    std::size_t longestChat = 0;
    for (int s = 0; s < kSessionsPerRun; ++s) {
        const Played live = PlayRandomly(dir.path / "live", rng, presses);
        ASSERT_FALSE(live.record.empty()) << "session " << s;
        const bool realDevice = s % 2 == 0;
        const Replayed again = Replay(live.record, dir.path / ("replay" + std::to_string(s)), realDevice);
        const std::string which = "session " + std::to_string(s) + (realDevice ? " (real device)" : " (null backend)");
        EXPECT_TRUE(again.problems.empty()) << which << ": " << again.problems.front();
        EXPECT_EQ(again.chat, live.chat) << which;
        EXPECT_EQ(again.saves, live.saves) << which;
        ASSERT_TRUE(again.recordedEnd) << which;
        EXPECT_EQ(again.end, *again.recordedEnd) << which;
        longestChat = std::max(longestChat, live.chat.size());
        if (::testing::Test::HasFailure()) break;
    }
    // The sessions played the game, not only its title.
    EXPECT_GE(presses, kSessionsPerRun * 2);
    EXPECT_GE(longestChat, 3u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SampleGameSoak, ::testing::Values(20261226u, 7u, 1999u, 424242u));

}  // namespace
}  // namespace vela::app::test
