/*
 * Drives the static SoundManager calls against a sound library whose backend makes no sound and
 * records what it is told. The fixture writes short sounds and a controller file, and Boot() runs
 * Init() and steps the world until the callback comes. Tests then play, stop or set volumes, step
 * frames and compare the recorded events. The controller arrives some frames after Init(), and
 * volumes set before that are dropped. The last two tests do without the fixture: one has no
 * library, the other lets Init() make it.
 */
#include "game/media/sound_manager.h"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "game/media/audio_controller_launcher.h"
#include "media_test_support.h"

namespace vela {
namespace {

using ::testing::HasSubstr;
using orin::audio::NullAudioBackend;
using orin::audio::SoundLibrary;
using Kind = NullAudioBackend::EventKind;

// Sixty steps make one second, so the fade tests can count time in whole frames.
constexpr double kFrame = 1.0 / 60.0;

const char* kController = R"({
    "categories": [ {"name": "Music_Category", "volume": 1.0}, {"name": "Sound_Category", "volume": 1.0} ],
    "audioIds": [
        {"id": "bgm_title", "category": "Music_Category", "file": "Sounds/bgm_title.wav", "loop": true},
        {"id": "bgm_04_urban", "category": "Music_Category", "file": "Sounds/bgm_urban.wav", "loop": true},
        {"id": "efm_menu_click", "category": "Sound_Category", "file": "Sounds/click.wav"},
        {"id": "efm_door", "category": "Sound_Category", "file": "Sounds/door.wav"}
    ]})";

class SoundManagerTest : public ::testing::Test {
protected:
    // The controller file and the sounds must be in place before a test calls Init(), which looks
    // for them under the resource root set here.
    SoundManagerTest() {
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
        folder.WriteWav("Sounds/bgm_title.wav", 1.0);
        folder.WriteWav("Sounds/bgm_urban.wav", 1.0);
        folder.WriteWav("Sounds/click.wav", 0.1);
        folder.WriteWav("Sounds/door.wav", 0.1);
        folder.WriteText("Audio/AudioController.json", kController);
        orin::Resources::Get().SetRoot(folder.path());
        auto owned = std::make_unique<NullAudioBackend>(SoundLibrary::kMusicChannels + 4);
        // The plain pointer is taken before the move, which leaves owned empty. The library owns
        // the backend from then on, so this pointer is good only as long as the library keeps it.
        backend = owned.get();
        library = &SoundLibrary::Install(world, std::move(owned), folder.path());
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }

    // Boots the sound as the game does and waits for the callback.
    void Boot() {
        bool loaded = false;
        SoundManager::Init([&] { loaded = true; });
        // The limit of ten frames turns a callback that never comes into a failed assertion and
        // not an endless loop.
        for (int i = 0; i < 10 && !loaded; ++i) world.Step(kFrame);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(library->HasController());
    }

    // Returns copies in the order they were recorded, so a result stays usable after
    // ClearEvents().
    std::vector<NullAudioBackend::Event> EventsOf(Kind kind) const {
        std::vector<NullAudioBackend::Event> out;
        for (const auto& e : backend->events()) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }

    // Both volumes are nullopt until the controller has brought its categories, which is different
    // from a volume of 0.
    std::optional<float> Music() const { return library->CategoryVolume(SoundManager::MUSIC_CATEGORY); }
    std::optional<float> Effects() const { return library->CategoryVolume(SoundManager::SOUND_CATEGORY); }

    // Comes before the world so that it is destroyed after it, with the sound files still present
    // while the library goes down.
    vela_test::ScratchFolder folder;
    orin::World world;
    std::vector<std::string> reports;
    NullAudioBackend* backend = nullptr;
    SoundLibrary* library = nullptr;
};

TEST_F(SoundManagerTest, AVolumeBeforeTheLoadDoesNothingAndTheStoredVolumesArriveBeforeTheCallback) {
    float storedMusic = 0.3f;
    // The music source reads a variable that changes later in the test, which reveals when the
    // stored value is fetched.
    SoundManager::SetStoredVolumes({[&] { return storedMusic; }, [] { return 0.6f; }});
    SoundManager::Music_Volume(0.1f);
    SoundManager::EFM_Volume(0.1f);
    EXPECT_EQ(Music(), std::nullopt) << "no category exists yet";

    int calls = 0;
    std::optional<float> musicInCallback;
    std::optional<float> effectsInCallback;
    SoundManager::Init([&] {
        ++calls;
        musicInCallback = Music();
        effectsInCallback = Effects();
    });
    SoundManager::Music_Volume(0.2f);  // the controller is still loading: dropped
    EXPECT_EQ(Music(), std::nullopt);
    storedMusic = 0.35f;  // the player's stored value is read when the load ends
    Frames(5);
    ASSERT_EQ(calls, 1);
    // 0.35 and not 0.3 means the value was read at the end of the load. Neither 0.1 nor 0.2
    // appears, so the earlier volume calls were not queued for later.
    EXPECT_EQ(musicInCallback, 0.35f);
    EXPECT_EQ(effectsInCallback, 0.6f);
    // More frames pass to show that the callback does not come a second time.
    Frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(reports.empty());

    SoundManager::Music_Volume(0.9f);
    SoundManager::EFM_Volume(1.7f);
    EXPECT_EQ(Music(), 0.9f);
    EXPECT_EQ(Effects(), 1.0f) << "volumes stay within 0..1";
}

TEST_F(SoundManagerTest, WithoutAStoredVolumeSourceTheControllersVolumesHold) {
    Boot();
    EXPECT_EQ(Music(), 1.0f);
    EXPECT_EQ(Effects(), 1.0f);
}

TEST_F(SoundManagerTest, AMissingControllerIsReportedAndTheBootGoesOnSilent) {
    // The file is removed before Init(), so the load fails. The callback must still run, because
    // the boot waits for it.
    std::filesystem::remove(folder.path() / "Audio/AudioController.json");
    int calls = 0;
    SoundManager::Init([&] { ++calls; });
    Frames(5);
    EXPECT_EQ(calls, 1);
    ASSERT_FALSE(reports.empty());
    EXPECT_THAT(reports[0], HasSubstr("AudioController"));
    SoundManager::Music_Play("bgm_title");
    SoundManager::Click();
    Frames(2);
    EXPECT_TRUE(backend->events().empty());
}

TEST_F(SoundManagerTest, ASecondInitReplacesTheWaitingCallbackAndReusesTheLauncher) {
    int first = 0;
    int second = 0;
    SoundManager::Init([&] { ++first; });
    // Only one callback can wait. The second call replaces the first one's callback for good and
    // makes no second launcher object.
    SoundManager::Init([&] { ++second; });
    Frames(5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(world.FindObjectsOfType<AudioControllerLauncher>().size(), 1u);
}

TEST_F(SoundManagerTest, PlayingTheTrackThatPlaysFadesItOutOverASecondAndStartsItAgain) {
    Boot();
    SoundManager::Music_Play("bgm_title");
    Frames(2);
    auto plays = EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    const int first = plays[0].channel;
    EXPECT_FLOAT_EQ(plays[0].volume, 1.0f);

    backend->ClearEvents();
    SoundManager::Music_Play("bgm_title");
    plays = EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u) << "the track starts again at once, from its start";
    // The restarted track needs a channel of its own, since the old channel is still busy fading
    // out.
    EXPECT_NE(plays[0].channel, first);
    EXPECT_THAT(plays[0].file, HasSubstr("bgm_title.wav"));
    EXPECT_FLOAT_EQ(plays[0].volume, 1.0f) << "without a fade-in";
    ASSERT_TRUE(library->CurrentMusic().has_value());
    EXPECT_EQ(library->CurrentMusic()->id, "bgm_title");

    int frames = 0;
    // The limit of 200 frames ends the loop if no stop ever comes, and the check for 60 below then
    // fails.
    while (EventsOf(Kind::Stop).empty() && frames < 200) {
        world.Step(kFrame);
        ++frames;
        if (frames == 30) {
            // Thirty of sixty frames are half of the one-second fade, so a linear fade from 1.0
            // stands near 0.5.
            EXPECT_NEAR(backend->ChannelVolume(first), 0.5f, 0.02f);
        }
    }
    EXPECT_EQ(frames, 60) << "the old one fades for one second";
    EXPECT_EQ(EventsOf(Kind::Stop)[0].channel, first);
    EXPECT_FALSE(backend->PlayingFile(plays[0].channel).empty()) << "the new one plays on";
}

TEST_F(SoundManagerTest, AnotherTrackTakesOverAtOnce) {
    Boot();
    SoundManager::Music_Play("bgm_title");
    Frames(2);
    const int first = EventsOf(Kind::Play).at(0).channel;
    backend->ClearEvents();
    SoundManager::Music_Play("bgm_04_urban");
    // No frame has been stepped since the call, so the old track stops within Music_Play() itself.
    // Only a restart of the same track gets the one-second fade.
    ASSERT_FALSE(EventsOf(Kind::Stop).empty());
    EXPECT_EQ(EventsOf(Kind::Stop)[0].channel, first);
    EXPECT_EQ(library->CurrentMusic()->id, "bgm_04_urban");
}

TEST_F(SoundManagerTest, UnknownNamesDoNothing) {
    Boot();
    SoundManager::Music_Play("bgm_title");
    Frames(2);
    backend->ClearEvents();
    SoundManager::Music_Play("bgm_unknown");
    SoundManager::Music_Play("");
    SoundManager::EFM_Play("efm_unknown");
    // Ninety frames are 1.5 seconds, longer than the one-second fade. A fade started by mistake
    // would have ended by now and left a stop event.
    Frames(90);
    EXPECT_TRUE(backend->events().empty()) << "the playing track was not touched";
    EXPECT_EQ(library->CurrentMusic()->id, "bgm_title");
    EXPECT_TRUE(reports.empty());
}

TEST_F(SoundManagerTest, EffectsAndTheClickPlayOnEffectChannelsAtTheCategoryVolume) {
    Boot();
    // Set before the sounds are played, so both must start at this volume and not at the 1.0 from
    // the controller.
    SoundManager::EFM_Volume(0.5f);
    SoundManager::Click();
    SoundManager::EFM_Play("efm_door");
    Frames(1);
    const auto plays = EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_THAT(plays[0].file, HasSubstr("click.wav"));
    EXPECT_THAT(plays[1].file, HasSubstr("door.wav"));
    for (const auto& p : plays) {
        // The music channels have the lowest numbers and effects use those from kMusicChannels on,
        // so an effect can never cut off the music.
        EXPECT_GE(p.channel, SoundLibrary::kMusicChannels);
        EXPECT_FLOAT_EQ(p.volume, 0.5f);
    }
    EXPECT_EQ(library->CurrentMusic(), std::nullopt) << "effects are not music";
}

TEST_F(SoundManagerTest, MusicStopFadesOverTheSecondsGiven) {
    Boot();
    SoundManager::Music_Play("bgm_04_urban");
    Frames(2);
    SoundManager::Music_Stop(2.0f);
    // The track stops counting as current at once, although it can still be heard while it fades.
    EXPECT_EQ(library->CurrentMusic(), std::nullopt);
    // Two seconds are 120 frames. After 119 the fade is still running, and the next frame brings
    // the stop.
    Frames(119);
    EXPECT_TRUE(EventsOf(Kind::Stop).empty());
    Frames(1);
    EXPECT_EQ(EventsOf(Kind::Stop).size(), 1u);
}

// Without a library each of these calls must return quietly, and none may create one as a side
// effect, which the last check confirms.
TEST(SoundManagerWithoutLibrary, CallsBeforeAnySoundLibraryDoNothing) {
    orin::World world;
    SoundManager::Click();
    SoundManager::Music_Play("bgm_title");
    SoundManager::Music_Stop(1.0f);
    SoundManager::Music_Volume(0.5f);
    SoundManager::EFM_Volume(0.5f);
    SoundManager::ApplyStoredVolumes();
    EXPECT_EQ(SoundLibrary::Find(), nullptr);
}

TEST(SoundManagerWithoutLibrary, InitOpensTheAudioDeviceOnTheResourceRoot) {
    vela_test::ScratchFolder folder;
    folder.WriteWav("Sounds/click.wav", 0.1);
    folder.WriteText("Audio/AudioController.json", kController);
    orin::World world;
    std::vector<std::string> reports;
    world.SetErrorSink([&](std::string_view m) { reports.emplace_back(m); });
    orin::Resources::Get().SetRoot(folder.path());
    bool loaded = false;
    SoundManager::Init([&] { loaded = true; });
    // The library is there as soon as Init() returns, while its controller is loaded during the
    // frames that follow.
    ASSERT_NE(SoundLibrary::Find(), nullptr);
    for (int i = 0; i < 5 && !loaded; ++i) world.Step(kFrame);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(SoundLibrary::Find()->HasAudioId("efm_menu_click"));
    // A machine without a device runs on the silent backend with one report.
    EXPECT_LE(reports.size(), 1u);
}

}  // namespace
}  // namespace vela
