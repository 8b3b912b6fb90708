// The read-aloud voice under a replay record: the frame the synthesizer's
// speech was taken in is recorded with its length, and a replay takes it in
// that frame (however early or late the worker is) and as the record says
// it came: silence of the recorded length where the synthesizer here gives
// other speech, a failure or no synthesizer as recorded.

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/world.h"
#include "game/media/story_voice.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_player.h"
#include "game/replay/replay_recorder.h"

namespace vela::replay {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60.0;
constexpr std::uint64_t kSayAt = 3;
constexpr const char* kLine = "Welcome in. Take a seat by the window.";

struct TempDir {
    fs::path path;
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path() / ("vela_replay_voice_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A world with the sound library on a silent device and the reader on.
struct VoicedWorld {
    orin::World world;
    orin::audio::NullAudioBackend* backend = nullptr;
    StoryVoice* voice = nullptr;
    std::vector<std::string> notices;

    VoicedWorld() {
        world.MakeCurrent();
        auto owned = std::make_unique<orin::audio::NullAudioBackend>(orin::audio::SoundLibrary::kMusicChannels + 3);
        backend = owned.get();
        orin::audio::SoundLibrary::Install(world, std::move(owned), ".");
        voice = &StoryVoice::Get();
        voice->SetEnabledSource([] { return true; });
        voice->SetLanguageSource([] { return Languages::ENG; });
        voice->SetNoticeSink([this](std::string text) { notices.push_back(std::move(text)); });
    }
};

struct Heard {
    std::uint64_t startedIn = 0;  // the frame the speech began to play
    std::uint64_t endedIn = 0;    // the first frame the reader was quiet
    double seconds = 0.0;
    std::vector<std::string> notices;
};

// Says the line before frame kSayAt (then runs `afterSay`) and steps while
// `next` gives a frame; when the speech started and when it ended.
template <class Next>
Heard Listen(VoicedWorld& w, Next&& next, const std::function<void()>& afterSay = {}) {
    Heard heard;
    for (int i = 0; i < 60 * 30; ++i) {
        double dt = kFrame;
        if (!next(dt)) break;
        if (w.world.time().frameCount + 1 == kSayAt) {
            w.voice->SayLine("Mina", kLine);
            if (afterSay) afterSay();
        }
        w.world.Step(dt);
        const std::uint64_t frame = w.world.time().frameCount;
        if (heard.startedIn == 0 && w.voice->LastClipSeconds() > 0.0) {
            heard.startedIn = frame;
            heard.seconds = w.voice->LastClipSeconds();
        }
        if (frame > kSayAt && heard.endedIn == 0 && !w.voice->IsSpeaking()) heard.endedIn = frame;
    }
    return heard;
}

std::string Recorded(const fs::path& saveDir, Heard& heard) {
    VoicedWorld w;
    ReplayRecorder recorder(RecorderSettings{saveDir});
    ReplayHeader header;
    header.gameVersion = "test";
    header.versionCode = 1;
    header.contentHash = std::string(64, 'f');
    std::string error;
    EXPECT_TRUE(recorder.Begin(w.world, header, error)) << error;
    // Live frames as a device runs them: the worker's speech is taken in
    // whichever frame finds it done.
    heard = Listen(w, [&](double& dt) {
        recorder.BeforeFrame(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return w.world.time().frameCount < 60 * 20 && (w.world.time().frameCount < kSayAt + 2 || w.voice->IsSpeaking());
    });
    for (int i = 0; i < 3; ++i) {
        recorder.BeforeFrame(kFrame);
        w.world.Step(kFrame);
    }
    recorder.Finish(ReplayEnd{w.world.time().frameCount, std::string(64, '0'), {}});
    auto bytes = ReplayRecorder::ReadLatest(saveDir);
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::string();
}

Heard Replayed(const std::string& record, std::vector<std::string>* problems = nullptr,
               const std::function<void()>& afterSay = {}) {
    ParseResult parsed = ReplayFormat::Parse(record);
    EXPECT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    if (!parsed.record) return {};
    VoicedWorld w;
    ReplayPlayer player(std::move(*parsed.record));
    player.Attach(w.world);
    Heard heard = Listen(w, [&](double& dt) { return player.BeforeFrame(dt); }, afterSay);
    heard.notices = w.notices;
    if (problems) *problems = player.problems();
    return heard;
}

std::vector<std::string> SpeechChannels(const std::string& record) {
    std::vector<std::string> out;
    const ParseResult parsed = ReplayFormat::Parse(record);
    if (!parsed.record) return out;
    for (const ReplayEvent& e : parsed.record->events) {
        if (e.kind == ReplayEvent::Kind::Completion && e.channel.starts_with(StoryVoice::SPEECH_CHANNEL)) {
            out.push_back(e.channel + "@" + std::to_string(e.frame));
        }
    }
    return out;
}

class ReplayVoice : public ::testing::Test {
protected:
    void SetUp() override {
        if (!orin::audio::SpeechSynthesizer::Available()) GTEST_SKIP() << "no speech synthesizer here";
        live = Recorded(dir.path, heardLive);
        ASSERT_GT(heardLive.startedIn, kSayAt);
        ASSERT_GT(heardLive.endedIn, heardLive.startedIn);
    }
    TempDir dir;
    std::string live;
    Heard heardLive;
};

TEST_F(ReplayVoice, TheSpeechIsTakenInItsRecordedFrameHoweverTheWorkerRuns) {
    const std::vector<std::string> channels = SpeechChannels(live);
    ASSERT_EQ(channels.size(), 1u);
    const auto samples = static_cast<std::size_t>(std::lround(heardLive.seconds * 22050.0));
    EXPECT_EQ(channels[0].rfind("speech:ok:", 0), 0u) << channels[0];
    EXPECT_NE(channels[0].find(":22050@" + std::to_string(heardLive.startedIn)), std::string::npos) << channels[0];
    EXPECT_NEAR(static_cast<double>(std::stoull(channels[0].substr(10))), static_cast<double>(samples), 1.0);

    // Early: the worker is done before the first frame after the line.
    std::vector<std::string> problems;
    const Heard early = Replayed(live, &problems, [] { StoryVoice::Get().WaitForSynthesis(); });
    EXPECT_EQ(early.startedIn, heardLive.startedIn);
    EXPECT_EQ(early.endedIn, heardLive.endedIn);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // As it comes: the frame waits for it where it is late.
    const Heard asItComes = Replayed(live, &problems);
    EXPECT_EQ(asItComes.startedIn, heardLive.startedIn);
    EXPECT_EQ(asItComes.endedIn, heardLive.endedIn);
    EXPECT_DOUBLE_EQ(asItComes.seconds, heardLive.seconds);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// What the record says the synthesizer gave is what a replay goes by, here
// or on a machine whose synthesizer gives other speech or none: speech of
// another length is read for the recorded length, in silence, so the story
// waits as long; a failure is one, and a synthesizer that could not be had
// reads nothing more, with the same notice.
TEST_F(ReplayVoice, TheRecordedOutcomeOfTheSpeechIsWhatTheReplayPlays) {
    const std::vector<std::string> channels = SpeechChannels(live);
    ASSERT_EQ(channels.size(), 1u);
    const std::size_t samples = std::stoull(channels[0].substr(10));
    const struct {
        const char* what;
        std::string channel;
        double seconds;  // 0: nothing plays
        const char* notice;
    } cases[] = {
        {"twice as long", "speech:ok:" + std::to_string(samples * 2) + ":22050",
         static_cast<double>(samples * 2) / 22050.0, nullptr},
        {"failed", "speech:failed", 0.0, "This language can't be read aloud."},
        {"no synthesizer", "speech:unavailable", 0.0, "Reading aloud isn't available on this device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParseResult parsed = ReplayFormat::Parse(live);
        ASSERT_TRUE(parsed.record);
        for (ReplayEvent& e : parsed.record->events) {
            if (e.kind == ReplayEvent::Kind::Completion && e.channel.starts_with(StoryVoice::SPEECH_CHANNEL)) {
                e.channel = c.channel;
            }
        }
        parsed.record->end->frame += 200;
        std::string events;
        for (const ReplayEvent& e : parsed.record->events) events += ReplayFormat::EventLine(e);
        events += ReplayFormat::EndLines(*parsed.record->end);
        const std::string changed = ReplayFormat::Preamble() +
                                    ReplayFormat::Chunk(0, ReplayFormat::HeaderLines(parsed.record->header)) +
                                    ReplayFormat::Chunk(1, events);
        const Heard heard = Replayed(changed);
        if (c.seconds > 0.0) {
            EXPECT_EQ(heard.startedIn, heardLive.startedIn);
            EXPECT_DOUBLE_EQ(heard.seconds, c.seconds);
            const auto frames = static_cast<std::uint64_t>(std::ceil(heard.seconds / kFrame - 1e-6));
            EXPECT_EQ(heard.endedIn, heard.startedIn + frames);
        } else {
            EXPECT_EQ(heard.startedIn, 0u) << "nothing plays";
            EXPECT_EQ(heard.endedIn, heardLive.startedIn) << "quiet from the frame the failure was taken in";
        }
        if (c.notice) {
            EXPECT_EQ(heard.notices, std::vector<std::string>{c.notice});
        } else {
            EXPECT_TRUE(heard.notices.empty()) << heard.notices.front();
        }
    }
}

}  // namespace
}  // namespace vela::replay
