// The story player with the story read aloud: each line is read after its
// speaker's name, the walk holds a line for its spoken length counted in
// frames, a tap still hurries it on, and a choice's options are read in
// order. The real synthesizer reads; the silent backend plays.

#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "game/media/story_voice.h"
#include "game/progress/data_manager.h"
#include "tests/game/story/chat_test_fixture.h"

namespace vela::story_test {
namespace {

using ::testing::ElementsAre;

class ChatVoice : public ChatFixture {
protected:
    ChatVoice() {
        orin::audio::SoundLibrary::Install(world, std::make_unique<orin::audio::NullAudioBackend>(), ".");
        voice = &StoryVoice::Get();
        voice->SetEnabledSource([this] { return on; });
        voice->SetLanguageSource([] { return Languages::ENG; });
    }

    // Steps until `done`, letting the synthesizer finish before each frame
    // so its speech starts in the next one; the frames it took, or -1.
    int VoicedStepUntil(const std::function<bool()>& done, int maxFrames = 60 * 30) {
        for (int n = 0; n < maxFrames; ++n) {
            if (done()) return n;
            voice->WaitForSynthesis();
            Step();
        }
        return -1;
    }

    // The frames from the first line's row to the second's.
    int FramesBetweenTheFirstTwoLines() {
        StartAt(40000100);  // Mina: "Welcome in", then "Take a seat", a second's wait each
        if (VoicedStepUntil([&] { return LoggedNode(40000100); }) < 0) return -1;
        return VoicedStepUntil([&] { return LoggedNode(40000200); });
    }

    StoryVoice* voice = nullptr;
    bool on = true;
};

TEST_F(ChatVoice, TheWalkHoldsAVoicedLineForItsLengthInFrames) {
    on = false;
    const int silent = FramesBetweenTheFirstTwoLines();
    ASSERT_GT(silent, 0) << JoinedErrors();
    EXPECT_TRUE(voice->spoken().empty());

    // A fresh walk of the same lines, read aloud.
    chat->StopAllCoroutines();
    chat->m_SaveChatDataList.clear();
    on = true;
    const int voiced = FramesBetweenTheFirstTwoLines();
    ASSERT_GT(voiced, 0) << JoinedErrors();
    ASSERT_FALSE(voice->spoken().empty());
    EXPECT_EQ(voice->spoken().front(), (StoryUtterance{"en", "Mina: Welcome in"}));
    const double line = voice->LastClipSeconds();
    ASSERT_GT(line, 0.3);
    // The frame the speech arrives in, then the line's length in whole
    // frames, then the same walk as without the voice.
    EXPECT_EQ(voiced - silent, 1 + static_cast<int>(std::ceil(line * 60.0 - 1e-6)));
}

TEST_F(ChatVoice, ATapEndsTheVoicedWaitWhileTheVoiceReadsOn) {
    StartAt(40001500);  // "Take your time reading", then "Done reading?" after 10 s
    Seconds(1.0);
    Tap();  // ends the first line's wait: its row shows and it is read
    ASSERT_TRUE(LoggedNode(40001500));
    ASSERT_GE(VoicedStepUntil([&] { return voice->IsSpeaking() && voice->LastClipSeconds() > 0.0; }), 0);
    Step(40);  // past the half second between accepted taps
    ASSERT_TRUE(voice->IsSpeaking());
    EXPECT_EQ(DataManager::Id(), 40001500) << "the walk holds the line while it is read";
    Tap();
    EXPECT_GE(VoicedStepUntil([&] { return chat->timerOriginal() == 10.0f && DataManager::Id() == 40001600; }, 5), 0)
        << "the walk went on to the next node at the tap";
    EXPECT_TRUE(voice->IsSpeaking()) << "the voice reads on until the next line comes";
}

TEST_F(ChatVoice, AChoiceReadsItsOptionsInOrder) {
    StartAt(40000700);  // a blank, then the choice "I do/I do not"
    ASSERT_GE(VoicedStepUntil([&] { return !log().empty() && log().back().id == 40000800; }, 60 * 10), 0)
        << JoinedErrors();
    EXPECT_THAT(voice->spoken(), ElementsAre(StoryUtterance{"en", "1: I do"}, StoryUtterance{"en", "2: I do not"}));
}

}  // namespace
}  // namespace vela::story_test
