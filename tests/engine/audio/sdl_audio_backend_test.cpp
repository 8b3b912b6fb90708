/*
 * Runs the SDL backend on SDL's dummy driver, so real files are decoded and played without sound
 * hardware. The first test uses the backend directly: it queues loads, waits, polls the results
 * and then plays clips by channel and key. The second goes through SoundLibrary in a stepped World
 * and follows a music fade in the channel's volume. The third names a driver that does not exist
 * and checks that the silent backend takes over.
 */
#include "engine/audio/sdl_audio_backend.h"

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/sound_library.h"
#include "sound_files.h"

namespace orin::audio {
namespace {

using ::testing::HasSubstr;

class SdlAudioBackendTest : public ::testing::Test {
protected:
    // ctest sets the dummy driver; a hand-run binary gets it here.
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

TEST_F(SdlAudioBackendTest, PlaysWavAndOggOnTheDummyDevice) {
    vela_test::TempDir dir("audio_sdl");
    vela_test::WriteWav(dir.path() / "tone.wav", 0.5);
    vela_test::WriteOgg(dir.path() / "tone.ogg", 0.5, 44100, 2);
    // Has the RIFF and WAVE marks but no usable chunks, so it opens as a file and fails only in
    // decoding.
    vela_test::WriteText(dir.path() / "broken.wav", "RIFF....WAVEjunk");

    std::string error;
    auto backend = SdlAudioBackend::Open({}, &error);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_EQ(backend->ChannelCount(), 10);

    // Keys 1 and 2 are the good files, 3 and 4 the bad ones; the loop below relies on that with
    // key <= 2.
    backend->Load(1, dir.path() / "tone.wav");
    backend->Load(2, dir.path() / "tone.ogg");
    backend->Load(3, dir.path() / "broken.wav");
    backend->Load(4, dir.path() / "missing.wav");
    // Waiting first lets a single poll collect all four results, the failed ones included.
    backend->WaitForLoads();
    auto results = backend->PollLoads();
    ASSERT_EQ(results.size(), 4u);
    for (const auto& r : results) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.ok, r.key <= 2) << r.error;
        EXPECT_EQ(r.error.empty(), r.ok);
    }
    EXPECT_EQ(backend->LoadedClipCount(), 2u);
    // A result is handed out once, so a second poll finds nothing.
    EXPECT_TRUE(backend->PollLoads().empty());

    // Both clips loop, so the half-second tones cannot run out while the checks below are made.
    ASSERT_TRUE(backend->Play(0, 1, true, 0.5f));
    ASSERT_TRUE(backend->Play(1, 2, true, 1.0f));
    EXPECT_FALSE(backend->Play(2, 3, false, 1.0f)) << "a clip that failed to load";
    // With ten channels the last index is 9, so 10 is the first one out of range.
    EXPECT_FALSE(backend->Play(10, 1, false, 1.0f)) << "no such channel";
    EXPECT_TRUE(backend->IsPlaying(0));
    EXPECT_TRUE(backend->IsPlaying(1));
    EXPECT_FALSE(backend->IsPlaying(2));
    EXPECT_FLOAT_EQ(backend->ChannelVolume(0), 0.5f);
    backend->SetVolume(0, 0.25f);
    EXPECT_FLOAT_EQ(backend->ChannelVolume(0), 0.25f);

    backend->Stop(0);
    EXPECT_FALSE(backend->IsPlaying(0));
    // Clip 2 is still playing on channel 1, so unloading it must stop that channel too.
    backend->Unload(2);
    EXPECT_FALSE(backend->IsPlaying(1));
    EXPECT_EQ(backend->LoadedClipCount(), 1u);
}

TEST_F(SdlAudioBackendTest, TheLibraryFadesMusicOnTheMixer) {
    vela_test::TempDir dir("audio_sdl_lib");
    vela_test::WriteOgg(dir.path() / "Sounds/bgm.ogg", 1.0);
    World world;
    std::string error;
    auto owned = SdlAudioBackend::Open({}, &error);
    ASSERT_NE(owned, nullptr) << error;
    // Ownership moves to the library on the next line; this plain pointer stays to look at the
    // channels.
    SdlAudioBackend* backend = owned.get();
    SoundLibrary& library = SoundLibrary::Install(world, std::move(owned), dir.path());
    AudioController controller;
    controller.AddCategory({"Music_Category", 1.0f});
    controller.AddItem({"bgm", "Music_Category", {"Sounds/bgm.ogg"}, 1.0f, true});
    library.SetController(controller);

    ASSERT_TRUE(library.PlayMusic("bgm", {1.0f, 1.0f, 0.0f}));
    // The load has to be finished before the first step, so that the music starts in that step and
    // the fade can be counted from it.
    backend->WaitForLoads();
    world.Step(1.0 / 60);
    EXPECT_TRUE(backend->IsPlaying(0));
    EXPECT_FLOAT_EQ(backend->ChannelVolume(0), 0.0f);
    // 30 steps are 0.5 s, half of the one-second fade, so the volume stands at 0.5.
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(backend->ChannelVolume(0), 0.5f);
    library.StopMusic(0.5f);
    // Another 30 steps cover the whole 0.5 s fade-out, after which the channel is free and no
    // music is current.
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60);
    EXPECT_FALSE(backend->IsPlaying(0));
    EXPECT_EQ(library.CurrentMusic(), std::nullopt);
}

TEST_F(SdlAudioBackendTest, WithoutADeviceTheGameRunsSilentWithOneReport) {
    ::setenv("SDL_AUDIODRIVER", "vela_no_such_driver", 1);
    World world;
    std::vector<std::string> reports;
    world.SetErrorSink([&](std::string_view m) { reports.emplace_back(m); });
    auto first = OpenAudioBackend();
    // Fails in the same way as the first call, to show that the missing device is not reported
    // twice.
    auto second = OpenAudioBackend();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Name(), "null");
    EXPECT_EQ(second->Name(), "null");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("no audio device"));
    // The silent library still answers the game.
    SoundLibrary& library = SoundLibrary::Install(world, std::move(first), "/nonexistent");
    AudioController controller;
    controller.AddCategory({"Sound_Category", 1.0f});
    library.SetController(controller);
    EXPECT_TRUE(library.SetCategoryVolume("Sound_Category", 0.5f));
    world.Step(1.0 / 60);
}

}  // namespace
}  // namespace orin::audio
