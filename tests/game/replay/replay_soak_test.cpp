// Random sessions recorded on the real clock (each frame as long as it
// really took), with the real audio thread decoding the clips the sessions
// play and a real service thread answering at random moments, then replayed:
// every replay must see the same frames, the same input, the same random
// draws, the same calendar readings and the service's answers in the same
// frames as its recording did.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <span>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/sdl_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/main_thread.h"
#include "engine/core/wall_clock.h"
#include "engine/core/world.h"
#include "engine/services/service_thread.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_player.h"
#include "game/replay/replay_recorder.h"
#include "game/util/random_source.h"

namespace vela::replay {
namespace {

namespace fs = std::filesystem;

constexpr int kSessions = 200;
constexpr int kFrames = 30;
// The shortest clips: a session decodes each anew on the loader thread.
const char* const kEffects[] = {"efm_menu_click", "efm_select_click", "efm_phone_buzz"};

// A small game over the world: it writes down what it sees each frame, draws
// from the world's random source on a tap, plays a sound, and asks the
// service, whose answer comes back through the main thread.
struct SoakGame {
    orin::World& world;
    orin::services::ServiceThread& service;
    std::mt19937& delays;  // the service's own timing: not the game's, not replayed
    std::string log;
    orin::World::HookId hook = 0;

    SoakGame(orin::World& w, orin::services::ServiceThread& s, std::mt19937& d) : world(w), service(s), delays(d) {
        hook = world.AddPhaseHook(orin::FramePhase::Update, [this] { Frame(); });
    }
    ~SoakGame() { world.RemovePhaseHook(hook); }

    void Frame() {
        const std::uint64_t frame = world.time().frameCount;
        std::string line = std::to_string(frame) + " dt=" + std::to_string(world.time().unscaledDeltaTime);
        for (const orin::PointerEvent& p : world.input().PointerEvents()) {
            line += " p" + std::to_string(static_cast<int>(p.kind)) + "@" + std::to_string(p.position.x);
            if (p.kind != orin::PointerEvent::Kind::Up) continue;
            const std::size_t draw = util::RandomSource::Get().Index(1000);
            line += " draw=" + std::to_string(draw);
            if (auto* audio = orin::audio::SoundLibrary::Find(); audio && draw % 2 == 0) audio->PlayEffect(kEffects[draw % 3]);
            auto queue = orin::MainThread::Current();
            const int asked = static_cast<int>(draw);
            service.Post(
                [this, queue, asked] {
                    queue->Post([this, asked] {
                        log += "  answer " + std::to_string(asked) + " in " + std::to_string(world.time().frameCount) + "\n";
                    });
                },
                std::chrono::milliseconds(delays() % 6));
        }
        if (world.input().GetBackKeyDown()) line += " back";
        for (const orin::AppEvent& e : world.input().AppEvents()) line += " app" + std::to_string(static_cast<int>(e.kind));
        if (frame % 13 == 0) line += " day=" + std::to_string(orin::WallClock::Get().LocalNow() / 86400);
        log += line + "\n";
    }
};

// Every session's sound library plays through the one device the test opens
// (opening and closing a device per session would cost most of the test's
// time): the calls go straight to it, and a session's end waits out the
// loader so that no clip of one session comes back in the next.
class SharedDevice final : public orin::audio::IAudioBackend {
public:
    explicit SharedDevice(orin::audio::SdlAudioBackend& device) : m_device(device) {}
    ~SharedDevice() override {
        m_device.WaitForLoads();
        for (const auto& r : m_device.PollLoads()) m_device.Unload(r.key);
        for (int c = 0; c < m_device.ChannelCount(); ++c) m_device.Stop(c);
    }
    std::string_view Name() const override { return m_device.Name(); }
    int ChannelCount() const override { return m_device.ChannelCount(); }
    void Load(orin::audio::ClipKey key, const std::filesystem::path& file) override { m_device.Load(key, file); }
    std::vector<orin::audio::ClipLoadResult> PollLoads() override { return m_device.PollLoads(); }
    bool LoadSamples(orin::audio::ClipKey key, std::span<const std::int16_t> mono, int sampleRate) override {
        return m_device.LoadSamples(key, mono, sampleRate);
    }
    void Unload(orin::audio::ClipKey key) override { m_device.Unload(key); }
    bool Play(int channel, orin::audio::ClipKey key, bool loop, float volume) override {
        return m_device.Play(channel, key, loop, volume);
    }
    void SetVolume(int channel, float volume) override { m_device.SetVolume(channel, volume); }
    void Stop(int channel) override { m_device.Stop(channel); }
    bool IsPlaying(int channel) const override { return m_device.IsPlaying(channel); }
    void Update(float dt) override { m_device.Update(dt); }

private:
    orin::audio::SdlAudioBackend& m_device;
};

// One session on the real clock, with random input between frames.
void PlaySession(orin::World& world, ReplayRecorder& recorder, std::mt19937& rng) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        const auto roll = rng() % 100;
        const orin::Vec2 at{static_cast<float>(rng() % 1080), static_cast<float>(rng() % 1920)};
        if (roll < 25) {
            world.input().PushPointerDown(at);
            world.input().PushPointerUp(at);
        } else if (roll < 30) {
            world.input().PushBackKey(true);
        } else if (roll < 35) {
            world.input().PushBackKey(false);
        } else if (roll < 38) {
            world.input().PushFocus(rng() % 2 == 0);
        }
        if (f == kFrames - 1) world.input().PushQuit();
        if (rng() % 10 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 1500));
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        recorder.BeforeFrame(dt);
        world.Step(dt);
        recorder.AfterFrame();
    }
}

TEST(ReplaySoak, RandomSessionsOnTheRealClockAndAudioThreadReplayExactly) {
    // ctest sets the dummy driver; a hand-run binary gets it here.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Memory-backed when the system has such a folder: the records are real
    // files, but two hundred sessions of synced writes would wait on the disk.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("vela_replay_soak_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path resources = fs::path(VELA_SOURCE_DIR) / "assets/resources";
    std::mt19937 rng(20261226);
    std::mt19937 delays(std::random_device{}());
    int audioCompletions = 0, serviceCompletions = 0, heldEarly = 0;
    std::string error;
    const auto device = orin::audio::SdlAudioBackend::Open({}, &error);
    ASSERT_TRUE(device) << error;

    for (int session = 0; session < kSessions; ++session) {
        std::string live, again;
        std::string record;
        {
            orin::World world;
            orin::audio::SoundLibrary::Install(world, std::make_unique<SharedDevice>(*device), resources);
            orin::audio::SoundLibrary::Find()->LoadControllerAsync("Audio/AudioController", {});
            orin::services::ServiceThread service("soak service");
            RecorderSettings settings{dir};
            settings.flushSeconds = 3600.0;
            settings.keepSessions = 1;
            ReplayRecorder recorder(settings);
            ReplayHeader header;
            header.gameVersion = "soak";
            header.contentHash = std::string(64, '5');
            ASSERT_TRUE(recorder.Begin(world, header, error)) << error;
            SoakGame game(world, service, delays);
            PlaySession(world, recorder, rng);
            recorder.Finish(ReplayEnd{world.time().frameCount, std::string(64, '0'), {}});
            service.Stop();
            live = game.log;
            record = ReplayRecorder::ReadLatest(dir).value_or("");
        }
        ParseResult parsed = ReplayFormat::Parse(record);
        ASSERT_TRUE(parsed.record) << "session " << session << ": " << parsed.offset << ": " << parsed.error;
        for (const ReplayEvent& e : parsed.record->events) {
            if (e.kind != ReplayEvent::Kind::Completion) continue;
            if (e.channel == "audio") ++audioCompletions;
            if (e.channel.starts_with("thread:soak service#")) ++serviceCompletions;
        }
        {
            orin::World world;
            orin::audio::SoundLibrary::Install(world, std::make_unique<SharedDevice>(*device), resources);
            orin::audio::SoundLibrary::Find()->LoadControllerAsync("Audio/AudioController", {});
            orin::services::ServiceThread service("soak service");
            ReplayPlayer player(std::move(*parsed.record));
            player.Attach(world);
            SoakGame game(world, service, delays);
            double dt = 0.0;
            while (player.BeforeFrame(dt)) {
                world.Step(dt);
                heldEarly += static_cast<int>(world.mainThread().Pending());
            }
            service.Stop();
            again = game.log;
            EXPECT_TRUE(player.problems().empty()) << "session " << session << ": " << player.problems().front();
        }
        ASSERT_EQ(again, live) << "session " << session;
    }
    fs::remove_all(dir);
    // The sessions did meet what the replay must line up: decoded clips and
    // answers from the service thread, some of them early in the replay.
    EXPECT_GT(audioCompletions, kSessions / 4);
    EXPECT_GT(serviceCompletions, kSessions);
    EXPECT_GT(heldEarly, 0);
}

}  // namespace
}  // namespace vela::replay
