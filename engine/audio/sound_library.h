#pragma once
// The sound library: categories with volumes, named audio ids from an
// audio-controller asset, sound effects on several channels and one music
// track with fade-in and fade-out. One per world, in its services (Install);
// it owns its backend and advances loads and fades in the world's update
// pass with unscaled time, so fades keep their length while the game is
// paused or slowed and are exact under World::Step.
//
// Clips load on first use (or Preload) and play once loaded, at the volumes
// in force when they start. The backend's first channels carry the music,
// the rest the effects; when every effect channel is busy the oldest effect
// gives way.
//
// The device tells on its own time when a sound has played to its end, and
// that decides what counts as playing (the current music, busy channels,
// speech). Under a completion gate it is a completion: a record notes the
// frame each sound ended in, and a replay ends each sound in its recorded
// frame, whatever its own device says, so a replay on a real device and one
// on the null backend agree with the recorded play.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_controller.h"
#include "engine/core/world.h"

namespace orin::audio {

struct MusicOptions {
    float volume = 1.0f;
    float fadeInSeconds = 0.0f;
    // How the music playing before fades out; 0 stops it at once.
    float fadeOutPreviousSeconds = 0.0f;
};

struct MusicInfo {
    std::string id;
    std::string category;
};

class SoundLibrary {
public:
    static constexpr int kMusicChannels = 2;  // the track and the one fading out
    // The completion channel of decoded clips.
    static constexpr std::string_view kLoadChannel = "audio";
    // The completion channels of sounds that played to their end: the
    // prefix and then the channel's number ("sound-end:3").
    static constexpr std::string_view kEndChannel = "sound-end:";

    // `resourceRoot` is the folder the controller asset and the sound files
    // are read from.
    SoundLibrary(World& world, std::unique_ptr<IAudioBackend> backend, std::filesystem::path resourceRoot);
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // Makes a library the world's (replacing any other).
    static SoundLibrary& Install(World& world, std::unique_ptr<IAudioBackend> backend,
                                 std::filesystem::path resourceRoot);
    // The current world's library; nullptr until one is installed.
    static SoundLibrary* Find();

    // Replaces the categories and audio ids; stops everything and frees the
    // clips of the previous controller.
    void SetController(const AudioController& controller);
    bool HasController() const { return m_hasController; }
    // Reads `resourcePath` (".json" added when it has no extension) under the
    // resource root in a later frame, reports its errors, sets it when usable
    // and calls `done` with whether it was. A new request replaces a waiting
    // one, whose `done` is not called.
    void LoadControllerAsync(std::string resourcePath, std::function<void(bool ok)> done);

    bool HasAudioId(std::string_view id) const;
    bool HasCategory(std::string_view category) const;
    // The category of a known id.
    std::optional<std::string> CategoryOf(std::string_view id) const;

    // False (and nothing changes) when the category does not exist. Applies
    // at once to everything of that category, playing or still loading.
    bool SetCategoryVolume(std::string_view category, float volume);
    std::optional<float> CategoryVolume(std::string_view category) const;

    // Plays a known id as a sound effect; false for an unknown id or a file
    // that failed to load.
    bool PlayEffect(std::string_view id, float volume = 1.0f);
    // Stops every effect of `id` that plays or waits for its clip; answers
    // how many there were.
    int StopEffect(std::string_view id);
    // Plays a known id as the music track from its start; the track before it
    // stops as `options` say. False (and nothing changes) for an unknown id.
    bool PlayMusic(std::string_view id, const MusicOptions& options = {});
    // Fades the track out over `fadeSeconds` (0: at once). From then on no
    // music is current.
    void StopMusic(float fadeSeconds);
    // The current track (playing, fading in, or still loading).
    std::optional<MusicInfo> CurrentMusic() const;
    void StopAll();

    // Plays mono 16-bit samples made in memory (speech) on an effect channel
    // at `volume`, outside every category, replacing the samples playing
    // before; they are freed when they end or are stopped. False when the
    // backend cannot take them.
    bool PlaySamples(std::span<const std::int16_t> mono, int sampleRate, float volume = 1.0f);
    void StopSamples();
    // Whether samples handed to PlaySamples still play.
    bool SamplesPlaying() const { return m_samplesChannel >= 0; }

    // Starts loading the files of `id` now.
    bool Preload(std::string_view id);

    // The channels of effects and music that are busy (playing or waiting for
    // their clip).
    int BusyEffectChannels() const;
    IAudioBackend& backend() { return *m_backend; }

    // One step of loads and fades; the frame hook calls it, tests may too.
    void Advance(float unscaledDeltaTime);

private:
    enum class ClipStatus : int { Loading = 0, Ready = 1, Failed = 2 };

    struct Category {
        std::string name;
        float volume = 1.0f;
    };
    struct Item {
        AudioItem def;
        std::size_t category = 0;
        std::size_t nextFile = 0;
    };
    struct Clip {
        std::string file;
        ClipStatus status = ClipStatus::Loading;
    };
    struct Voice {
        bool active = false;   // taken by a play, started or waiting for its clip
        bool started = false;  // the backend plays it
        bool fresh = false;    // started this frame: its fade counts from the next
        bool samples = false;  // plays PlaySamples' clip: no item, no category
        std::size_t item = 0;
        ClipKey clip = 0;
        bool loop = false;
        float playVolume = 1.0f;
        float gain = 1.0f;     // the fade's factor
        float fadeFrom = 1.0f;
        float fadeTo = 1.0f;
        float fadeSeconds = 0.0f;
        double fadeElapsed = 0.0;
        bool fading = false;
        bool stopAfterFade = false;
        float sentVolume = -1.0f;
        std::uint64_t serial = 0;
    };
    struct ControllerRequest {
        std::string resourcePath;
        std::function<void(bool)> done;
        std::uint64_t frame = 0;
    };

    const Item* FindItem(std::string_view id) const;
    // The clip of `file`, loading it on first use.
    ClipKey UseClip(const std::string& file);
    bool Begin(int channel, std::size_t item, float volume, bool loop, float fadeInSeconds);
    void Start(int channel);
    void Release(int channel);
    // A free effect channel, or the oldest playing one stopped for the new sound.
    int FreeEffectChannel();
    void FadeOut(int channel, float seconds);
    float VolumeOf(const Voice& v) const;
    void PushVolume(int channel);
    void FinishLoads();
    // Releases the voices that played to their end in this frame.
    void EndFinishedVoices();
    // The decoded clips to take in this frame (engine/core/completion_gate.h).
    std::vector<ClipLoadResult> GatedLoads();
    void RunControllerRequest();
    Voice& At(int channel) { return m_voices[static_cast<std::size_t>(channel)]; }

    World& m_world;
    std::deque<ClipLoadResult> m_heldLoads;
    std::unique_ptr<IAudioBackend> m_backend;
    std::filesystem::path m_root;
    World::HookId m_hook = 0;

    bool m_hasController = false;
    std::vector<Category> m_categories;
    std::vector<Item> m_items;
    std::map<std::string, std::size_t, std::less<>> m_itemIndex;
    std::map<std::string, std::size_t, std::less<>> m_categoryIndex;

    std::map<std::string, ClipKey, std::less<>> m_clipByFile;
    std::map<ClipKey, Clip> m_clips;
    ClipKey m_nextClip = 0;

    std::vector<Voice> m_voices;
    int m_currentMusic = -1;
    int m_samplesChannel = -1;
    std::uint64_t m_serial = 0;

    std::optional<ControllerRequest> m_controllerRequest;
};

}  // namespace orin::audio
