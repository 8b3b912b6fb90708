#pragma once
// The reader of the self-voicing option: each new story line (its speaker's
// name first), each choice and each popup text is read aloud in the current
// language by the speech synthesizer and played through the sound library.
// One per world (Get); the story player, the popups and the repeat key call
// it on the main thread; it does nothing while the option is off.
//
// Texts go to the synthesizer's worker and are played in the order given as
// their speech arrives. A story line replaces what was being read (a tap that
// hurries the story on hurries the voice too); choices and popups queue after
// it. The length of a clip (samples over rate) is counted down in game time
// from the frame it starts, never read from the mixer, so the story player can
// wait on IsSpeaking frame-exactly and a silent device waits as long.
//
// When the synthesizer's speech is taken depends on its worker thread: each
// taking is a completion of the world's gate (engine/core/completion_gate.h)
// on a channel that names its outcome ("speech:ok:SAMPLES:RATE",
// "speech:failed", "speech:unavailable"). A replay holds speech that comes
// early until its recorded frame, makes the frame wait for speech that is
// late, and plays what the record says: speech of another length than the
// recorded (another synthesizer) or none at all (no synthesizer on this
// machine) is played as silence of the recorded length.
//
// The synthesizer is made on the first text read: a game that never speaks
// never loads it. A language it cannot read reads nothing, with one notice;
// Japanese is read only where a text is kana alone (the synthesizer reads
// each kanji as "Chinese letter"), with one notice the first time it is not.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/audio/speech_synthesizer.h"
#include "engine/core/world.h"
#include "game/localisation/languages.h"

namespace vela {

// The synthesizer voice that reads `language`; none for a language it cannot
// read. Both Chinese columns read with the Mandarin voice that takes Latin
// letters as pinyin (the plain Mandarin voice reads them as English).
std::optional<std::string_view> StoryVoiceName(Languages language);

// True when `text` has kana and, besides them, only blanks, digits and punctuation.
bool IsKanaOnly(std::string_view text);

// A text as the synthesizer should get it: rich-text tags dropped, line
// breaks and no-break spaces as blanks, runs of blanks as one, trimmed.
std::string SpeakableText(std::string_view text);

// What the reader hands the synthesizer for `text` (after `speaker`, "" for
// none) in `language`: the voice and the words, or none when nothing is read.
// In Japanese a name that is not kana is left out and a line that is not
// kana is not read.
struct StoryUtterance {
    std::string voice;
    std::string text;
    bool operator==(const StoryUtterance&) const = default;
};
std::optional<StoryUtterance> PlanUtterance(Languages language, std::string_view speaker, std::string_view text);

class StoryVoice {
public:
    // Text codes of the reader's notices.
    static constexpr int TXT_LANGUAGE_NOT_READ = 9302;
    static constexpr int TXT_KANA_ONLY = 9303;
    static constexpr int TXT_NOT_AVAILABLE = 9304;
    // Gain of the speech against the device's full scale.
    static constexpr float VOLUME = 1.0f;
    // The completion channel of taken speech.
    static constexpr std::string_view SPEECH_CHANNEL = "speech:";

    explicit StoryVoice(orin::World& world);
    ~StoryVoice();
    StoryVoice(const StoryVoice&) = delete;
    StoryVoice& operator=(const StoryVoice&) = delete;

    // The current world's reader, made on first use.
    static StoryVoice& Get();
    // The current world's reader, nullptr while none was made.
    static StoryVoice* Find();

    // Whether the option is on, asked whenever a text comes (the options
    // store); off until a source is set. Turned off, the reader stops.
    void SetEnabledSource(std::function<bool()> source) { m_enabledSource = std::move(source); }
    bool Enabled() const { return m_enabledSource && m_enabledSource(); }
    // Where the current language comes from; the string table's until set.
    void SetLanguageSource(std::function<Languages()> source) { m_languageSource = std::move(source); }
    // Where the one-time notices go (the notice banner); the error sink until set.
    void SetNoticeSink(std::function<void(std::string)> sink) { m_noticeSink = std::move(sink); }
    // Whether the front end has a key that reads the last line again (the
    // desktop window's R). Off until the front end says so: a phone has no
    // such key, and the settings sheet then names none.
    void SetHasRepeatKey(bool has) { m_hasRepeatKey = has; }
    bool HasRepeatKey() const { return m_hasRepeatKey; }

    // A new story line: what is read or waits stops and this is read, the
    // speaker's name first. It becomes the line the repeat key reads again.
    void SayLine(std::string_view speaker, std::string_view text);
    // Read after what is read or waits (choices, popup texts).
    void Queue(std::string_view text);
    // Reads the last story line again from its start.
    void RepeatLast();
    // Silence, and nothing waits.
    void Stop();

    // From a text handed in until its speech has played its length in game
    // time (or failed); the story player waits on it.
    bool IsSpeaking() const;
    // The length in seconds of the speech begun last (0 before any).
    double LastClipSeconds() const { return m_lastClipSeconds; }
    // Texts handed to the synthesizer so far (voice and words, in order).
    const std::vector<StoryUtterance>& spoken() const { return m_spoken; }

    // Blocks until the synthesizer has finished what it was given, so the
    // next frame plays it (tests).
    void WaitForSynthesis();
    // One frame: takes finished speech, starts the next and counts down the
    // playing one. The world's update hook calls it.
    void Advance(float deltaTime);

private:
    struct Pending {
        std::uint64_t request = 0;
        bool line = false;  // a story line: its speech becomes the repeatable one
        // From the worker, not yet taken (a replay holds it to its frame).
        std::optional<orin::audio::SpeechResult> arrived;
        std::optional<orin::audio::SpeechResult> result;
        bool unavailable = false;  // it failed because there is no synthesizer here
    };

    Languages CurrentLanguage() const;
    // Hands `text` to the synthesizer when it is read in the current language.
    void Enqueue(std::string_view speaker, std::string_view text, bool line);
    void Notice(std::string_view key, int code, std::string_view fallback);
    void StartNext();
    // Moves what the worker finished into the queue's entries.
    void PollSynthesizer();
    // Takes arrived speech: at once (noting it with a recording gate), or
    // as a replaying gate lets it through.
    void TakeArrived();

    orin::World& m_world;
    orin::World::HookId m_hook = 0;
    std::function<bool()> m_enabledSource;
    std::function<Languages()> m_languageSource;
    std::function<void(std::string)> m_noticeSink;
    std::unique_ptr<orin::audio::SpeechSynthesizer> m_synth;
    bool m_unavailable = false;
    bool m_hasRepeatKey = false;

    std::deque<Pending> m_queue;
    double m_remaining = 0.0;  // game seconds left of the playing speech
    bool m_playing = false;
    double m_lastClipSeconds = 0.0;
    orin::audio::SpeechClip m_lastLine;
    std::vector<StoryUtterance> m_spoken;
    std::set<std::string, std::less<>> m_noticed;
};

}  // namespace vela
