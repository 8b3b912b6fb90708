/*
 * Finds the sound library, or installs one when there is none, and asks it to read the controller
 * asynchronously. The completion clears the loading flag and passes control to the stored
 * callback.
 */
#include "game/media/audio_controller_launcher.h"

#include "engine/audio/sdl_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"

namespace vela {

void AudioControllerLauncher::Init(std::function<void()> callback) {
    m_callback = std::move(callback);
    m_loading = true;
    orin::audio::SoundLibrary* library = orin::audio::SoundLibrary::Find();
    if (!library) {
        library = &orin::audio::SoundLibrary::Install(world(), orin::audio::OpenAudioBackend(),
                                                      orin::Resources::Of(world()).root());
    }
    // A failed read was reported by the library; the boot goes on without sound.
    library->LoadControllerAsync(std::string(AUDIO_CONTROLLER_RES_PATH),
                                 [self = orin::Ref<AudioControllerLauncher>(this)](bool) {
                                     if (AudioControllerLauncher* launcher = self.Get()) launcher->OnLoaded();
                                 });
}

void AudioControllerLauncher::OnLoaded() {
    m_loading = false;
    // Moved out and cleared before the call, so a callback that calls Init again keeps the new
    // callback it stores, and a repeated completion finds nothing left to run.
    std::function<void()> callback = std::move(m_callback);
    m_callback = nullptr;
    if (callback) callback();
}

}  // namespace vela
