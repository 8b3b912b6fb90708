/*
 * Turns text into samples in two layers. The static calls drive one process-wide engine, opened on
 * first use and guarded by its own mutex, and gather the audio through a callback. Each instance
 * adds a queue in front: Request stores a job and wakes the worker, Run synthesizes it, and Poll
 * takes the finished results. The queue lock and the engine lock are never held together, so
 * queueing and polling do not wait for a synthesis.
 */
#include "engine/audio/speech_synthesizer.h"

#include <espeak-ng/speak_lib.h>

#include "engine/core/shared_library.h"

namespace orin::audio {
namespace {

struct EspeakApi {
    decltype(&::espeak_Initialize) initialize = nullptr;
    decltype(&::espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&::espeak_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&::espeak_Synth) synth = nullptr;
    bool complete = false;
};

// The synthesizer's one global state and everything that touches it.
struct Engine {
    std::mutex mutex;
    // Set before the first attempt and never cleared, so a failed open is not retried: later calls
    // fail at once with the stored error.
    bool tried = false;
    bool ready = false;
    int sampleRate = 0;
    std::string error;
    std::string voice;  // the voice set last, so a run of lines in one language sets it once
    EspeakApi api;
};

Engine& TheEngine() {
    static Engine engine;
    return engine;
}

SharedLibrary& Library() {
    static SharedLibrary library{std::string(SpeechSynthesizer::kLibraryName)};
    return library;
}

// Where a synthesis's samples go; handed through espeak's user data.
struct Sink {
    std::vector<std::int16_t>* samples;
};

int OnSamples(short* wav, int count, espeak_EVENT* events) {
    // A null buffer ends the synthesis; the events carry the caller's sink.
    if (!wav || count <= 0 || !events || !events->user_data) return 0;
    auto* sink = static_cast<Sink*>(events->user_data);
    // The library hands the audio over in pieces, so each call appends to what came before.
    // Returning 0 tells it to carry on.
    sink->samples->insert(sink->samples->end(), wav, wav + count);
    return 0;
}

// Opens the library and its data once; the engine's lock is held.
bool Open(Engine& e) {
    if (e.tried) return e.ready;
    e.tried = true;
    SharedLibrary& l = Library();
    e.api.complete = l.Bind(e.api.initialize, "espeak_Initialize") &&
                     l.Bind(e.api.setSynthCallback, "espeak_SetSynthCallback") &&
                     l.Bind(e.api.setVoiceByName, "espeak_SetVoiceByName") && l.Bind(e.api.synth, "espeak_Synth");
    if (!e.api.complete) {
        e.error = l.error();
        return false;
    }
    // Without DONT_EXIT the library ends the whole process when its data
    // folder is missing.
    const int rate = e.api.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        e.error = "the speech synthesizer's data cannot be read";
        return false;
    }
    e.api.setSynthCallback(&OnSamples);
    e.sampleRate = rate;
    e.ready = true;
    return true;
}

}  // namespace

bool SpeechSynthesizer::Available(std::string* error) {
    Engine& e = TheEngine();
    const std::lock_guard lock(e.mutex);
    if (Open(e)) return true;
    if (error) *error = e.error;
    return false;
}

SpeechResult SpeechSynthesizer::Synthesize(std::string_view text, std::string_view voice) {
    SpeechResult r;
    Engine& e = TheEngine();
    const std::lock_guard lock(e.mutex);
    if (!Open(e)) {
        r.error = e.error;
        return r;
    }
    r.clip.sampleRate = e.sampleRate;
    if (voice != e.voice) {
        const std::string name(voice);
        if (e.api.setVoiceByName(name.c_str()) != EE_OK) {
            // The library keeps its voice before a failed change; so does the cache.
            r.error = "the speech synthesizer has no voice '" + name + "'";
            return r;
        }
        e.voice = name;
    }
    // Tested after the voice, so an empty text with an unknown voice still fails.
    if (text.empty()) {
        r.ok = true;
        return r;
    }
    const std::string line(text);  // espeak reads up to a terminating zero
    Sink sink{&r.clip.samples};
    // The size counts the terminating zero: "hi" is passed as 3 bytes.
    const espeak_ERROR status = e.api.synth(line.c_str(), line.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                            nullptr, &sink);
    if (status != EE_OK) {
        // Pieces may have arrived before the failure; a failed result carries no partial speech.
        r.clip.samples.clear();
        r.error = "the speech synthesizer failed (" + std::to_string(static_cast<int>(status)) + ")";
        return r;
    }
    r.ok = true;
    return r;
}

SpeechSynthesizer::~SpeechSynthesizer() {
    {
        // The flag changes under the lock so the worker cannot miss it between testing its
        // condition and going to sleep. Queued jobs are dropped, but the join still waits for one
        // in progress.
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

std::uint64_t SpeechSynthesizer::Request(std::string text, std::string voice) {
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(m_mutex);
        id = ++m_nextId;
        m_jobs.push_back({id, std::move(text), std::move(voice)});
        // Started while the lock is held, so the new thread cannot look at the queue before this
        // job is in it.
        if (!m_worker.joinable()) m_worker = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
    return id;
}

void SpeechSynthesizer::CancelPending() {
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.clear();
    }
    // Emptying the queue can itself fulfil WaitIdle's condition; with a job in progress the waiter
    // sleeps on until Run notifies.
    m_idle.notify_all();
}

std::vector<SpeechResult> SpeechSynthesizer::Poll() {
    std::vector<SpeechResult> out;
    const std::lock_guard lock(m_mutex);
    out.swap(m_done);
    return out;
}

void SpeechSynthesizer::WaitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_working; });
}

bool SpeechSynthesizer::Busy() const {
    const std::lock_guard lock(m_mutex);
    return !m_jobs.empty() || m_working;
}

void SpeechSynthesizer::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            if (m_quit) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Set under the same lock as the pop, so a job in hand never looks like an idle
            // worker.
            m_working = true;
        }
        SpeechResult result = Synthesize(job.text, job.voice);
        result.id = job.id;
        {
            const std::lock_guard lock(m_mutex);
            // Stored in the same locked step that clears m_working, so once WaitIdle returns, Poll
            // finds every finished result.
            m_done.push_back(std::move(result));
            m_working = false;
        }
        m_idle.notify_all();
    }
}

}  // namespace orin::audio
