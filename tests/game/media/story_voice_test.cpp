// The reader of the self-voicing option: which voice reads which language,
// what is read of a line, and the reader on the real speech synthesizer with
// the silent backend, stepped by frames: how long a line counts, queueing,
// the repeat, the one-time notices and turning it off.

#include "game/media/story_voice.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/audio/speech_synthesizer.h"
#include "engine/core/world.h"

namespace vela {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kFrame = 1.0 / 60.0;

TEST(StoryVoiceTable, EachLanguageHasAVoiceTheSynthesizerReads) {
    struct Case {
        Languages language;
        std::optional<std::string_view> voice;
        std::string_view sample;  // a short text in the language
    } cases[] = {
        {Languages::KOR, "ko", "안녕하세요"},
        {Languages::ENG, "en", "Hello"},
        {Languages::JPN, "ja", "こんにちは"},
        {Languages::CNT, "cmn-latn-pinyin", "你好，我在這裡。"},
        {Languages::CNS, "cmn-latn-pinyin", "你好，我在这里。"},
        {Languages::PRT, "pt-BR", "Olá"},
        {Languages::GER, "de", "Hallo"},
        {Languages::FRE, "fr", "Bonjour"},
        {Languages::RUS, "ru", "Привет"},
        {Languages::ESP, "es", "Hola"},
        {Languages::IDN, "id", "Halo"},
        {Languages::THA, "th", "สวัสดี"},
        {Languages::VNM, "vi", "Xin chào"},
        {Languages::TUR, "tr", "Merhaba"},
        {Languages::NONE, std::nullopt, ""},
        {static_cast<Languages>(42), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LanguageCode(c.language)));
        EXPECT_EQ(StoryVoiceName(c.language), c.voice);
        if (!c.voice) continue;
        const orin::audio::SpeechResult r = orin::audio::SpeechSynthesizer::Synthesize(c.sample, *c.voice);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_GT(r.clip.Seconds(), 0.2) << "the installed voice data reads it";
    }
}

TEST(StoryVoiceTable, WhatIsReadOfALine) {
    struct Case {
        Languages language;
        std::string_view speaker;
        std::string_view text;
        std::optional<StoryUtterance> expected;
    } cases[] = {
        {Languages::ENG, "Ari", "Hello there.", StoryUtterance{"en", "Ari: Hello there."}},
        {Languages::ENG, "", "Hello there.", StoryUtterance{"en", "Hello there."}},
        // Rich text and line breaks as the bubble shows them, not as markup.
        {Languages::ENG, "", "<color=#FF0000FF>Run</color>,\n<b>now</b>!",
         StoryUtterance{"en", "Run, now!"}},
        {Languages::KOR, "아리", "<size=50>쉿</size>", StoryUtterance{"ko", "아리: 쉿"}},
        {Languages::ENG, "", "a < b and\xC2\xA0 c", StoryUtterance{"en", "a < b and c"}},
        {Languages::ENG, "Ari", "  \n ", std::nullopt},
        // Both Chinese columns, characters and all.
        {Languages::CNT, "亞莉", "你好", StoryUtterance{"cmn-latn-pinyin", "亞莉: 你好"}},
        {Languages::CNS, "", "你好", StoryUtterance{"cmn-latn-pinyin", "你好"}},
        // Japanese: kana lines only; a name in kanji is left out.
        {Languages::JPN, "アリ", "こんにちは！", StoryUtterance{"ja", "アリ: こんにちは！"}},
        {Languages::JPN, "有里", "ねえ、まって…", StoryUtterance{"ja", "ねえ、まって…"}},
        {Languages::JPN, "", "「ｶﾀｶﾅ」と ひらがな。", StoryUtterance{"ja", "「ｶﾀｶﾅ」と ひらがな。"}},
        {Languages::JPN, "", "1: はい", StoryUtterance{"ja", "1: はい"}},
        {Languages::JPN, "アリ", "今日はどう？", std::nullopt},
        {Languages::JPN, "", "OKです", std::nullopt},
        {Languages::JPN, "", "いろいろ々", std::nullopt},
        {Languages::JPN, "", "……！", std::nullopt},
        {Languages::NONE, "Ari", "Hello", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LanguageCode(c.language)) + " " + std::string(c.text));
        EXPECT_EQ(PlanUtterance(c.language, c.speaker, c.text), c.expected);
    }
}

class StoryVoiceTest : public ::testing::Test {
protected:
    StoryVoiceTest() {
        world.MakeCurrent();
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        auto owned = std::make_unique<orin::audio::NullAudioBackend>(orin::audio::SoundLibrary::kMusicChannels + 3);
        backend = owned.get();
        orin::audio::SoundLibrary::Install(world, std::move(owned), ".");
        voice = &StoryVoice::Get();
        voice->SetEnabledSource([this] { return on; });
        voice->SetLanguageSource([this] { return language; });
        voice->SetNoticeSink([this](std::string text) { notices.push_back(std::move(text)); });
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    }
    // Lets the synthesizer finish, then steps until the reader is quiet; the frames that took.
    int FramesUntilQuiet(int maxFrames = 60 * 30) {
        for (int n = 0; n < maxFrames; ++n) {
            voice->WaitForSynthesis();
            if (!voice->IsSpeaking()) return n;
            Step();
        }
        return -1;
    }
    int Plays() const {
        int n = 0;
        for (const auto& e : backend->events()) n += e.kind == orin::audio::NullAudioBackend::EventKind::Play ? 1 : 0;
        return n;
    }
    // The frames a clip of `seconds` counts from the frame it starts.
    static int FramesOf(double seconds) { return static_cast<int>(std::ceil(seconds / kFrame - 1e-6)); }

    orin::World world;
    orin::audio::NullAudioBackend* backend = nullptr;
    StoryVoice* voice = nullptr;
    bool on = true;
    Languages language = Languages::ENG;
    std::vector<std::string> notices;
    std::vector<std::string> errors;
};

TEST_F(StoryVoiceTest, ALineCountsItsLengthInFramesFromTheFrameItStarts) {
    voice->SayLine("Mina", "Welcome in. Take a seat by the window.");
    EXPECT_TRUE(voice->IsSpeaking()) << "busy from the moment it is handed in";
    const int frames = FramesUntilQuiet();
    ASSERT_GT(voice->LastClipSeconds(), 1.0);
    // The frame the speech arrives starts it; its length counts from the next.
    EXPECT_EQ(frames, 1 + FramesOf(voice->LastClipSeconds()));
    EXPECT_THAT(voice->spoken(), ElementsAre(StoryUtterance{"en", "Mina: Welcome in. Take a seat by the window."}));
    EXPECT_EQ(Plays(), 1);
    EXPECT_THAT(notices, IsEmpty());
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(StoryVoiceTest, ANewLineCutsTheOldOneShortAndQueuedTextsFollowInOrder) {
    voice->SayLine("Mina", "This line is cut short by the next one.");
    voice->WaitForSynthesis();
    Step(2);
    EXPECT_TRUE(backend->PlayingFile(orin::audio::SoundLibrary::kMusicChannels) == "<samples>");
    voice->SayLine("", "Which one?");
    voice->Queue("1: The lighthouse");
    voice->Queue("2: Home");
    double total = 0.0;
    int clips = 0;
    int frames = 0;
    double seen = -1.0;
    while (voice->IsSpeaking() && frames < 60 * 30) {
        voice->WaitForSynthesis();
        Step();
        ++frames;
        // Each new clip shows as a new length while it plays.
        if (voice->LastClipSeconds() != seen && Plays() > clips + 1) {
            seen = voice->LastClipSeconds();
            total += seen;
            ++clips;
        }
    }
    EXPECT_EQ(clips, 3);
    EXPECT_EQ(Plays(), 4) << "the cut line, the question and its two options";
    // Back to back: each starts in the frame the one before ran out, so the
    // three take their lengths, each rounded up to a frame, and the frame
    // the first arrived in.
    EXPECT_GE(frames, total / kFrame);
    EXPECT_LE(frames, total / kFrame + 4.0);
    EXPECT_EQ(voice->spoken().size(), 4u);
}

TEST_F(StoryVoiceTest, TheRepeatReadsTheLastLineAgainWithoutSynthesizingIt) {
    voice->SayLine("Juno", "Done reading?");
    ASSERT_GE(FramesUntilQuiet(), 0);
    voice->Queue("A popup after the line.");
    ASSERT_GE(FramesUntilQuiet(), 0);
    ASSERT_EQ(voice->spoken().size(), 2u);

    voice->RepeatLast();
    const int frames = FramesUntilQuiet();
    EXPECT_EQ(voice->spoken().size(), 2u) << "nothing new for the synthesizer";
    EXPECT_EQ(Plays(), 3);
    EXPECT_EQ(frames, 1 + FramesOf(voice->LastClipSeconds()));
    const orin::audio::SpeechResult again = orin::audio::SpeechSynthesizer::Synthesize("Juno: Done reading?", "en");
    EXPECT_NEAR(voice->LastClipSeconds(), again.clip.Seconds(), 0.1) << "the line, not the popup";
}

TEST_F(StoryVoiceTest, OffItReadsNothingAndTurnedOffItStops) {
    on = false;
    voice->SayLine("Mina", "Nobody hears this.");
    voice->Queue("Nor this.");
    voice->RepeatLast();
    EXPECT_FALSE(voice->IsSpeaking());
    EXPECT_THAT(voice->spoken(), IsEmpty());

    on = true;
    voice->SayLine("Mina", "A long line that is still being read when the option goes off.");
    voice->WaitForSynthesis();
    Step(3);
    ASSERT_TRUE(voice->IsSpeaking());
    ASSERT_FALSE(backend->PlayingFile(orin::audio::SoundLibrary::kMusicChannels).empty());
    on = false;
    Step();
    EXPECT_FALSE(voice->IsSpeaking());
    EXPECT_TRUE(backend->PlayingFile(orin::audio::SoundLibrary::kMusicChannels).empty()) << "the speech stopped";
}

TEST_F(StoryVoiceTest, UnreadTextsGiveOneNoticeEach) {
    language = Languages::NONE;
    voice->SayLine("Ari", "Hello");
    voice->SayLine("Ari", "Hello again");
    EXPECT_FALSE(voice->IsSpeaking());
    ASSERT_EQ(notices.size(), 1u);

    // Japanese: a kanji line is not read and told once; a kana line is read.
    language = Languages::JPN;
    voice->SayLine("アリ", "今日は");
    voice->SayLine("アリ", "明日は");
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0], notices[1]);
    voice->SayLine("アリ", "またね");
    EXPECT_TRUE(voice->IsSpeaking());
    ASSERT_GE(FramesUntilQuiet(), 0);
    EXPECT_THAT(voice->spoken(), ElementsAre(StoryUtterance{"ja", "アリ: またね"}));
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_THAT(errors, IsEmpty());
}

}  // namespace
}  // namespace vela
