/*
 * Forwards playback and volume calls to the sound library, which is looked up on each call;
 * without a library they do nothing. What must last between calls sits in a per-world service: the
 * volume sources, the launcher and the last click's frame. Init ties them together: the launcher's
 * completion runs ApplyStoredVolumes, which reads the sources and sets the category volumes, and
 * then the caller's callback.
 */
#include "game/media/sound_manager.h"

#include <cstdint>

#include "engine/audio/sound_library.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "game/core/define.h"
#include "game/media/audio_controller_launcher.h"

namespace vela {

namespace {

using orin::audio::SoundLibrary;

// What SoundManager keeps per world.
struct SoundManagerState {
    StoredVolumes volumes;
    orin::Ref<AudioControllerLauncher> launcher;
    // The frame of the last click sound (0: none yet).
    std::uint64_t clickFrame = 0;
};

// Null when there is no current world, which Click and ApplyStoredVolumes check for.
SoundManagerState* State() {
    orin::World* world = orin::World::Current();
    return world ? &world->services().Get<SoundManagerState>() : nullptr;
}

}  // namespace

void SoundManager::Init(std::function<void()> callback) {
    orin::World& world = orin::World::Get();
    SoundManagerState& state = world.services().Get<SoundManagerState>();
    AudioControllerLauncher* launcher = state.launcher.Get();
    // A launcher the Ref still yields is reused, so a repeated Init adds no second object.
    if (!launcher) {
        launcher = world.CreateObject("AudioControllerLauncher")->AddComponent<AudioControllerLauncher>();
        state.launcher = launcher;
    }
    launcher->Init([callback = std::move(callback)] {
        ApplyStoredVolumes();
        if (callback) callback();
    });
}

void SoundManager::Click() {
    // A press is heard once: the button's own click and the click of the
    // screen that answers it come in the same frame.
    if (SoundManagerState* state = State()) {
        const std::uint64_t frame = orin::World::Current()->time().frameCount;
        // Frame 0 is also the "none yet" value, so clicks in it are not merged. In frame 7 the
        // first click stores 7 and plays; a second one finds 7 and returns.
        if (frame != 0 && state->clickFrame == frame) return;
        state->clickFrame = frame;
    }
    EFM_Play(Define::UI_CLICK_EFM);
}

void SoundManager::EFM_Play(std::string_view name) {
    SoundLibrary* library = SoundLibrary::Find();
    if (library && library->HasAudioId(name)) library->PlayEffect(name);
}

void SoundManager::Music_Play(std::string_view name) {
    SoundLibrary* library = SoundLibrary::Find();
    if (!library) return;
    // Only the same id in the music category is stopped here; a different track goes straight on
    // to PlayMusic.
    if (const auto playing = library->CurrentMusic();
        playing && playing->category == MUSIC_CATEGORY && playing->id == name) {
        library->StopMusic(Define::SOUND_STOP_FADE_TIME);
    }
    if (!library->HasAudioId(name)) return;
    orin::audio::MusicOptions options;
    options.volume = 1.0f;
    options.fadeInSeconds = 0.0f;
    library->PlayMusic(name, options);
}

void SoundManager::Music_Stop(float seconds) {
    if (SoundLibrary* library = SoundLibrary::Find()) library->StopMusic(seconds);
}

void SoundManager::Music_Volume(float v) {
    if (SoundLibrary* library = SoundLibrary::Find()) library->SetCategoryVolume(MUSIC_CATEGORY, v);
}

void SoundManager::EFM_Volume(float v) {
    if (SoundLibrary* library = SoundLibrary::Find()) library->SetCategoryVolume(SOUND_CATEGORY, v);
}

void SoundManager::SetStoredVolumes(StoredVolumes volumes) {
    orin::World::Get().services().Get<SoundManagerState>().volumes = std::move(volumes);
}

void SoundManager::ApplyStoredVolumes() {
    SoundManagerState* state = State();
    if (!state) return;
    // Calling an empty std::function throws, so a volume without a source is skipped and the other
    // is still set.
    if (state->volumes.backgroundMusicVolume) Music_Volume(state->volumes.backgroundMusicVolume());
    if (state->volumes.effectSoundVolume) EFM_Volume(state->volumes.effectSoundVolume());
}

}  // namespace vela
