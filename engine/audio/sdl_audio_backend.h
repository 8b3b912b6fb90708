#pragma once
// The SDL2_mixer backend: opens the audio device, decodes clips on a loader
// thread and plays them on mixer channels. Owned by the sound library; all
// calls but the decoding come from the main thread.
//
// Implements: every IAudioBackend call; WAV and Ogg Vorbis (and whatever else
// the installed SDL2_mixer decodes into chunks); clips are decoded whole, so
// music and effects share one channel model; samples made in memory are
// converted to the device's format by SDL's converter.
// Does not: stream long files, seek, pan, or apply effects beyond volume;
// SDL's own volume steps are 0..128, so volumes are rounded to them.

#include <memory>
#include <optional>

#include "engine/audio/audio_backend.h"

namespace orin::audio {

struct SdlAudioOptions {
    int frequency = 44100;
    int channels = 10;       // mixer channels (music and effects together)
    int bufferSamples = 2048;
};

class SdlAudioBackend final : public IAudioBackend {
public:
    // Opens the device; nullptr with `error` set when there is none.
    static std::unique_ptr<SdlAudioBackend> Open(const SdlAudioOptions& options, std::string* error);
    ~SdlAudioBackend() override;

    std::string_view Name() const override { return "sdl2_mixer"; }
    int ChannelCount() const override;
    void Load(ClipKey key, const std::filesystem::path& file) override;
    std::vector<ClipLoadResult> PollLoads() override;
    // Converted with SDL's converter to the rate, sample format and channels
    // the mixer opened with; the converted buffer is the clip's.
    bool LoadSamples(ClipKey key, std::span<const std::int16_t> mono, int sampleRate) override;
    void Unload(ClipKey key) override;
    bool Play(int channel, ClipKey key, bool loop, float volume) override;
    void SetVolume(int channel, float volume) override;
    void Stop(int channel) override;
    bool IsPlaying(int channel) const override;

    // The play length of a held clip from its bytes in the mixer's format.
    std::optional<double> ClipSeconds(ClipKey key) const;
    // The number of clips decoded and held.
    std::size_t LoadedClipCount() const;
    // Blocks until every requested file is decoded (a boot preload, tests);
    // the results still come from PollLoads.
    void WaitForLoads();
    // The channel's volume as the mixer holds it (in its 0..128 steps).
    float ChannelVolume(int channel) const;

private:
    struct Impl;
    explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The SDL backend when a device opens; otherwise the silent null backend and
// one report that the game runs without sound.
std::unique_ptr<IAudioBackend> OpenAudioBackend(const SdlAudioOptions& options = {});

}  // namespace orin::audio
