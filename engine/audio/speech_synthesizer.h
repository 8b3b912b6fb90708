#pragma once
// Text to speech into memory: the system's speech synthesizer (libespeak-ng)
// turns a UTF-8 text into mono 16-bit samples at its own rate (22,050 Hz),
// which the sound library plays like any clip. Nothing of the synthesizer is
// loaded until the first synthesis: the library is opened then, so a game
// that never speaks never maps it.
//
// The synthesizer library keeps one global state, so every synthesis of the
// process runs under one lock, whichever instance asks. An instance owns one
// worker thread (started by its first Request) that synthesizes queued texts
// in order; the main thread hands texts in and polls the results once a frame,
// so a frame never waits on a synthesis.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orin::audio {

// Mono signed 16-bit samples at `sampleRate`.
struct SpeechClip {
    std::vector<std::int16_t> samples;
    int sampleRate = 0;

    // The clip's play length: samples over rate.
    double Seconds() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / static_cast<double>(sampleRate) : 0.0;
    }
};

struct SpeechResult {
    std::uint64_t id = 0;
    bool ok = false;
    SpeechClip clip;
    std::string error;  // why there is no speech, when !ok
};

class SpeechSynthesizer {
public:
    // The synthesizer library as the system names it.
    static constexpr std::string_view kLibraryName = "libespeak-ng.so.1";

    SpeechSynthesizer() = default;
    ~SpeechSynthesizer();
    SpeechSynthesizer(const SpeechSynthesizer&) = delete;
    SpeechSynthesizer& operator=(const SpeechSynthesizer&) = delete;

    // Synthesizes `text` with the voice `voice` (an espeak-ng voice name such
    // as "en" or "cmn-latn-pinyin") on the calling thread. Fails with a reason
    // when the library or its data cannot be had or the voice is unknown; an
    // empty text is an empty clip.
    static SpeechResult Synthesize(std::string_view text, std::string_view voice);
    // Whether the library and its data can be used; opens them on first call.
    static bool Available(std::string* error = nullptr);

    // Queues a synthesis for the worker; its result comes from a later Poll
    // under the id answered here (ids start at 1).
    std::uint64_t Request(std::string text, std::string voice);
    // Drops the queued requests the worker has not begun: their results never
    // come. One in progress still finishes.
    void CancelPending();
    // The results finished since the last poll, in request order.
    std::vector<SpeechResult> Poll();
    // Blocks until the queue is empty and the worker idle (tests, shutdown).
    void WaitIdle();
    // Requests queued or in progress.
    bool Busy() const;

private:
    struct Job {
        std::uint64_t id;
        std::string text;
        std::string voice;
    };

    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::vector<SpeechResult> m_done;
    bool m_working = false;
    bool m_quit = false;
    std::uint64_t m_nextId = 0;
    std::thread m_worker;
};

}  // namespace orin::audio
