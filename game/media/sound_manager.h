#pragma once
// The game's one way to music and sound effects: a static facade over the
// current world's sound library, by audio id. Init loads the library's
// controller at boot; until it is loaded no category exists, so sounds and
// volumes do nothing. Once it is loaded the player's stored volumes are set
// (from the source given to SetStoredVolumes) before Init's callback runs,
// so a volume asked for while the controller was loading is not lost.

#include <functional>
#include <string_view>

namespace vela {

// Where the player's stored volumes (0..1) are read from: the options store.
struct StoredVolumes {
    std::function<float()> backgroundMusicVolume;
    std::function<float()> effectSoundVolume;
};

class SoundManager {
public:
    static constexpr std::string_view MUSIC_CATEGORY = "Music_Category";
    static constexpr std::string_view SOUND_CATEGORY = "Sound_Category";

    SoundManager() = delete;

    // Starts an AudioControllerLauncher with `callback`; the callback runs
    // once the controller is loaded (or failed to load: the game goes on
    // silent).
    static void Init(std::function<void()> callback);
    // The click sound of buttons and screens, at most once a frame: a press
    // that the button and the screen behind it both answer clicks once.
    static void Click();
    // Plays a known audio id as a sound effect; an unknown one does nothing.
    static void EFM_Play(std::string_view name);
    // Plays a known id as music from its start at full volume. The same
    // track, when it is playing, fades out over a second and starts again.
    static void Music_Play(std::string_view name);
    static void Music_Stop(float seconds);
    // Category volumes, 0..1; nothing while the category does not exist.
    static void Music_Volume(float v);
    static void EFM_Volume(float v);

    // The source of the stored volumes for the current world.
    static void SetStoredVolumes(StoredVolumes volumes);
    // Sets the stored volumes on the library now (nothing without a source).
    static void ApplyStoredVolumes();
};

}  // namespace vela
