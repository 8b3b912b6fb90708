/*
 * Runs the sound library on a null backend that records events, in a world the tests step by hand.
 * A play call asks for a clip, a later frame delivers it, and the backend's event list then shows
 * what was loaded, played, changed in volume, stopped or freed. The fixture gives each test its
 * own world, library, backend and list of error reports. Ids mean nothing until a controller is
 * set, so the playback tests set one first and step a frame before they expect the first Play of a
 * clip. The last test drives the backend alone to measure file lengths.
 */
#include "engine/audio/sound_library.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "sound_files.h"

namespace orin::audio {
namespace {

using ::testing::HasSubstr;
using Kind = NullAudioBackend::EventKind;

// Sixty steps make one second, so the frame counts below are times: 30 frames are half of a
// one-second fade, and 6 are a clip of 0.1 s.
constexpr double kFrame = 1.0 / 60.0;

// Sounds/none.wav is named here but the fixture never writes it, and Sounds/broken.wav is written
// as text, so one id has no file and another has a file that is not audio. An id without a volume
// adds no factor of its own: bgm_title plays at its category's level, while bgm_04_urban plays at
// half of it.
const char* kController = R"({
    "categories": [ {"name": "Music_Category", "volume": 1.0}, {"name": "Sound_Category", "volume": 0.8} ],
    "audioIds": [
        {"id": "bgm_title", "category": "Music_Category", "file": "Sounds/bgm_title.ogg", "loop": true},
        {"id": "bgm_04_urban", "category": "Music_Category", "file": "Sounds/bgm_urban.wav", "loop": true,
         "volume": 0.5},
        {"id": "efm_menu_click", "category": "Sound_Category", "file": "Sounds/click.wav", "volume": 0.5},
        {"id": "efm_steps", "category": "Sound_Category", "files": ["Sounds/step1.wav", "Sounds/step2.wav"]},
        {"id": "efm_missing", "category": "Sound_Category", "file": "Sounds/none.wav"},
        {"id": "efm_broken", "category": "Sound_Category", "file": "Sounds/broken.wav"}
    ]})";

class SoundLibraryTest : public ::testing::Test {
protected:
    // The error sink is set before the library is installed, so whatever the library reports
    // through the world ends up in reports. The library gets the temp folder as its root, which is
    // why the controller can name files as "Sounds/...".
    SoundLibraryTest() : dir("audio_lib") {
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
        vela_test::WriteOgg(dir.path() / "Sounds/bgm_title.ogg", 0.5);
        vela_test::WriteWav(dir.path() / "Sounds/bgm_urban.wav", 0.5);
        vela_test::WriteWav(dir.path() / "Sounds/click.wav", 0.1);  // six frames long
        vela_test::WriteWav(dir.path() / "Sounds/step1.wav", 0.1);
        vela_test::WriteWav(dir.path() / "Sounds/step2.wav", 0.1);
        vela_test::WriteText(dir.path() / "Sounds/broken.wav", "RIFF....not audio");
        vela_test::WriteText(dir.path() / "Audio/AudioController.json", kController);
        // Three channels are left for effects beside the music channels. The test in which the
        // oldest effect gives way counts on exactly three.
        auto owned = std::make_unique<NullAudioBackend>(SoundLibrary::kMusicChannels + 3);
        // The raw pointer is taken before the move, since owned is null afterwards. It does not
        // own the backend and is valid as long as the library keeps it.
        backend = owned.get();
        library = &SoundLibrary::Install(world, std::move(owned), dir.path());
    }

    // Sets the controller at once, without a frame, from the same text the fixture wrote to disk.
    // Calling it a second time replaces the controller, even though the content is equal.
    void LoadController() {
        auto r = AudioController::Parse(kController, "test");
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(r.errors.empty());
        library->SetController(r.controller);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }

    // Returns copies in the order the backend recorded them, so at(0) is the oldest and back() the
    // newest. The result is a snapshot: after more frames or calls it has to be fetched again.
    std::vector<NullAudioBackend::Event> EventsOf(Kind kind) const {
        std::vector<NullAudioBackend::Event> out;
        for (const auto& e : backend->events()) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }

    // Declared before the world, so the folder is removed after the world is gone.
    vela_test::TempDir dir;
    World world;
    std::vector<std::string> reports;
    NullAudioBackend* backend = nullptr;
    SoundLibrary* library = nullptr;
};

TEST_F(SoundLibraryTest, IsTheWorldsService) {
    EXPECT_EQ(SoundLibrary::Find(), library);
    // Find() looks in the current world, and this one has no library installed, so the fixture's
    // library is not found through it.
    World other;  // becomes current
    EXPECT_EQ(SoundLibrary::Find(), nullptr);
}

TEST_F(SoundLibraryTest, BeforeTheControllerNothingIsKnownAndVolumesDoNothing) {
    EXPECT_FALSE(library->HasController());
    // The refused value is not kept for later: once the controller is loaded the category reads
    // 1.0, not 0.2.
    EXPECT_FALSE(library->SetCategoryVolume("Music_Category", 0.2f));
    EXPECT_FALSE(library->PlayEffect("efm_menu_click"));
    EXPECT_FALSE(library->PlayMusic("bgm_title"));
    LoadController();
    // The asset's volume holds: the early call changed nothing.
    EXPECT_EQ(library->CategoryVolume("Music_Category"), 1.0f);
    EXPECT_TRUE(backend->events().empty());
}

TEST_F(SoundLibraryTest, KnowsIdsAndCategories) {
    LoadController();
    EXPECT_TRUE(library->HasAudioId("bgm_title"));
    EXPECT_FALSE(library->HasAudioId("bgm_nope"));
    EXPECT_FALSE(library->HasAudioId(""));
    EXPECT_EQ(library->CategoryOf("efm_menu_click"), "Sound_Category");
    EXPECT_EQ(library->CategoryOf("nope"), std::nullopt);
    EXPECT_TRUE(library->HasCategory("Music_Category"));
    EXPECT_FALSE(library->SetCategoryVolume("Voice_Category", 0.5f));
}

TEST_F(SoundLibraryTest, UnknownIdsDoNothing) {
    LoadController();
    EXPECT_FALSE(library->PlayEffect("efm_unknown"));
    EXPECT_FALSE(library->PlayMusic("bgm_unknown"));
    Frames(2);
    EXPECT_TRUE(backend->events().empty());
    EXPECT_EQ(library->CurrentMusic(), std::nullopt);
    // An unknown id is an ordinary false result, not an error, so nothing reaches the sink.
    EXPECT_TRUE(reports.empty());
}

// category 0.8 x id 0.5 x call 0.5
TEST_F(SoundLibraryTest, EffectPlaysOnceLoadedAtTheCombinedVolume) {
    LoadController();
    ASSERT_TRUE(library->PlayEffect("efm_menu_click", 0.5f));
    EXPECT_TRUE(EventsOf(Kind::Play).empty()) << "the clip is still loading";
    Frames(1);
    auto plays = EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_THAT(plays[0].file, HasSubstr("Sounds/click.wav"));
    EXPECT_GE(plays[0].channel, SoundLibrary::kMusicChannels);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.2f);
    // A second play of the same file does not load it again.
    library->PlayEffect("efm_menu_click");
    Frames(1);
    EXPECT_EQ(EventsOf(Kind::Load).size(), 1u);
    EXPECT_EQ(EventsOf(Kind::Play).size(), 2u);
}

TEST_F(SoundLibraryTest, VolumeSetWhileTheClipLoadsAppliesWhenItPlays) {
    LoadController();
    // With a latency of three frames the clip is still loading after two, which leaves time to
    // change the volume before it starts.
    backend->SetLoadLatency(3);
    library->PlayMusic("bgm_04_urban");
    library->SetCategoryVolume("Music_Category", 0.4f);
    Frames(2);
    EXPECT_TRUE(EventsOf(Kind::Play).empty());
    // Nothing plays yet, so there is no channel to send a volume to. The new category level is
    // used when the Play is made.
    EXPECT_TRUE(EventsOf(Kind::Volume).empty());
    EXPECT_EQ(library->CurrentMusic()->id, "bgm_04_urban") << "a loading track is the current one";
    Frames(1);
    auto plays = EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.2f);  // 0.4 x the id's 0.5
    EXPECT_TRUE(plays[0].loop);
    EXPECT_LT(plays[0].channel, SoundLibrary::kMusicChannels);
}

TEST_F(SoundLibraryTest, CategoryVolumeChangesWhatIsPlaying) {
    LoadController();
    library->PlayMusic("bgm_title");
    library->PlayEffect("efm_steps");
    Frames(1);
    // Drops the loads and plays so far, so that the events left come from the volume call alone.
    backend->ClearEvents();
    library->SetCategoryVolume("Music_Category", 0.25f);
    auto volumes = EventsOf(Kind::Volume);
    ASSERT_EQ(volumes.size(), 1u) << "only the music category's channel changes";
    EXPECT_LT(volumes[0].channel, SoundLibrary::kMusicChannels);
    EXPECT_FLOAT_EQ(volumes[0].volume, 0.25f);
    // The recorded event and the channel's own state are both checked: 0.25 for the category, with
    // no further factor from bgm_title.
    EXPECT_FLOAT_EQ(backend->ChannelVolume(volumes[0].channel), 0.25f);
}

TEST_F(SoundLibraryTest, FadeInFollowsUnscaledFrames) {
    LoadController();
    world.time().timeScale = 0.0f;  // a paused game still fades its music in
    // The second value is the fade-in in seconds, and the third is the fade-out of the track being
    // replaced, of which there is none here.
    library->PlayMusic("bgm_title", {1.0f, 1.0f, 0.0f});
    Frames(1);
    auto plays = EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    const int ch = plays[0].channel;
    // The track starts silent in the frame that plays it, and the fade counts from the next one:
    // 30 frames give 30/60 = 0.5, 59 give about 0.983, and the 60th reaches 1.0.
    EXPECT_FLOAT_EQ(plays[0].volume, 0.0f);
    Frames(30);
    EXPECT_NEAR(backend->ChannelVolume(ch), 0.5f, 1e-3f);
    Frames(29);
    EXPECT_LT(backend->ChannelVolume(ch), 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(backend->ChannelVolume(ch), 1.0f);
    const auto count = backend->events().size();
    Frames(5);
    EXPECT_EQ(backend->events().size(), count) << "a finished fade sends no more volumes";
}

TEST_F(SoundLibraryTest, StopMusicFadesOutOverItsSecondsThenStops) {
    LoadController();
    library->PlayMusic("bgm_title");
    Frames(1);
    const int ch = EventsOf(Kind::Play).at(0).channel;
    library->StopMusic(1.0f);
    // The track stops being the current one as soon as its fade begins, although its channel goes
    // on playing.
    EXPECT_EQ(library->CurrentMusic(), std::nullopt);
    Frames(30);
    EXPECT_NEAR(backend->ChannelVolume(ch), 0.5f, 1e-3f);
    Frames(29);
    EXPECT_TRUE(EventsOf(Kind::Stop).empty());
    // The file is only half a second long. It still plays after 59 frames because the id loops, so
    // the Stop that follows comes from the fade and not from the clip's end.
    EXPECT_TRUE(backend->IsPlaying(ch));
    Frames(1);
    auto stops = EventsOf(Kind::Stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].channel, ch);
    // Stopping with 0 seconds, or with nothing playing, stops at once or does nothing.
    library->PlayMusic("bgm_title");
    Frames(1);
    library->StopMusic(0.0f);
    // No frame is stepped between the call and this check: a stop over 0 seconds happens inside
    // the call.
    EXPECT_EQ(EventsOf(Kind::Stop).size(), 2u);
    library->StopMusic(1.0f);
    // Seventy frames are longer than the one-second fade asked for, so a fade wrongly started on
    // nothing would have ended in a third Stop by now.
    Frames(70);
    EXPECT_EQ(EventsOf(Kind::Stop).size(), 2u);
}

// The game restarts a playing track by fading it out over a second and
// playing it again at once: the new start runs beside the fading one.
TEST_F(SoundLibraryTest, RestartingATrackPlaysItFromTheStartWhileTheOldOneFades) {
    LoadController();
    library->PlayMusic("bgm_title");
    Frames(10);
    library->StopMusic(1.0f);
    ASSERT_TRUE(library->PlayMusic("bgm_title"));
    Frames(1);
    auto plays = EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NE(plays[0].channel, plays[1].channel);
    // The new start has its own voice at full volume and takes nothing over from the fade of the
    // old one.
    EXPECT_FLOAT_EQ(plays[1].volume, 1.0f);
    EXPECT_EQ(library->CurrentMusic()->id, "bgm_title");
    EXPECT_EQ(library->CurrentMusic()->category, "Music_Category");
    // With the frame above this makes 60 frames since StopMusic, the full second of the fade.
    Frames(59);
    auto stops = EventsOf(Kind::Stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].channel, plays[0].channel);
    EXPECT_TRUE(backend->IsPlaying(plays[1].channel));
}

TEST_F(SoundLibraryTest, ANewTrackReplacesTheCurrentOneAsAsked) {
    LoadController();
    library->PlayMusic("bgm_title");
    Frames(1);
    library->PlayMusic("bgm_04_urban");  // no fade asked: the old track stops now
    EXPECT_EQ(EventsOf(Kind::Stop).size(), 1u);
    Frames(1);
    // The earlier urban track becomes the fading voice, with 120 frames to go, while bgm_title
    // takes the other music channel.
    library->PlayMusic("bgm_title", {1.0f, 0.0f, 2.0f});
    EXPECT_EQ(EventsOf(Kind::Stop).size(), 1u) << "fading out over two seconds";
    Frames(1);
    // A third track while both music channels are busy: the voice whose
    // fade began first gives its channel up at once.
    library->PlayMusic("bgm_04_urban", {1.0f, 0.0f, 1.0f});
    auto stops = EventsOf(Kind::Stop);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(EventsOf(Kind::Play).back().channel, stops.back().channel);
    EXPECT_EQ(library->CurrentMusic()->id, "bgm_04_urban");
    // Asks the backend, not the library, because a fading track still holds a channel but is no
    // longer the current music. Music uses the channels below kMusicChannels.
    auto playingMusic = [&] {
        int n = 0;
        for (int c = 0; c < SoundLibrary::kMusicChannels; ++c) n += backend->IsPlaying(c) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(playingMusic(), 2);
    // Ends the fade of bgm_title, which leaves the new track alone: the third Stop and one busy
    // channel.
    Frames(60);
    EXPECT_EQ(EventsOf(Kind::Stop).size(), 3u);
    EXPECT_EQ(playingMusic(), 1);
}

TEST_F(SoundLibraryTest, EffectsShareChannelsAndTheOldestGivesWay) {
    LoadController();
    for (int i = 0; i < 3; ++i) library->PlayEffect("efm_menu_click");
    Frames(1);
    EXPECT_EQ(library->BusyEffectChannels(), 3);
    // The three clicks fill the effect channels, so the first Play names the channel of the oldest
    // one.
    const int first = EventsOf(Kind::Play).at(0).channel;
    library->PlayEffect("efm_steps");
    Frames(1);
    EXPECT_EQ(library->BusyEffectChannels(), 3);
    auto stops = EventsOf(Kind::Stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].channel, first);
    EXPECT_EQ(EventsOf(Kind::Play).back().channel, first);
    // The clicks are 0.1 s long: their channels come free when they end.
    Frames(6);
    EXPECT_EQ(library->BusyEffectChannels(), 0);
}

TEST_F(SoundLibraryTest, SeveralFilesOfAnIdPlayInTurn) {
    LoadController();
    for (int i = 0; i < 3; ++i) library->PlayEffect("efm_steps");
    Frames(1);
    auto plays = EventsOf(Kind::Play);
    // The calls alternate between two files, so the first and third share a clip, and the order of
    // the Play events need not be the order of the calls.
    ASSERT_EQ(plays.size(), 3u);
    // Free channels are taken in order, so the channel tells the call.
    std::sort(plays.begin(), plays.end(), [](const auto& a, const auto& b) { return a.channel < b.channel; });
    EXPECT_THAT(plays[0].file, HasSubstr("step1.wav"));
    EXPECT_THAT(plays[1].file, HasSubstr("step2.wav"));
    EXPECT_THAT(plays[2].file, HasSubstr("step1.wav"));
}

TEST_F(SoundLibraryTest, FilesThatDoNotLoadAreReportedOnceAndPlayNothing) {
    LoadController();
    EXPECT_TRUE(library->PlayEffect("efm_missing")) << "its failure is not known before the load";
    EXPECT_TRUE(library->PlayEffect("efm_broken"));
    Frames(1);
    EXPECT_TRUE(EventsOf(Kind::Play).empty());
    // A channel is not held by a sound whose load failed.
    EXPECT_EQ(library->BusyEffectChannels(), 0);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_THAT(reports[0], HasSubstr("Sounds/none.wav"));
    EXPECT_THAT(reports[1], HasSubstr("Sounds/broken.wav"));
    // The failure is remembered: the second try is refused at once, with no new Load and no new
    // report.
    EXPECT_FALSE(library->PlayEffect("efm_missing"));
    Frames(1);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(EventsOf(Kind::Load).size(), 2u);
}

TEST_F(SoundLibraryTest, ControllerLoadsInALaterFrame) {
    int calls = 0;
    bool result = false;
    // The name is given without its ending, though the file is AudioController.json; the next test
    // gives the ending. The callback refers to locals of the test, so it has to run before they go
    // out of scope.
    library->LoadControllerAsync("Audio/AudioController", [&](bool ok) {
        ++calls;
        result = ok;
    });
    EXPECT_FALSE(library->HasController());
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    EXPECT_TRUE(library->HasAudioId("bgm_title"));
    EXPECT_EQ(library->CategoryVolume("Sound_Category"), 0.8f);
    Frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SoundLibraryTest, ABadControllerIsReportedAndKeepsTheLibraryEmpty) {
    vela_test::WriteText(dir.path() / "Audio/Bad.json", "{ not json");
    int firstCalls = 0;
    // Stays empty until the callback runs, which tells "answered false" from "never answered".
    std::optional<bool> result;
    library->LoadControllerAsync("Audio/AudioController", [&](bool) { ++firstCalls; });
    library->LoadControllerAsync("Audio/Bad.json", [&](bool ok) { result = ok; });
    Frames(1);
    EXPECT_EQ(firstCalls, 0) << "the replaced request never answers";
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    // The first request named a good file, so an empty library also shows that its result was
    // dropped and not just its callback.
    EXPECT_FALSE(library->HasController());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("Bad.json"));
}

TEST_F(SoundLibraryTest, ReplacingTheControllerStopsAndFreesTheOldClips) {
    LoadController();
    library->PlayMusic("bgm_title");
    // Set after the music was requested, so it delays the click alone: after one frame the track
    // plays and the click is still loading.
    backend->SetLoadLatency(2);
    library->PlayEffect("efm_menu_click");
    Frames(1);
    LoadController();
    EXPECT_EQ(library->CurrentMusic(), std::nullopt);
    EXPECT_EQ(EventsOf(Kind::Stop).size(), 1u);
    Frames(2);
    // The click finished loading for a controller that is gone: freed, not played.
    EXPECT_EQ(EventsOf(Kind::Play).size(), 1u);
    // One Unload is for the track that was playing and one for the click that arrived too late.
    EXPECT_EQ(EventsOf(Kind::Unload).size(), 2u);
}

TEST(NullAudioBackend, MeasuresWavAndOggFiles) {
    vela_test::TempDir dir("audio_null");
    struct Case {
        const char* name;
        double seconds;
        int rate;
        int channels;
        bool ogg;
    };
    // Length must be counted per channel: b.wav holds 44,100 samples for each of two channels, and
    // counting both would give 2 s instead of 1.
    const Case cases[] = {
        {"a.wav", 0.25, 22050, 1, false},
        {"b.wav", 1.0, 44100, 2, false},
        {"c.ogg", 0.5, 22050, 1, true},
        {"d.ogg", 1.5, 44100, 2, true},
    };
    NullAudioBackend backend;
    ClipKey key = 0;
    for (const Case& c : cases) {
        const auto file = dir.path() / c.name;
        if (c.ogg) {
            vela_test::WriteOgg(file, c.seconds, c.rate, c.channels);
        } else {
            vela_test::WriteWav(file, c.seconds, c.rate, c.channels);
        }
        // Keys run from 1 to 4, one for each file. Each load is polled before the next begins, so
        // the single result belongs to this key.
        backend.Load(++key, file);
        EXPECT_EQ(backend.ClipLength(key), std::nullopt) << "not before a poll";
        auto results = backend.PollLoads();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].ok) << c.name << ": " << results[0].error;
        ASSERT_TRUE(backend.ClipLength(key).has_value()) << c.name;
        // A file holds whole samples, and 0.25 s at 22,050 Hz would be 5512.5 of them, so the
        // length can only be close. One sample there is about 0.05 ms, well inside the tolerance
        // of 1 ms.
        EXPECT_NEAR(*backend.ClipLength(key), c.seconds, 1e-3) << c.name;
    }
}

}  // namespace
}  // namespace orin::audio
