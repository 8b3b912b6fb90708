// Speech made by the system's synthesizer into memory and played through the
// sound library: the real library synthesizes, the null and the SDL dummy
// devices play.

#include "engine/audio/speech_synthesizer.h"

#include <algorithm>
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/world.h"

namespace orin::audio {
namespace {

using ::testing::HasSubstr;

constexpr double kFrame = 1.0 / 60.0;

int Peak(const SpeechClip& clip) {
    int peak = 0;
    for (const std::int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(SpeechSynthesizerTest, SynthesizesSpeechIntoMemoryAtTheSynthesizersRate) {
    const SpeechResult r = SpeechSynthesizer::Synthesize("The last ferry leaves at nine.", "en");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.clip.sampleRate, 22050);
    // Six words at the default pace: a second or two of sound, not silence.
    EXPECT_GT(r.clip.Seconds(), 0.8);
    EXPECT_LT(r.clip.Seconds(), 4.0);
    EXPECT_GT(Peak(r.clip), 2000);

    // A longer text is longer speech.
    const SpeechResult longer =
        SpeechSynthesizer::Synthesize("The last ferry leaves at nine, and nobody on the island knows why.", "en");
    ASSERT_TRUE(longer.ok) << longer.error;
    EXPECT_GT(longer.clip.samples.size(), r.clip.samples.size() * 3 / 2);
}

// The synthesizer varies a clip by a few samples from one run to the next,
// so voices are told apart by length: the same word is about as long in one
// voice each time and clearly longer or shorter in another.
bool AboutAsLong(const SpeechResult& a, const SpeechResult& b) {
    const auto n = static_cast<double>(a.clip.samples.size());
    const auto m = static_cast<double>(b.clip.samples.size());
    return std::abs(n - m) < 0.02 * std::max(n, m);
}

TEST(SpeechSynthesizerTest, EachTextIsReadInTheVoiceAskedForAndAnUnknownVoiceFails) {
    const SpeechResult english = SpeechSynthesizer::Synthesize("one", "en");
    const SpeechResult german = SpeechSynthesizer::Synthesize("one", "de");
    ASSERT_TRUE(english.ok && german.ok) << english.error << german.error;
    ASSERT_FALSE(AboutAsLong(english, german)) << "the test needs a word the two voices say at different lengths";

    const SpeechResult bad = SpeechSynthesizer::Synthesize("one", "xx-no-such-voice");
    EXPECT_FALSE(bad.ok);
    EXPECT_THAT(bad.error, HasSubstr("xx-no-such-voice"));
    EXPECT_TRUE(bad.clip.samples.empty());

    // After the failure each voice is still the one asked for.
    EXPECT_TRUE(AboutAsLong(SpeechSynthesizer::Synthesize("one", "de"), german));
    EXPECT_TRUE(AboutAsLong(SpeechSynthesizer::Synthesize("one", "en"), english));
    EXPECT_TRUE(AboutAsLong(SpeechSynthesizer::Synthesize("one", "en"), english));
    EXPECT_TRUE(AboutAsLong(SpeechSynthesizer::Synthesize("one", "de"), german));

    const SpeechResult empty = SpeechSynthesizer::Synthesize("", "en");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.clip.samples.empty());
}

TEST(SpeechSynthesizerTest, TheWorkerAnswersEveryRequestInOrderUnderItsId) {
    SpeechSynthesizer synth;
    EXPECT_FALSE(synth.Busy());
    const std::uint64_t a = synth.Request("first", "en");
    const std::uint64_t b = synth.Request("second", "xx-no-such-voice");
    const std::uint64_t c = synth.Request("third", "fr");
    synth.WaitIdle();
    EXPECT_FALSE(synth.Busy());
    const std::vector<SpeechResult> results = synth.Poll();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].id, a);
    EXPECT_EQ(results[1].id, b);
    EXPECT_EQ(results[2].id, c);
    EXPECT_TRUE(results[0].ok);
    EXPECT_FALSE(results[1].ok);
    EXPECT_TRUE(results[2].ok) << "a failed voice does not stop the ones after it";
    EXPECT_TRUE(synth.Poll().empty());

    // Cancelled requests the worker had not begun never answer.
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(synth.Request("A longer sentence that takes a while to say.", "en"));
    synth.CancelPending();
    synth.WaitIdle();
    const std::vector<SpeechResult> after = synth.Poll();
    EXPECT_LE(after.size(), 1u) << "at most the one in progress";
    for (const SpeechResult& r : after) EXPECT_EQ(r.id, ids.front());
}

// Samples made in memory play on an effect channel for their length.
TEST(SpeechPlaybackTest, SamplesPlayForTheirLengthOutsideTheCategories) {
    World world;
    world.MakeCurrent();
    auto owned = std::make_unique<NullAudioBackend>(SoundLibrary::kMusicChannels + 2);
    NullAudioBackend* backend = owned.get();
    SoundLibrary& library = SoundLibrary::Install(world, std::move(owned), ".");
    AudioController controller;
    controller.AddCategory({"Sound_Category", 0.0f});  // effects muted: speech still plays
    library.SetController(controller);

    const std::vector<std::int16_t> half(11025, 1000);  // half a second at 22,050 Hz
    ASSERT_TRUE(library.PlaySamples(half, 22050, 0.8f));
    EXPECT_TRUE(library.SamplesPlaying());
    EXPECT_EQ(library.BusyEffectChannels(), 1);
    EXPECT_EQ(backend->PlayingFile(SoundLibrary::kMusicChannels), "<samples>");
    EXPECT_FLOAT_EQ(backend->ChannelVolume(SoundLibrary::kMusicChannels), 0.8f);
    EXPECT_EQ(library.StopEffect("anything"), 0);

    // Replaced: one channel at a time, the first clip freed.
    const std::vector<std::int16_t> second(22050 / 4, 500);
    ASSERT_TRUE(library.PlaySamples(second, 22050));
    EXPECT_EQ(library.BusyEffectChannels(), 1);
    int unloads = 0;
    for (const auto& e : backend->events()) unloads += e.kind == NullAudioBackend::EventKind::Unload ? 1 : 0;
    EXPECT_EQ(unloads, 1);

    // A quarter second: fifteen frames, then the channel is free again.
    for (int i = 0; i < 14; ++i) world.Step(kFrame);
    EXPECT_TRUE(library.SamplesPlaying());
    for (int i = 0; i < 3; ++i) world.Step(kFrame);
    EXPECT_FALSE(library.SamplesPlaying());
    EXPECT_EQ(library.BusyEffectChannels(), 0);

    ASSERT_TRUE(library.PlaySamples(half, 22050));
    library.StopSamples();
    EXPECT_FALSE(library.SamplesPlaying());
    EXPECT_FALSE(library.PlaySamples(half, 0)) << "no rate, no clip";
}

// The dummy SDL device converts the synthesizer's 22,050 Hz mono to the
// mixer's own format and keeps the length.
TEST(SpeechPlaybackTest, TheMixerTakesSpeechConvertedToItsFormat) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto backend = SdlAudioBackend::Open({}, &error);
    ASSERT_NE(backend, nullptr) << error;
    const SpeechResult r = SpeechSynthesizer::Synthesize("Tap to continue.", "en");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(backend->LoadSamples(7, r.clip.samples, r.clip.sampleRate));
    const std::optional<double> seconds = backend->ClipSeconds(7);
    ASSERT_TRUE(seconds.has_value());
    EXPECT_NEAR(*seconds, r.clip.Seconds(), 0.005);
    ASSERT_TRUE(backend->Play(3, 7, false, 1.0f));
    EXPECT_TRUE(backend->IsPlaying(3));
    backend->Unload(7);
    EXPECT_FALSE(backend->IsPlaying(3));
    EXPECT_FALSE(backend->ClipSeconds(7).has_value());
    EXPECT_FALSE(backend->LoadSamples(8, r.clip.samples, 0));
}

}  // namespace
}  // namespace orin::audio
