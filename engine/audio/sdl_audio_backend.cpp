/*
 * Plays clips through SDL_mixer while one background thread decodes files. Load queues a job and
 * wakes the loader, Run decodes it and leaves the result in a list, and PollLoads moves that
 * result into the clip table that Play reads. The job queue, result list and the busy and quit
 * flags are shared under one mutex; the clip tables and channel list are used without it and
 * belong to the calling thread. Open brings up the library, SDL audio and the mixer in that order,
 * and the Impl destructor takes the device down after the loader has ended.
 */
#include "engine/audio/sdl_audio_backend.h"

#include "engine/audio/mixer_library.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/audio/null_audio_backend.h"
#include "engine/core/report.h"

namespace orin::audio {

struct SdlAudioBackend::Impl {
    struct Job {
        ClipKey key;
        std::filesystem::path file;
    };
    // A null chunk means the decode failed and the error holds the text. The entry owns its chunk
    // until PollLoads moves it into the clip table.
    struct Decoded {
        ClipKey key;
        Mix_Chunk* chunk;
        std::string error;
    };

    int channels = 0;
    std::map<ClipKey, Mix_Chunk*> clips;
    // The sample buffers of clips made in memory: the mixer plays them in place.
    std::map<ClipKey, std::vector<Uint8>> sampleBuffers;
    // Zero means none. An entry stays after its clip has run out, so it does not prove that the
    // channel is sounding.
    std::vector<ClipKey> playing;  // per channel: the clip last started there

    // The loader thread decodes whole files so the frame never waits on a
    // decoder; it touches no mixer state but the read-only output format.
    std::mutex mutex;
    // Wakes the loader for a new job or for quitting; the other condition wakes WaitForLoads.
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool busy = false;  // the loader holds a job
    std::vector<Decoded> decoded;
    bool quit = false;
    std::thread loader;

    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return quit || !jobs.empty(); });
                // Quitting comes before remaining work: jobs still queued are dropped undecoded.
                if (quit) break;
                job = std::move(jobs.front());
                jobs.pop_front();
                // Set under the same lock that removes the job, so WaitForLoads cannot see an
                // empty queue and an idle loader while a file is still being decoded.
                busy = true;
            }
            // Decoding runs outside the lock, so Load and PollLoads do not wait for a whole file.
            Mix_Chunk* chunk = Mix_LoadWAV(job.file.string().c_str());
            // SDL keeps its error text per thread.
            std::string error = chunk ? std::string() : std::string(Mix_GetError());
            {
                std::lock_guard lock(mutex);
                // The result is stored and the busy flag cleared in one locked step, so a caller
                // woken by WaitForLoads finds the result in its next PollLoads.
                decoded.push_back({job.key, chunk, std::move(error)});
                busy = false;
            }
            idle.notify_all();
        }
        // SDL keeps the thread's error text in its own thread storage, which
        // only its own threads free on exit.
        SDL_TLSCleanup();
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        // The loader must end before the mixer closes, since a decode in progress reads the output
        // format, and before the result list is walked without the lock.
        if (loader.joinable()) loader.join();
        Mix_HaltChannel(-1);
        for (auto& [key, chunk] : clips) Mix_FreeChunk(chunk);
        // Results that were never polled still own their chunks.
        for (auto& d : decoded) {
            if (d.chunk) Mix_FreeChunk(d.chunk);
        }
        // The sample buffers are members and outlive this body, so they are freed only after the
        // device has stopped reading them.
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

namespace {

// Values outside 0 to 1 are clamped, then rounded to the nearest step: 0.5 gives 64 and 0.7 gives
// 89.6, so 90.
int MixerVolume(float volume) {
    const float v = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    return static_cast<int>(std::lround(v * static_cast<float>(MIX_MAX_VOLUME)));
}

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(const SdlAudioOptions& options, std::string* error) {
    if (!OpenMixerLibrary(error)) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // Ogg support is optional at run time: WAV still plays without it.
    Mix_Init(MIX_INIT_OGG);
    // A failure here undoes the earlier steps by hand, because no Impl exists yet whose destructor
    // would do it.
    if (Mix_OpenAudio(options.frequency, MIX_DEFAULT_FORMAT, 2, options.bufferSamples) != 0) {
        if (error) *error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // The mixer's returned count is kept, and it sizes the per-channel list and bounds the later
    // channel checks.
    impl->channels = Mix_AllocateChannels(options.channels < 1 ? 1 : options.channels);
    impl->playing.assign(static_cast<std::size_t>(impl->channels), 0);
    // The thread keeps the Impl's own address, which stays the same when the unique_ptr moves into
    // the backend. It starts last, once the fields are set.
    Impl* raw = impl.get();
    impl->loader = std::thread([raw] { raw->Run(); });
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(impl)));
}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

SdlAudioBackend::~SdlAudioBackend() = default;

int SdlAudioBackend::ChannelCount() const { return m_impl->channels; }

void SdlAudioBackend::Load(ClipKey key, const std::filesystem::path& file) {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->jobs.push_back({key, file});
    }
    m_impl->wake.notify_one();
}

std::vector<ClipLoadResult> SdlAudioBackend::PollLoads() {
    std::vector<Impl::Decoded> ready;
    {
        std::lock_guard lock(m_impl->mutex);
        // Swapping keeps the lock short; the clip table is then updated without holding up the
        // loader.
        ready.swap(m_impl->decoded);
    }
    std::vector<ClipLoadResult> out;
    out.reserve(ready.size());
    for (auto& d : ready) {
        if (d.chunk) {
            auto [it, inserted] = m_impl->clips.emplace(d.key, d.chunk);
            // The key already holds a clip: Unload halts and frees the old chunk before the new
            // one takes its place.
            if (!inserted) {
                Unload(d.key);
                m_impl->clips.emplace(d.key, d.chunk);
            }
        }
        out.push_back({d.key, d.chunk != nullptr, std::move(d.error)});
    }
    return out;
}

void SdlAudioBackend::Unload(ClipKey key) {
    auto it = m_impl->clips.find(key);
    if (it == m_impl->clips.end()) return;
    for (int c = 0; c < m_impl->channels; ++c) {
        // Channels are halted before the chunk is freed, so the mixer does not read released
        // memory. The sample buffer goes last because the chunk points into it.
        if (m_impl->playing[static_cast<std::size_t>(c)] == key) {
            Mix_HaltChannel(c);
            m_impl->playing[static_cast<std::size_t>(c)] = 0;
        }
    }
    Mix_FreeChunk(it->second);
    m_impl->clips.erase(it);
    m_impl->sampleBuffers.erase(key);
}

bool SdlAudioBackend::LoadSamples(ClipKey key, std::span<const std::int16_t> mono, int sampleRate) {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (sampleRate <= 0 || Mix_QuerySpec(&frequency, &format, &channels) == 0) return false;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, sampleRate, format, static_cast<Uint8>(channels), frequency) < 0) {
        return false;
    }
    const std::size_t bytes = mono.size() * sizeof(std::int16_t);
    // The converter works in place in a buffer len_mult times the input.
    std::vector<Uint8> buffer(bytes * static_cast<std::size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    if (bytes > 0) std::memcpy(buffer.data(), mono.data(), bytes);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed) {
        if (SDL_ConvertAudio(&cvt) != 0) return false;
        // Conversion changes the byte count, so the buffer is cut to the converted length and no
        // leftover work space is played.
        buffer.resize(static_cast<std::size_t>(cvt.len_cvt));
    } else {
        buffer.resize(bytes);
    }
    if (buffer.empty()) buffer.resize(4, 0);  // a chunk of nothing: silence, one frame long
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(buffer.data(), static_cast<Uint32>(buffer.size()));
    if (!chunk) return false;
    // The old clip under this key goes only once the new chunk exists, so a failed conversion
    // leaves it in place.
    Unload(key);
    m_impl->clips.emplace(key, chunk);
    m_impl->sampleBuffers.emplace(key, std::move(buffer));  // the vector's storage moves with it
    return true;
}

std::optional<double> SdlAudioBackend::ClipSeconds(ClipKey key) const {
    auto it = m_impl->clips.find(key);
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (it == m_impl->clips.end() || Mix_QuerySpec(&frequency, &format, &channels) == 0) return std::nullopt;
    // At 44100 Hz, two channels and 16 bits this is 176400 bytes per second, so a chunk of 88200
    // bytes lasts 0.5 seconds.
    const double bytesPerSecond =
        static_cast<double>(frequency) * channels * static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8);
    if (bytesPerSecond <= 0.0) return std::nullopt;
    return static_cast<double>(it->second->alen) / bytesPerSecond;
}

bool SdlAudioBackend::Play(int channel, ClipKey key, bool loop, float volume) {
    if (channel < 0 || channel >= m_impl->channels) return false;
    auto it = m_impl->clips.find(key);
    if (it == m_impl->clips.end()) return false;
    // The volume goes first so the clip does not start at the old level.
    Mix_Volume(channel, MixerVolume(volume));
    // A loop count of -1 repeats without end; 0 plays once.
    if (Mix_PlayChannel(channel, it->second, loop ? -1 : 0) < 0) return false;
    m_impl->playing[static_cast<std::size_t>(channel)] = key;
    return true;
}

void SdlAudioBackend::SetVolume(int channel, float volume) {
    if (channel < 0 || channel >= m_impl->channels) return;
    Mix_Volume(channel, MixerVolume(volume));
}

void SdlAudioBackend::Stop(int channel) {
    if (channel < 0 || channel >= m_impl->channels) return;
    Mix_HaltChannel(channel);
    m_impl->playing[static_cast<std::size_t>(channel)] = 0;
}

bool SdlAudioBackend::IsPlaying(int channel) const {
    if (channel < 0 || channel >= m_impl->channels) return false;
    return Mix_Playing(channel) != 0;
}

std::size_t SdlAudioBackend::LoadedClipCount() const { return m_impl->clips.size(); }

void SdlAudioBackend::WaitForLoads() {
    std::unique_lock lock(m_impl->mutex);
    // Both conditions are needed: the queue is already empty while the last file is being decoded.
    m_impl->idle.wait(lock, [&] { return m_impl->jobs.empty() && !m_impl->busy; });
}

float SdlAudioBackend::ChannelVolume(int channel) const {
    if (channel < 0 || channel >= m_impl->channels) return 0.0f;
    // Passing -1 reads the volume without changing it; 64 of 128 comes back as 0.5.
    return static_cast<float>(Mix_Volume(channel, -1)) / static_cast<float>(MIX_MAX_VOLUME);
}

std::unique_ptr<IAudioBackend> OpenAudioBackend(const SdlAudioOptions& options) {
    std::string error;
    if (auto sdl = SdlAudioBackend::Open(options, &error)) return sdl;
    ReportOnce("audio.no-device", "audio: no audio device (" + error + "); the game runs without sound");
    return std::make_unique<NullAudioBackend>(options.channels);
}

}  // namespace orin::audio
