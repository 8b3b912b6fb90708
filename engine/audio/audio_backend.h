#pragma once
// What the sound library needs from an audio device: decoded clips by key
// and a fixed set of channels that each play one clip at a volume. The
// library owns the backend and calls it on the main thread only; fades,
// category volumes and channel choice are the library's, so every backend
// behaves alike and the null backend shows exactly what the game asked for.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orin::audio {

using ClipKey = std::uint32_t;

struct ClipLoadResult {
    ClipKey key = 0;
    bool ok = false;
    std::string error;  // why the file could not be used, when !ok
};

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;

    virtual std::string_view Name() const = 0;
    // Channels 0 .. ChannelCount()-1.
    virtual int ChannelCount() const = 0;

    // Starts reading `file` under `key`. The result is handed out by a later
    // PollLoads, never from inside this call.
    virtual void Load(ClipKey key, const std::filesystem::path& file) = 0;
    virtual std::vector<ClipLoadResult> PollLoads() = 0;
    // Takes mono signed 16-bit samples at `sampleRate` under `key`, converted
    // to the device's format, ready to play when this returns (speech made in
    // memory). False when they cannot be converted.
    virtual bool LoadSamples(ClipKey key, std::span<const std::int16_t> mono, int sampleRate) = 0;
    // Stops the channels that play the clip and frees it.
    virtual void Unload(ClipKey key) = 0;

    // Plays a loaded clip from its start on `channel`, replacing what played
    // there. False when the clip is not loaded or the device refused.
    virtual bool Play(int channel, ClipKey key, bool loop, float volume) = 0;
    virtual void SetVolume(int channel, float volume) = 0;
    virtual void Stop(int channel) = 0;
    // False once a clip that does not loop has played to its end.
    virtual bool IsPlaying(int channel) const = 0;

    // Once a frame with the frame's unscaled length.
    virtual void Update(float /*unscaledDeltaTime*/) {}
};

}  // namespace orin::audio
