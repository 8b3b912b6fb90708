#include "game/media/story_voice.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/audio/sound_library.h"
#include "engine/core/completion_gate.h"
#include "engine/core/report.h"
#include "game/localisation/string_table.h"

namespace vela {
namespace {

// Speech handed to the synthesizer that the reader keeps for its record.
constexpr std::size_t kSpokenKept = 32;

// The next code point of UTF-8 `s` from `i` (advanced); U+FFFD for a broken byte.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            i += static_cast<std::size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

bool IsKana(char32_t c) {
    return (c >= 0x3041 && c <= 0x309F)      // hiragana, with its voicing and iteration marks
           || (c >= 0x30A0 && c <= 0x30FF)   // katakana, with the middle dot and the long-vowel mark
           || (c >= 0x31F0 && c <= 0x31FF)   // small katakana for Ainu
           || (c >= 0xFF66 && c <= 0xFF9F);  // half-width katakana
}

// Blanks, digits (the Japanese voice reads numbers in Japanese) and
// punctuation a kana line may carry. The ideographic iteration mark and the
// closing and zero marks (U+3005-3007) belong to kanji.
bool IsKanaCompanion(char32_t c) {
    if (c == 0x3005 || c == 0x3006 || c == 0x3007) return false;
    if (c < 0x80) return c == ' ' || c == '\t' || (c >= '!' && c <= '@') || (c >= '[' && c <= '`') ||
                         (c >= '{' && c <= '~');
    return c == 0x00A0                       // no-break space
           || (c >= 0x2000 && c <= 0x206F)   // general punctuation: dashes, quotes, ellipsis
           || (c >= 0x3000 && c <= 0x303F)   // CJK punctuation: 、。「」〜
           || (c >= 0xFF01 && c <= 0xFF20)   // full-width ！ ... ／, digits, ：；＜＝＞？＠
           || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) || c == 0x266A || c == 0x2661 ||
           c == 0x2665;                      // ♪ ♡ ♥
}

// The rich-text tags the game's text draws: <color=...>, <size=...>, <b>, <i> and their ends.
std::size_t RichTagLength(std::string_view s, std::size_t at) {
    static constexpr std::array<std::string_view, 4> kTags{"color", "size", "b", "i"};
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '/') ++i;
    for (std::string_view tag : kTags) {
        if (s.substr(i, tag.size()) != tag) continue;
        const std::size_t after = i + tag.size();
        if (after < s.size() && (s[after] == '>' || s[after] == '=')) {
            const std::size_t close = s.find('>', after);
            if (close != std::string_view::npos) return close - at + 1;
        }
    }
    return 0;
}

}  // namespace

std::optional<std::string_view> StoryVoiceName(Languages language) {
    switch (language) {
        case Languages::KOR: return "ko";
        case Languages::ENG: return "en";
        case Languages::JPN: return "ja";
        case Languages::CNT:
        case Languages::CNS: return "cmn-latn-pinyin";
        case Languages::PRT: return "pt-BR";
        case Languages::GER: return "de";
        case Languages::FRE: return "fr";
        case Languages::RUS: return "ru";
        case Languages::ESP: return "es";
        case Languages::IDN: return "id";
        case Languages::THA: return "th";
        case Languages::VNM: return "vi";
        case Languages::TUR: return "tr";
        case Languages::NONE: break;
    }
    return std::nullopt;
}

bool IsKanaOnly(std::string_view text) {
    bool kana = false;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (IsKana(c)) {
            kana = true;
        } else if (!IsKanaCompanion(c)) {
            return false;
        }
    }
    return kana;
}

std::string SpeakableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool blank = true;  // drops blanks at the start and runs of them
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (const std::size_t tag = RichTagLength(text, i)) {
                i += tag;
                continue;
            }
        }
        const bool nbsp = text.compare(i, 2, "\xC2\xA0") == 0;
        const char c = text[i];
        if (nbsp || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            i += nbsp ? 2 : 1;
            if (!blank) out.push_back(' ');
            blank = true;
            continue;
        }
        out.push_back(c);
        blank = false;
        ++i;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::optional<StoryUtterance> PlanUtterance(Languages language, std::string_view speaker, std::string_view text) {
    const std::optional<std::string_view> voice = StoryVoiceName(language);
    if (!voice) return std::nullopt;
    std::string line = SpeakableText(text);
    std::string name = SpeakableText(speaker);
    if (language == Languages::JPN) {
        if (!IsKanaOnly(line)) return std::nullopt;
        if (!IsKanaOnly(name)) name.clear();
    }
    if (line.empty()) return std::nullopt;
    // The colon gives the synthesizer's pause between the name and the words.
    if (!name.empty()) line = name + ": " + line;
    return StoryUtterance{std::string(*voice), std::move(line)};
}

// --- The reader -------------------------------------------------------------------

StoryVoice::StoryVoice(orin::World& world) : m_world(world) {
    m_hook = m_world.AddPhaseHook(orin::FramePhase::Update, [this] { Advance(m_world.time().deltaTime); });
}

StoryVoice::~StoryVoice() { m_world.RemovePhaseHook(m_hook); }

StoryVoice& StoryVoice::Get() {
    orin::World& world = orin::World::Get();
    if (StoryVoice* found = world.services().Find<StoryVoice>()) return *found;
    return world.services().Emplace<StoryVoice>(world);
}

StoryVoice* StoryVoice::Find() {
    orin::World* world = orin::World::Current();
    return world ? world->services().Find<StoryVoice>() : nullptr;
}

Languages StoryVoice::CurrentLanguage() const {
    if (m_languageSource) return m_languageSource();
    return StringTable::Get().CurrentLanguage();
}

void StoryVoice::SayLine(std::string_view speaker, std::string_view text) {
    if (!Enabled()) return;
    Stop();
    Enqueue(speaker, text, true);
}

void StoryVoice::Queue(std::string_view text) {
    if (!Enabled()) return;
    Enqueue({}, text, false);
}

void StoryVoice::Enqueue(std::string_view speaker, std::string_view text, bool line) {
    const Languages language = CurrentLanguage();
    std::optional<StoryUtterance> plan = PlanUtterance(language, speaker, text);
    if (!plan) {
        if (!StoryVoiceName(language)) {
            Notice("language:" + std::string(LanguageCode(language)), TXT_LANGUAGE_NOT_READ,
                   "This language can't be read aloud.");
        } else if (language == Languages::JPN && !SpeakableText(text).empty()) {
            Notice("kana", TXT_KANA_ONLY, "In Japanese, only lines written entirely in kana are read aloud.");
        }
        return;
    }
    if (m_unavailable) return;
    if (!m_synth) m_synth = std::make_unique<orin::audio::SpeechSynthesizer>();
    Pending p;
    p.request = m_synth->Request(plan->text, plan->voice);
    p.line = line;
    m_queue.push_back(std::move(p));
    m_spoken.push_back(std::move(*plan));
    if (m_spoken.size() > kSpokenKept) m_spoken.erase(m_spoken.begin());
}

void StoryVoice::RepeatLast() {
    if (!Enabled() || m_lastLine.samples.empty()) return;
    Stop();
    Pending p;
    p.line = true;
    p.result = orin::audio::SpeechResult{0, true, m_lastLine, {}};
    m_queue.push_back(std::move(p));
}

void StoryVoice::Stop() {
    m_queue.clear();
    if (m_synth) m_synth->CancelPending();
    if (orin::audio::SoundLibrary* sound = orin::audio::SoundLibrary::Find(); sound && m_playing) sound->StopSamples();
    m_playing = false;
    m_remaining = 0.0;
}

bool StoryVoice::IsSpeaking() const { return m_playing || !m_queue.empty(); }

void StoryVoice::WaitForSynthesis() {
    if (m_synth) m_synth->WaitIdle();
}

void StoryVoice::Notice(std::string_view key, int code, std::string_view fallback) {
    if (!m_noticed.emplace(key).second) return;
    std::string text(StringTable::Get().Lang(code).content);
    if (text.empty()) text = fallback;
    if (m_noticeSink) {
        m_noticeSink(std::move(text));
    } else {
        orin::ReportError("voice: " + text);
    }
}

void StoryVoice::Advance(float deltaTime) {
    if (!IsSpeaking() && !m_synth) return;
    if (IsSpeaking() && !Enabled()) {
        Stop();
        return;
    }
    if (m_synth) {
        PollSynthesizer();
        TakeArrived();
    }
    // A clip started below, after the count, counts from the next frame.
    if (m_playing) {
        m_remaining -= static_cast<double>(deltaTime);
        // Within a microsecond counts as done: frames of 1/60 s in float do
        // not add up to the clip's length exactly.
        if (m_remaining > 1e-6) return;
        m_playing = false;
    }
    StartNext();
}

void StoryVoice::PollSynthesizer() {
    for (orin::audio::SpeechResult& r : m_synth->Poll()) {
        for (Pending& p : m_queue) {
            if (p.request == r.id && !p.result && !p.arrived) {
                p.arrived = std::move(r);
                break;
            }
        }
        // A result no entry waits for was given up by a Stop.
    }
}

namespace {

std::string SpeechChannel(const orin::audio::SpeechResult& r, bool unavailable) {
    std::string channel(StoryVoice::SPEECH_CHANNEL);
    if (!r.ok) return channel + (unavailable ? "unavailable" : "failed");
    return channel + "ok:" + std::to_string(r.clip.samples.size()) + ":" + std::to_string(r.clip.sampleRate);
}

// The speech a replay plays for the recorded `channel`: what the synthesizer
// gave here when it is what the record has, else the recorded outcome (and
// for speech, silence of the recorded length).
orin::audio::SpeechResult AsRecorded(std::string_view channel, std::optional<orin::audio::SpeechResult> arrived,
                                     bool& unavailable) {
    channel.remove_prefix(std::min(channel.size(), StoryVoice::SPEECH_CHANNEL.size()));
    unavailable = channel == "unavailable";
    orin::audio::SpeechResult r;
    if (arrived) r.id = arrived->id;
    if (channel.starts_with("ok:")) {
        const std::string_view numbers = channel.substr(3);
        const std::size_t colon = numbers.find(':');
        std::size_t samples = 0;
        int rate = 0;
        const auto read = [](std::string_view text, auto& out) {
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
            return ec == std::errc{} && end == text.data() + text.size();
        };
        if (colon != std::string_view::npos && read(numbers.substr(0, colon), samples) &&
            read(numbers.substr(colon + 1), rate) && rate > 0) {
            if (arrived && arrived->ok && arrived->clip.samples.size() == samples && arrived->clip.sampleRate == rate) {
                return std::move(*arrived);
            }
            r.ok = true;
            r.clip.samples.assign(samples, 0);
            r.clip.sampleRate = rate;
            return r;
        }
    }
    r.ok = false;
    r.error = arrived && !arrived->ok ? arrived->error : "the speech failed when the play was recorded";
    return r;
}

}  // namespace

void StoryVoice::TakeArrived() {
    orin::CompletionGate* gate = m_world.completionGate();
    if (!gate || !gate->Holding()) {
        for (Pending& p : m_queue) {
            if (!p.arrived) continue;
            p.result = std::move(*p.arrived);
            p.arrived.reset();
            // Asked here, while the result is taken, so the record can say it.
            if (!p.result->ok) p.unavailable = !orin::audio::SpeechSynthesizer::Available();
            if (gate) gate->Passed(SpeechChannel(*p.result, p.unavailable));
        }
        return;
    }
    // A replay: speech is taken in the frames the record has it taken.
    for (const std::string& channel : gate->TakeDue(SPEECH_CHANNEL)) {
        Pending* next = nullptr;
        for (Pending& p : m_queue) {
            if (!p.result) {
                next = &p;
                break;
            }
        }
        if (!next) {
            gate->Missed(channel);
            continue;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(gate->LateWait());
        while (!next->arrived && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            PollSynthesizer();
        }
        // Late past the wait: the record says what it was.
        next->result = AsRecorded(channel, std::move(next->arrived), next->unavailable);
        next->arrived.reset();
    }
}

void StoryVoice::StartNext() {
    while (!m_queue.empty() && m_queue.front().result) {
        Pending p = std::move(m_queue.front());
        m_queue.pop_front();
        orin::audio::SpeechResult& r = *p.result;
        if (!r.ok) {
            orin::ReportOnce("voice.failed:" + r.error, "voice: " + r.error);
            // Without the synthesizer nothing is asked of it again; without
            // the language's voice that language reads nothing.
            if (p.unavailable) {
                m_unavailable = true;
                m_queue.clear();
                Notice("unavailable", TXT_NOT_AVAILABLE, "Reading aloud isn't available on this device.");
                return;
            }
            Notice("language:" + std::string(LanguageCode(CurrentLanguage())), TXT_LANGUAGE_NOT_READ,
                   "This language can't be read aloud.");
            continue;
        }
        if (r.clip.samples.empty()) continue;
        if (orin::audio::SoundLibrary* sound = orin::audio::SoundLibrary::Find()) {
            sound->PlaySamples(r.clip.samples, r.clip.sampleRate, VOLUME);
        }
        // Counted whether or not a device plays it: the walk keeps the pace
        // a listener would hear.
        m_remaining = r.clip.Seconds();
        m_lastClipSeconds = m_remaining;
        m_playing = true;
        if (p.line) m_lastLine = std::move(r.clip);
        return;
    }
}

}  // namespace vela
