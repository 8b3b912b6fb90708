#pragma once
// A silent backend that records what was loaded, played, stopped and at which
// volume. The game runs on it when the machine has no audio device; tests read
// its record. Loads complete at a later PollLoads (after SetLoadLatency polls),
// read the file for real, and know the length of WAV and Ogg Vorbis files, so a
// clip that does not loop stops playing when its time is up.
//
// Implements: every IAudioBackend call; WAV and Ogg Vorbis files are checked
// and measured from their headers; samples in memory are measured by count.
// Does not: produce sound, decode samples, accept other formats (the load
// fails, as a broken file would).

#include <map>
#include <optional>

#include "engine/audio/audio_backend.h"

namespace orin::audio {

class NullAudioBackend final : public IAudioBackend {
public:
    enum class EventKind : int { Load = 0, Play = 1, Stop = 2, Volume = 3, Unload = 4 };

    struct Event {
        EventKind kind;
        int channel = -1;       // -1 for Load and Unload
        std::string file;       // the clip's file
        float volume = 0.0f;    // Play and Volume
        bool loop = false;      // Play
    };

    explicit NullAudioBackend(int channels = 10);

    std::string_view Name() const override { return "null"; }
    int ChannelCount() const override { return m_channelCount; }
    void Load(ClipKey key, const std::filesystem::path& file) override;
    std::vector<ClipLoadResult> PollLoads() override;
    // Recorded as a Load of the file "<samples>", its length samples over rate.
    bool LoadSamples(ClipKey key, std::span<const std::int16_t> mono, int sampleRate) override;
    void Unload(ClipKey key) override;
    bool Play(int channel, ClipKey key, bool loop, float volume) override;
    void SetVolume(int channel, float volume) override;
    void Stop(int channel) override;
    bool IsPlaying(int channel) const override;
    void Update(float unscaledDeltaTime) override;

    // Polls a load waits before it completes; 1 = the next poll.
    void SetLoadLatency(int polls) { m_latency = polls < 1 ? 1 : polls; }
    // Ends what plays on `channel` as if its clip had run out.
    void FinishChannel(int channel);

    const std::vector<Event>& events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }
    // The file playing on `channel`, or "" when it is silent.
    std::string PlayingFile(int channel) const;
    float ChannelVolume(int channel) const;
    // The clip's length in seconds when the file told it.
    std::optional<double> ClipLength(ClipKey key) const;

private:
    struct Clip {
        std::string file;
        std::optional<double> length;
    };
    struct PendingLoad {
        ClipKey key;
        std::filesystem::path file;
        int pollsLeft;
    };
    struct Channel {
        bool playing = false;
        ClipKey clip = 0;
        bool loop = false;
        float volume = 0.0f;
        double elapsed = 0.0;
    };

    Channel* At(int channel);
    const Channel* At(int channel) const;

    int m_channelCount;
    int m_latency = 1;
    std::vector<PendingLoad> m_pending;
    std::map<ClipKey, Clip> m_clips;
    std::vector<Channel> m_channels;
    std::vector<Event> m_events;
};

}  // namespace orin::audio
