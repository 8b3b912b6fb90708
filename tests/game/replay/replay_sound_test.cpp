// When a sound has played to its end is the audio device's to say, on its
// own thread's time; it decides what counts as playing (busy effect
// channels, speech). A record keeps the frame each sound ended in, and a
// replay ends it there whatever its device says: on the null backend, on a
// real device, with a device that ends it earlier. A record of the first
// format, which kept no ends, leaves them to the device.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/world.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_player.h"
#include "game/replay/replay_recorder.h"

namespace vela::replay {
namespace {

namespace fs = std::filesystem;
using orin::audio::NullAudioBackend;
using orin::audio::SoundLibrary;

constexpr int kFrames = 12;
constexpr int kEffectEnds = 5;   // the recorded device ends the effect in this frame
constexpr int kSpeechEnds = 8;   // and the speech in this one
// Long clips, so no device ends them within the session by itself.
constexpr const char* kEffect = "efm_waves";

fs::path Resources() { return fs::path(VELA_SOURCE_DIR) / "assets/resources"; }

struct TempDir {
    fs::path path;
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path() / ("vela_replay_sound_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// What the game can tell of the sounds, frame by frame.
std::string Heard(const SoundLibrary& library) {
    return std::to_string(library.BusyEffectChannels()) + (library.SamplesPlaying() ? "s " : "- ");
}

// The session: the effect and two seconds of speech start before the first
// frame; `finish` may end what a channel plays before a frame, as a device
// would on its own time.
std::string Session(orin::World& world, SoundLibrary& library, const std::function<bool(double&)>& nextFrame,
                    const std::function<void(int frame)>& beforeFrame) {
    library.SetController(orin::audio::AudioController::LoadFile(Resources() / "Audio/AudioController.json").controller);
    EXPECT_TRUE(library.PlayEffect(kEffect));
    const std::vector<std::int16_t> speech(2 * 22050, 1000);
    EXPECT_TRUE(library.PlaySamples(speech, 22050));
    std::string heard;
    double dt = 1.0 / 60.0;
    while (nextFrame(dt)) {
        const int frame = static_cast<int>(world.time().frameCount) + 1;
        if (beforeFrame) beforeFrame(frame);
        world.Step(dt);
        heard += Heard(library);
    }
    return heard;
}

// The channels the effect and the speech play on (the library's choice, the
// same on every backend of as many channels).
struct Channels {
    int effect = -1;
    int speech = -1;
};

Channels Busy(NullAudioBackend& backend) {
    Channels c;
    for (int ch = SoundLibrary::kMusicChannels; ch < backend.ChannelCount(); ++ch) {
        const std::string file = backend.PlayingFile(ch);
        if (file == "<samples>") c.speech = ch;
        else if (!file.empty()) c.effect = ch;
    }
    return c;
}

struct Recorded {
    std::string heard;
    ReplayRecord record;
    Channels channels;
};

Recorded Record(const fs::path& dir) {
    Recorded out;
    orin::World world;
    auto owned = std::make_unique<NullAudioBackend>();
    NullAudioBackend& device = *owned;
    SoundLibrary& library = SoundLibrary::Install(world, std::move(owned), Resources());
    RecorderSettings settings{dir};
    settings.flushSeconds = 3600.0;
    ReplayRecorder recorder(settings);
    ReplayHeader header;
    header.gameVersion = "sound";
    header.contentHash = std::string(64, '5');
    std::string error;
    EXPECT_TRUE(recorder.Begin(world, header, error)) << error;
    int frames = 0;
    out.heard = Session(
        world, library,
        [&](double& dt) {
            if (frames > 0) recorder.AfterFrame();
            if (frames++ == kFrames) return false;
            recorder.BeforeFrame(dt);
            return true;
        },
        [&](int frame) {
            if (frame == 2) out.channels = Busy(device);
            if (frame == kEffectEnds) device.FinishChannel(out.channels.effect);
            if (frame == kSpeechEnds) device.FinishChannel(out.channels.speech);
        });
    recorder.Finish(ReplayEnd{world.time().frameCount, std::string(64, '0'), {}});
    ParseResult parsed = ReplayFormat::Parse(ReplayRecorder::ReadLatest(dir).value_or(""));
    EXPECT_TRUE(parsed.record) << parsed.offset << ": " << parsed.error;
    if (parsed.record) out.record = std::move(*parsed.record);
    return out;
}

struct Replayed {
    std::string heard;
    std::vector<std::string> problems;
};

Replayed Replay(ReplayRecord record, std::unique_ptr<orin::audio::IAudioBackend> backend,
                const std::function<void(int frame)>& beforeFrame = {}) {
    Replayed out;
    orin::World world;
    SoundLibrary& library = SoundLibrary::Install(world, std::move(backend), Resources());
    ReplayPlayer player(std::move(record));
    player.Attach(world);
    out.heard = Session(world, library, [&](double& dt) { return player.BeforeFrame(dt); }, beforeFrame);
    out.problems = player.problems();
    return out;
}

TEST(ReplaySound, EachSoundEndsInItsRecordedFrameWhateverTheDeviceSays) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    TempDir dir;
    const Recorded live = Record(dir.path);
    ASSERT_GE(live.channels.effect, SoundLibrary::kMusicChannels);
    ASSERT_GE(live.channels.speech, SoundLibrary::kMusicChannels);
    // The effect, then the speech, end where the recorded device ended them.
    EXPECT_EQ(live.heard, "2s 2s 2s 2s 1s 1s 1s 0- 0- 0- 0- 0- ");
    std::vector<std::string> ends;
    for (const ReplayEvent& e : live.record.events) {
        if (e.kind == ReplayEvent::Kind::Completion && e.channel.starts_with(SoundLibrary::kEndChannel)) {
            ends.push_back(std::to_string(e.frame) + " " + e.channel);
        }
    }
    const auto end = [](int frame, int channel) {
        return std::to_string(frame) + " sound-end:" + std::to_string(channel);
    };
    EXPECT_EQ(ends, (std::vector<std::string>{end(kEffectEnds, live.channels.effect), end(kSpeechEnds, live.channels.speech)}));

    // The null backend would play both for seconds yet.
    EXPECT_EQ(Replay(live.record, std::make_unique<NullAudioBackend>()).heard, live.heard);
    // A device that ends them before their recorded frames.
    {
        NullAudioBackend* early = nullptr;
        auto owned = std::make_unique<NullAudioBackend>();
        early = owned.get();
        const Replayed r = Replay(live.record, std::move(owned), [&](int frame) {
            if (frame == 3) {
                early->FinishChannel(live.channels.effect);
                early->FinishChannel(live.channels.speech);
            }
        });
        EXPECT_EQ(r.heard, live.heard);
        EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    }
    // The real device on its audio thread.
    {
        std::string error;
        auto device = orin::audio::SdlAudioBackend::Open({}, &error);
        ASSERT_TRUE(device) << error;
        const Replayed r = Replay(live.record, std::move(device));
        EXPECT_EQ(r.heard, live.heard);
        EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    }
}

TEST(ReplaySound, AnEndWhereNothingPlaysIsNamedAndARecordWithoutEndsLeavesThemToTheDevice) {
    TempDir dir;
    const Recorded live = Record(dir.path);
    ASSERT_FALSE(live.record.events.empty());

    // The end names a channel nothing plays on: the replay went elsewhere.
    ReplayRecord elsewhere = live.record;
    const int idle = SoundLibrary::kMusicChannels + 5;
    ASSERT_NE(idle, live.channels.effect);
    ASSERT_NE(idle, live.channels.speech);
    for (ReplayEvent& e : elsewhere.events) {
        if (e.channel == "sound-end:" + std::to_string(live.channels.effect)) e.channel = "sound-end:" + std::to_string(idle);
    }
    const Replayed wrong = Replay(elsewhere, std::make_unique<NullAudioBackend>());
    ASSERT_EQ(wrong.problems.size(), 1u);
    EXPECT_NE(wrong.problems[0].find("frame 5: the completion of sound-end:" + std::to_string(idle)), std::string::npos)
        << wrong.problems[0];

    // A first-format record kept no ends: the replay's own device decides.
    ReplayRecord old = live.record;
    old.header.formatVersion = 1;
    std::erase_if(old.events, [](const ReplayEvent& e) { return e.channel.starts_with(SoundLibrary::kEndChannel); });
    NullAudioBackend* device = nullptr;
    auto owned = std::make_unique<NullAudioBackend>();
    device = owned.get();
    const Replayed r = Replay(old, std::move(owned), [&](int frame) {
        if (frame == 3) device->FinishChannel(live.channels.effect);
    });
    EXPECT_EQ(r.heard, "2s 2s 1s 1s 1s 1s 1s 1s 1s 1s 1s 1s ");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
}

}  // namespace
}  // namespace vela::replay
