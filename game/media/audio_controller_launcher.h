#pragma once
// Loads the sound library's controller (categories and audio ids) at boot.
// SoundManager::Init creates it on an object of its own and starts it; it
// calls its callback once, in the frame the controller was read, whether or
// not the read succeeded (a failure is reported and the game runs silent).
// A world without a sound library gets one on the audio device first.

#include <functional>
#include <string_view>

#include "engine/core/component.h"

namespace vela {

class AudioControllerLauncher final : public orin::Component {
public:
    // Under the resource root; ".json" is added.
    static constexpr std::string_view AUDIO_CONTROLLER_RES_PATH = "Audio/AudioController";

    std::string_view TypeName() const override { return "AudioControllerLauncher"; }

    // A second call before the first finished replaces its callback.
    void Init(std::function<void()> callback);
    bool IsLoading() const { return m_loading; }

private:
    void OnLoaded();

    std::function<void()> m_callback;
    bool m_loading = false;
};

}  // namespace vela
