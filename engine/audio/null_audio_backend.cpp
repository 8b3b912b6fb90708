/*
 * Models playback without sound, using an event list, a clip table and a set of channels. A load
 * request waits in a queue until PollLoads has counted it down, then the file is read and its
 * length worked out from its headers. Play puts a loaded clip on a channel, and Update adds frame
 * time to that channel until the clip's length is reached. Requests that take effect add an event,
 * while a clip that runs out adds none. There is no locking, so calls must not overlap between
 * threads.
 */
#include "engine/audio/null_audio_backend.h"

#include <cstring>
#include <fstream>

namespace orin::audio {

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// The caller makes sure four bytes are readable. Bytes 44 AC 00 00 (hex) give 44100.
std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t Le64(const unsigned char* p) {
    return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// The play length of a PCM WAV: data bytes over bytes per second.
std::optional<double> WavLength(const std::vector<unsigned char>& b) {
    // The length test comes first so that the two tag comparisons stay inside the buffer.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    // Zero means no format chunk has been read yet. A data chunk that comes first therefore gives
    // no length, and the division below never sees a zero rate.
    std::uint32_t byteRate = 0;
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const std::uint32_t size = Le32(b.data() + pos + 4);
        const unsigned char* id = b.data() + pos;
        // The byte rate sits 8 bytes into the chunk body, after the format tag (2), channel count
        // (2) and sample rate (4).
        if (std::memcmp(id, "fmt ", 4) == 0 && pos + 8 + 16 <= b.size()) {
            byteRate = Le32(b.data() + pos + 8 + 8);
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (byteRate == 0) return std::nullopt;
            const std::size_t available = b.size() - (pos + 8);
            // A size field larger than the rest of the file is cut to the bytes present, so a
            // truncated file is measured by what it holds. With 88200 bytes at 88200 bytes per
            // second the result is 1.0.
            const std::size_t bytes = size < available ? size : available;
            return static_cast<double>(bytes) / static_cast<double>(byteRate);
        }
        // RIFF chunks are padded to an even length: a body of 5 bytes advances 8 + 5 + 1 = 14.
        pos += 8 + static_cast<std::size_t>(size) + (size & 1u);
    }
    return std::nullopt;
}

// The length of an Ogg Vorbis stream: the last page's granule position (the
// sample count) over the sample rate of the identification header.
std::optional<double> OggLength(const std::vector<unsigned char>& b) {
    if (b.size() < 28 || std::memcmp(b.data(), "OggS", 4) != 0) return std::nullopt;
    // Byte 26 counts the entries of the segment table that follows the 27-byte page header. With
    // one entry the first packet starts at 28.
    const std::size_t segments = b[26];
    const std::size_t packet = 27 + segments;
    // Sixteen bytes reach the end of the sample rate: type (1), "vorbis" (6), version (4),
    // channels (1), rate (4).
    if (packet + 16 > b.size() || b[packet] != 1 || std::memcmp(b.data() + packet + 1, "vorbis", 6) != 0) {
        return std::nullopt;
    }
    const std::uint32_t rate = Le32(b.data() + packet + 12);
    if (rate == 0) return std::nullopt;
    // Searching backwards meets the last page first. Starting 14 bytes from the end keeps the
    // granule, bytes 6 to 13 of the page, inside the buffer; the checks above guarantee at least
    // 44 bytes, so the subtraction cannot wrap.
    for (std::size_t pos = b.size() - 14; pos > 0; --pos) {
        if (std::memcmp(b.data() + pos, "OggS", 4) == 0) {
            const std::uint64_t granule = Le64(b.data() + pos + 6);
            return static_cast<double>(granule) / static_cast<double>(rate);
        }
    }
    return std::nullopt;
}

}  // namespace

NullAudioBackend::NullAudioBackend(int channels)
    : m_channelCount(channels < 1 ? 1 : channels), m_channels(static_cast<std::size_t>(m_channelCount)) {}

void NullAudioBackend::Load(ClipKey key, const std::filesystem::path& file) {
    // The latency is copied into the entry, so a later SetLoadLatency leaves queued loads as they
    // are.
    m_pending.push_back({key, file, m_latency});
    m_events.push_back({EventKind::Load, -1, file.string(), 0.0f, false});
}

std::vector<ClipLoadResult> NullAudioBackend::PollLoads() {
    std::vector<ClipLoadResult> done;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // The count drops before the test: latency 1 completes at the next poll, latency 3 at the
        // third.
        if (--it->pollsLeft > 0) {
            ++it;
            continue;
        }
        ClipLoadResult r{it->key, false, {}};
        std::ifstream in(it->file, std::ios::binary);
        if (!in) {
            r.error = "cannot be opened";
        } else {
            // One read of the whole file: its length is in the first and the last page.
            in.seekg(0, std::ios::end);
            const std::streamoff size = in.tellg();
            in.seekg(0, std::ios::beg);
            // An empty or unmeasurable file leaves an empty vector, which both length functions
            // reject by size.
            std::vector<unsigned char> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
            if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
                bytes.clear();
            }
            std::optional<double> length = WavLength(bytes);
            if (!length) length = OggLength(bytes);
            if (!length) {
                r.error = "not a WAV or Ogg Vorbis file";
            } else {
                r.ok = true;
                m_clips[it->key] = Clip{it->file.string(), length};
            }
        }
        done.push_back(std::move(r));
        it = m_pending.erase(it);
    }
    return done;
}

bool NullAudioBackend::LoadSamples(ClipKey key, std::span<const std::int16_t> mono, int sampleRate) {
    if (sampleRate <= 0) return false;
    const std::string name = "<samples>";
    m_clips[key] = Clip{name, static_cast<double>(mono.size()) / static_cast<double>(sampleRate)};
    m_events.push_back({EventKind::Load, -1, name, 0.0f, false});
    return true;
}

void NullAudioBackend::Unload(ClipKey key) {
    auto it = m_clips.find(key);
    // A load still in the queue is not cancelled here; it completes at its own poll.
    if (it == m_clips.end()) return;
    // Channels stop before the clip is erased because Stop looks up the file name in m_clips, and
    // the record then shows Stop ahead of Unload.
    for (int c = 0; c < m_channelCount; ++c) {
        if (m_channels[static_cast<std::size_t>(c)].playing && m_channels[static_cast<std::size_t>(c)].clip == key) {
            Stop(c);
        }
    }
    m_events.push_back({EventKind::Unload, -1, it->second.file, 0.0f, false});
    m_clips.erase(it);
}

NullAudioBackend::Channel* NullAudioBackend::At(int channel) {
    if (channel < 0 || channel >= m_channelCount) return nullptr;
    return &m_channels[static_cast<std::size_t>(channel)];
}

const NullAudioBackend::Channel* NullAudioBackend::At(int channel) const {
    if (channel < 0 || channel >= m_channelCount) return nullptr;
    return &m_channels[static_cast<std::size_t>(channel)];
}

bool NullAudioBackend::Play(int channel, ClipKey key, bool loop, float volume) {
    Channel* ch = At(channel);
    auto clip = m_clips.find(key);
    if (!ch || clip == m_clips.end()) return false;
    *ch = Channel{true, key, loop, volume, 0.0};
    // Whatever was on the channel has been replaced, elapsed time included, without a Stop event.
    m_events.push_back({EventKind::Play, channel, clip->second.file, volume, loop});
    return true;
}

void NullAudioBackend::SetVolume(int channel, float volume) {
    Channel* ch = At(channel);
    if (!ch) return;
    ch->volume = volume;
    // An idle channel keeps the new volume but records nothing.
    if (ch->playing) m_events.push_back({EventKind::Volume, channel, m_clips[ch->clip].file, volume, ch->loop});
}

void NullAudioBackend::Stop(int channel) {
    Channel* ch = At(channel);
    if (!ch || !ch->playing) return;
    ch->playing = false;
    m_events.push_back({EventKind::Stop, channel, m_clips[ch->clip].file, ch->volume, ch->loop});
}

bool NullAudioBackend::IsPlaying(int channel) const {
    const Channel* ch = At(channel);
    return ch && ch->playing;
}

void NullAudioBackend::Update(float unscaledDeltaTime) {
    for (Channel& ch : m_channels) {
        if (!ch.playing) continue;
        ch.elapsed += static_cast<double>(unscaledDeltaTime);
        // A looping clip gathers time but never ends by itself.
        if (ch.loop) continue;
        auto clip = m_clips.find(ch.clip);
        // A clip runs out silently: the device reports no stop of its own.
        if (clip != m_clips.end() && clip->second.length && ch.elapsed >= *clip->second.length) ch.playing = false;
    }
}

void NullAudioBackend::FinishChannel(int channel) {
    if (Channel* ch = At(channel)) ch->playing = false;
}

std::string NullAudioBackend::PlayingFile(int channel) const {
    const Channel* ch = At(channel);
    if (!ch || !ch->playing) return {};
    auto clip = m_clips.find(ch->clip);
    return clip == m_clips.end() ? std::string() : clip->second.file;
}

float NullAudioBackend::ChannelVolume(int channel) const {
    const Channel* ch = At(channel);
    return ch ? ch->volume : 0.0f;
}

std::optional<double> NullAudioBackend::ClipLength(ClipKey key) const {
    auto it = m_clips.find(key);
    if (it == m_clips.end()) return std::nullopt;
    return it->second.length;
}

}  // namespace orin::audio
