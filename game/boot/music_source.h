#pragma once
// An object that plays one music track of the sound library: the title
// music. Play() asks for the track; while the audio controller is still
// loading (the title is shown before it is) the request waits and the track
// starts once the library knows it. Deactivating the object drops a waiting
// request and stops the track if it is still the one playing.

#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class MusicSource : public orin::Component {
public:
    // The audio id of the track.
    std::string audioId;

    void Play();
    bool IsWaiting() const { return m_waiting; }
    // The track is the one the sound library plays now.
    bool IsPlaying() const;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "MusicSource"; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool TryStart();

    bool m_waiting = false;
};

}  // namespace vela
