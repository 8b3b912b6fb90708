/*
 * Plays one track, retrying until the sound library has it. Play makes the first attempt; if that
 * fails, m_waiting makes Update try again until TryStart succeeds or OnDisable gives up.
 */
#include "game/boot/music_source.h"

#include "engine/audio/sound_library.h"
#include "engine/resources/field_map.h"
#include "game/core/define.h"
#include "game/media/sound_manager.h"

namespace vela {

void MusicSource::Fields(orin::FieldMap& f) { f("audioId", audioId); }

void MusicSource::Play() { m_waiting = !TryStart(); }

bool MusicSource::TryStart() {
    orin::audio::SoundLibrary* library = orin::audio::SoundLibrary::Find();
    if (!library || !library->HasAudioId(audioId)) return false;
    SoundManager::Music_Play(audioId);
    return true;
}

bool MusicSource::IsPlaying() const {
    const orin::audio::SoundLibrary* library = orin::audio::SoundLibrary::Find();
    if (!library) return false;
    const auto current = library->CurrentMusic();
    return current && current->id == audioId;
}

void MusicSource::Update() {
    if (m_waiting && TryStart()) m_waiting = false;
}

void MusicSource::OnDisable() {
    m_waiting = false;
    // The check by id keeps a different track, started since by something else, from being stopped
    // here.
    if (IsPlaying()) SoundManager::Music_Stop(Define::SOUND_STOP_FADE_TIME);
}

}  // namespace vela
