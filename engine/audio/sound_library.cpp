/*
 * Turns audio ids into voices, one per backend channel, with the lowest channels kept for music
 * and the others for effects. SetController fills the category and item tables; a play call then
 * picks a channel, and Begin picks the file and requests its clip. A voice whose clip is still
 * loading waits until FinishLoads starts it. Advance runs in the world's Update phase and drives
 * loads, endings and fades, and voices end through Release. While a completion gate is holding, it
 * decides in which frame loads arrive and, if it carries them, endings too.
 */
#include "engine/audio/sound_library.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/assert.h"
#include "engine/core/completion_gate.h"
#include "engine/core/report.h"

namespace orin::audio {

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

SoundLibrary::SoundLibrary(World& world, std::unique_ptr<IAudioBackend> backend, std::filesystem::path resourceRoot)
    : m_world(world), m_backend(std::move(backend)), m_root(std::move(resourceRoot)) {
    ORIN_ASSERT(m_backend != nullptr, "SoundLibrary::SoundLibrary(): no backend");
    // FreeEffectChannel relies on this: without an effect channel it would have nothing to return
    // or release.
    ORIN_ASSERT(m_backend->ChannelCount() > kMusicChannels,
                "SoundLibrary::SoundLibrary(): the backend needs a channel for effects besides the music channels");
    // A voice's index is its backend channel number.
    m_voices.resize(static_cast<std::size_t>(m_backend->ChannelCount()));
    m_hook = m_world.AddPhaseHook(FramePhase::Update, [this] { Advance(m_world.time().unscaledDeltaTime); });
}

SoundLibrary::~SoundLibrary() {
    // The hook captures this object, so it is removed before anything is torn down. StopAll
    // follows while the backend still exists.
    m_world.RemovePhaseHook(m_hook);
    StopAll();
}

SoundLibrary& SoundLibrary::Install(World& world, std::unique_ptr<IAudioBackend> backend,
                                    std::filesystem::path resourceRoot) {
    // The old library (and its device) must go before a new one opens.
    world.services().Remove<SoundLibrary>();
    return world.services().Emplace<SoundLibrary>(world, std::move(backend), std::move(resourceRoot));
}

SoundLibrary* SoundLibrary::Find() {
    World* world = World::Current();
    return world ? world->services().Find<SoundLibrary>() : nullptr;
}

// ---- controller --------------------------------------------------------------

void SoundLibrary::SetController(const AudioController& controller) {
    // Voices refer to items by index and to clips by key, so they are released before those tables
    // are emptied.
    StopAll();
    // A clip still being loaded may arrive after this. Its key is never given out again, so
    // FinishLoads does not find it and unloads it then.
    for (const auto& [key, clip] : m_clips) m_backend->Unload(key);
    m_clips.clear();
    m_clipByFile.clear();
    m_categories.clear();
    m_items.clear();
    m_itemIndex.clear();
    m_categoryIndex.clear();

    for (const AudioCategory& c : controller.categories()) {
        // The first category of a name is kept and later ones are skipped without a report.
        if (m_categoryIndex.count(c.name)) continue;
        m_categoryIndex.emplace(c.name, m_categories.size());
        m_categories.push_back({c.name, Clamp01(c.volume)});
    }
    for (const AudioItem& item : controller.items()) {
        auto cat = m_categoryIndex.find(item.category);
        // Refusing items without files keeps the modulo in Begin from dividing by zero.
        if (cat == m_categoryIndex.end() || item.files.empty() || m_itemIndex.count(item.id)) {
            ReportError("audio: audio id '" + item.id + "' left out: unknown category, no files or a second entry");
            continue;
        }
        m_itemIndex.emplace(item.id, m_items.size());
        m_items.push_back({item, cat->second, 0});
    }
    m_hasController = true;
}

void SoundLibrary::LoadControllerAsync(std::string resourcePath, std::function<void(bool ok)> done) {
    // There is one slot: a second call before the first has run replaces it, and the first
    // callback is then not called. The frame number is stored for the test in
    // RunControllerRequest.
    m_controllerRequest = ControllerRequest{std::move(resourcePath), std::move(done), m_world.time().frameCount};
}

void SoundLibrary::RunControllerRequest() {
    // The request waits for a later frame: one made in frame 10 runs in frame 11 at the earliest,
    // so the callback never runs inside the call that asked for it.
    if (!m_controllerRequest || m_controllerRequest->frame >= m_world.time().frameCount) return;
    // The slot is emptied before the callback runs, so the callback may make a new request without
    // it being wiped.
    ControllerRequest request = std::move(*m_controllerRequest);
    m_controllerRequest.reset();

    std::filesystem::path file = m_root / request.resourcePath;
    // A path without an extension gets one: "audio/main" becomes "audio/main.json".
    if (!file.has_extension()) file += ".json";
    AudioControllerResult result = AudioController::LoadFile(file);
    for (const std::string& e : result.errors) ReportError("audio: " + e);
    // Errors that are not fatal are reported and the controller is still installed. A fatal one
    // leaves the present controller in use.
    if (!result.fatal) SetController(result.controller);
    if (request.done) request.done(!result.fatal);
}

// ---- lookups -----------------------------------------------------------------

const SoundLibrary::Item* SoundLibrary::FindItem(std::string_view id) const {
    // The pointer stays valid until SetController rebuilds the item list.
    auto it = m_itemIndex.find(id);
    return it == m_itemIndex.end() ? nullptr : &m_items[it->second];
}

bool SoundLibrary::HasAudioId(std::string_view id) const { return FindItem(id) != nullptr; }

bool SoundLibrary::HasCategory(std::string_view category) const { return m_categoryIndex.count(category) != 0; }

std::optional<std::string> SoundLibrary::CategoryOf(std::string_view id) const {
    const Item* item = FindItem(id);
    if (!item) return std::nullopt;
    return m_categories[item->category].name;
}

bool SoundLibrary::SetCategoryVolume(std::string_view category, float volume) {
    auto it = m_categoryIndex.find(category);
    if (it == m_categoryIndex.end()) return false;
    m_categories[it->second].volume = Clamp01(volume);
    for (int c = 0; c < static_cast<int>(m_voices.size()); ++c) {
        const Voice& v = At(c);
        // Voices playing samples have no item or category, so their item index must not be read
        // here.
        if (v.active && !v.samples && m_items[v.item].category == it->second) PushVolume(c);
    }
    return true;
}

std::optional<float> SoundLibrary::CategoryVolume(std::string_view category) const {
    auto it = m_categoryIndex.find(category);
    if (it == m_categoryIndex.end()) return std::nullopt;
    return m_categories[it->second].volume;
}

// ---- playing -----------------------------------------------------------------

ClipKey SoundLibrary::UseClip(const std::string& file) {
    // Ids that name the same file share one clip. A failed clip stays in the table too, so its
    // file is not tried again until a controller is set.
    if (auto it = m_clipByFile.find(file); it != m_clipByFile.end()) return it->second;
    const ClipKey key = ++m_nextClip;
    m_clipByFile.emplace(file, key);
    m_clips.emplace(key, Clip{file, ClipStatus::Loading});
    m_backend->Load(key, m_root / file);
    return key;
}

bool SoundLibrary::Preload(std::string_view id) {
    const Item* item = FindItem(id);
    if (!item) return false;
    // Only requests the files; true means the id is known, not that its clips are ready.
    for (const std::string& file : item->def.files) UseClip(file);
    return true;
}

float SoundLibrary::VolumeOf(const Voice& v) const {
    if (v.samples) return Clamp01(v.playVolume * v.gain);
    const Item& item = m_items[v.item];
    // The factors multiply: category 0.5, item 0.8, play volume 1 and fade gain 0.5 give 0.2.
    return Clamp01(m_categories[item.category].volume * item.def.volume * v.playVolume * v.gain);
}

void SoundLibrary::PushVolume(int channel) {
    Voice& v = At(channel);
    if (!v.started) return;  // a waiting clip takes the volume in force when it starts
    const float volume = VolumeOf(v);
    // The comparison is with the volume last sent, not last computed, so the tiny steps of a slow
    // fade add up until they are worth a call.
    if (std::fabs(volume - v.sentVolume) < 1e-5f) return;
    v.sentVolume = volume;
    m_backend->SetVolume(channel, volume);
}

// The channel must be free already, because the voice is overwritten here without stopping the
// backend.
bool SoundLibrary::Begin(int channel, std::size_t itemIndex, float volume, bool loop, float fadeInSeconds) {
    Item& item = m_items[itemIndex];
    const std::string& file = item.def.files[item.nextFile % item.def.files.size()];
    // Files take turns: three files play as 0, 1, 2, 0. The turn passes even when the clip has
    // failed, so the next play tries another file.
    item.nextFile = (item.nextFile + 1) % item.def.files.size();
    const ClipKey key = UseClip(file);
    if (m_clips[key].status == ClipStatus::Failed) return false;

    Voice& v = At(channel);
    v = Voice{};
    v.active = true;
    v.item = itemIndex;
    v.clip = key;
    v.loop = loop;
    v.playVolume = Clamp01(volume);
    // A rising number gives the order of starts, by which the channel searches find the oldest
    // voice.
    v.serial = ++m_serial;
    if (fadeInSeconds > 0.0f) {
        // A fade-in starts silent. Its time does not run while the clip is loading, since Advance
        // passes over voices that have not started.
        v.gain = 0.0f;
        v.fadeFrom = 0.0f;
        v.fadeTo = 1.0f;
        v.fadeSeconds = fadeInSeconds;
        v.fading = true;
    }
    if (m_clips[key].status == ClipStatus::Ready) Start(channel);
    return true;
}

void SoundLibrary::Start(int channel) {
    Voice& v = At(channel);
    const float volume = VolumeOf(v);
    if (!m_backend->Play(channel, v.clip, v.loop, volume)) {
        ReportOnce("audio.play:" + m_clips[v.clip].file,
                   "audio: '" + m_clips[v.clip].file + "' could not be played on the " +
                       std::string(m_backend->Name()) + " backend");
        // The voice is not marked as started yet, so Release clears it without a Stop call to the
        // backend.
        Release(channel);
        return;
    }
    v.started = true;
    // Tells Advance to leave out one fade step for a sound that has only just begun.
    v.fresh = true;
    v.sentVolume = volume;
}

void SoundLibrary::Release(int channel) {
    Voice& v = At(channel);
    if (v.started) m_backend->Stop(channel);
    // A samples clip belongs to this voice alone and goes with it; file clips stay loaded for the
    // next play. This comes before the reset below, which clears the key.
    if (v.samples) {
        m_backend->Unload(v.clip);
        m_clips.erase(v.clip);
        m_samplesChannel = -1;
    }
    v = Voice{};
    if (m_currentMusic == channel) m_currentMusic = -1;
}

void SoundLibrary::FadeOut(int channel, float seconds) {
    Voice& v = At(channel);
    if (!v.active) return;
    // A voice that is still waiting makes no sound to fade, so it is dropped at once, as with a
    // fade time of zero.
    if (!v.started || seconds <= 0.0f) {
        Release(channel);
        return;
    }
    v.fading = true;
    v.stopAfterFade = true;
    // Fading from the present gain avoids a jump: a fade-in cut short at 0.4 goes down from 0.4,
    // not from 1.
    v.fadeFrom = v.gain;
    v.fadeTo = 0.0f;
    v.fadeSeconds = seconds;
    v.fadeElapsed = 0.0;
}

int SoundLibrary::FreeEffectChannel() {
    // A free effect channel, else the one that started longest ago, stopped.
    int oldest = -1;
    for (int c = kMusicChannels; c < static_cast<int>(m_voices.size()); ++c) {
        if (!At(c).active) return c;
        // The lower serial started earlier.
        if (oldest < 0 || At(c).serial < At(oldest).serial) oldest = c;
    }
    Release(oldest);
    return oldest;
}

bool SoundLibrary::PlayEffect(std::string_view id, float volume) {
    auto it = m_itemIndex.find(id);
    // The id is checked before a channel is taken, so an unknown id cannot stop a sound that is
    // playing.
    if (it == m_itemIndex.end()) return false;
    const int channel = FreeEffectChannel();
    return Begin(channel, it->second, volume, m_items[it->second].def.loop, 0.0f);
}

int SoundLibrary::StopEffect(std::string_view id) {
    auto it = m_itemIndex.find(id);
    if (it == m_itemIndex.end()) return 0;
    int stopped = 0;
    for (int c = kMusicChannels; c < static_cast<int>(m_voices.size()); ++c) {
        // Voices still waiting for their clip count as well. The samples voice is passed over
        // because it belongs to no item.
        if (At(c).active && !At(c).samples && At(c).item == it->second) {
            Release(c);
            ++stopped;
        }
    }
    return stopped;
}

bool SoundLibrary::PlaySamples(std::span<const std::int16_t> mono, int sampleRate, float volume) {
    // Only one samples voice exists at a time. Its key comes from the same counter as file clips,
    // so the two cannot clash.
    StopSamples();
    const int channel = FreeEffectChannel();
    const ClipKey key = ++m_nextClip;
    if (!m_backend->LoadSamples(key, mono, sampleRate)) {
        ReportOnce("audio.samples", "audio: samples made in memory could not be played on the " +
                                        std::string(m_backend->Name()) + " backend");
        return false;
    }
    // Samples need no load, so the clip is ready at once and FinishLoads has no part in it.
    m_clips.emplace(key, Clip{"<samples>", ClipStatus::Ready});
    Voice& v = At(channel);
    v = Voice{};
    v.active = true;
    v.samples = true;
    v.clip = key;
    v.playVolume = Clamp01(volume);
    v.serial = ++m_serial;
    m_samplesChannel = channel;
    Start(channel);
    // Start clears the voice when the backend refuses it, so this flag tells whether the sound
    // began.
    return At(channel).started;
}

void SoundLibrary::StopSamples() {
    if (m_samplesChannel >= 0) Release(m_samplesChannel);
}

bool SoundLibrary::PlayMusic(std::string_view id, const MusicOptions& options) {
    auto it = m_itemIndex.find(id);
    if (it == m_itemIndex.end()) return false;
    if (m_currentMusic >= 0) {
        const int previous = m_currentMusic;
        // The old track stops being the current music as soon as its fade begins, though it holds
        // its channel until the fade ends.
        m_currentMusic = -1;
        FadeOut(previous, options.fadeOutPreviousSeconds);
    }
    // A free music channel, else the one whose fade-out began first.
    int channel = -1;
    for (int c = 0; c < kMusicChannels; ++c) {
        if (!At(c).active) {
            channel = c;
            break;
        }
        // The serial counts starts, but each new track fades the one before it, so the earliest
        // start also began fading first. With two music channels, a third track cuts off the first
        // while the second fades.
        if (channel < 0 || At(c).serial < At(channel).serial) channel = c;
    }
    if (At(channel).active) Release(channel);
    if (!Begin(channel, it->second, options.volume, m_items[it->second].def.loop, options.fadeInSeconds)) return false;
    m_currentMusic = channel;
    return true;
}

void SoundLibrary::StopMusic(float fadeSeconds) {
    if (m_currentMusic < 0) return;
    const int channel = m_currentMusic;
    // CurrentMusic reports nothing from here on, even while the fade is still heard.
    m_currentMusic = -1;
    FadeOut(channel, fadeSeconds);
}

std::optional<MusicInfo> SoundLibrary::CurrentMusic() const {
    if (m_currentMusic < 0) return std::nullopt;
    const Item& item = m_items[m_voices[static_cast<std::size_t>(m_currentMusic)].item];
    return MusicInfo{item.def.id, m_categories[item.category].name};
}

void SoundLibrary::StopAll() {
    for (int c = 0; c < static_cast<int>(m_voices.size()); ++c) {
        if (At(c).active) Release(c);
    }
    m_currentMusic = -1;
}

int SoundLibrary::BusyEffectChannels() const {
    int busy = 0;
    // A voice waiting for its clip is active and counts as busy.
    for (std::size_t c = kMusicChannels; c < m_voices.size(); ++c) busy += m_voices[c].active ? 1 : 0;
    return busy;
}

// ---- the frame -------------------------------------------------------------------

std::vector<ClipLoadResult> SoundLibrary::GatedLoads() {
    std::vector<ClipLoadResult> arrived = m_backend->PollLoads();
    CompletionGate* gate = m_world.completionGate();
    if (!gate) return arrived;
    if (!gate->Holding()) {
        // Outside a replay the results go straight through, and the gate is told once for each.
        for (std::size_t i = 0; i < arrived.size(); ++i) gate->Passed(kLoadChannel);
        return arrived;
    }
    // A replay: decoded clips wait for the frame the record has them in, and
    // the frame waits for a clip the loader has not finished yet.
    for (ClipLoadResult& r : arrived) m_heldLoads.push_back(std::move(r));
    std::vector<ClipLoadResult> due;
    // Each due entry takes the oldest held result, so matching goes by order of arrival and not by
    // clip key.
    for (const std::string& channel : gate->TakeDue(kLoadChannel)) {
        // The late wait is in seconds, and each due entry gets a full one. The loop below blocks
        // the frame, polling about once a millisecond.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(gate->LateWait());
        while (m_heldLoads.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (ClipLoadResult& r : m_backend->PollLoads()) m_heldLoads.push_back(std::move(r));
        }
        if (m_heldLoads.empty()) {
            gate->Missed(channel);
            continue;
        }
        due.push_back(std::move(m_heldLoads.front()));
        m_heldLoads.pop_front();
    }
    return due;
}

void SoundLibrary::FinishLoads() {
    for (ClipLoadResult& r : GatedLoads()) {
        auto clip = m_clips.find(r.key);
        if (clip == m_clips.end()) {
            // Loaded for a controller that has been replaced since.
            m_backend->Unload(r.key);
            continue;
        }
        clip->second.status = r.ok ? ClipStatus::Ready : ClipStatus::Failed;
        if (!r.ok) ReportError("audio: cannot load '" + clip->second.file + "': " + r.error);
        // Several voices may wait for the same clip, since ids can share a file. On success each
        // one starts; on failure each gives its channel back.
        for (int c = 0; c < static_cast<int>(m_voices.size()); ++c) {
            Voice& v = At(c);
            if (!v.active || v.started || v.clip != r.key) continue;
            if (r.ok) {
                Start(c);
            } else {
                Release(c);
            }
        }
    }
}

void SoundLibrary::EndFinishedVoices() {
    CompletionGate* gate = m_world.completionGate();
    // A gate that holds but does not carry endings falls through to the device's own state below.
    if (gate && gate->Holding() && gate->Carries(kEndChannel)) {
        // A replay: the sounds end in the frames the record has them end in.
        for (const std::string& channel : gate->TakeDue(kEndChannel)) {
            int c = -1;
            // The channel number follows the prefix: the prefix and "3" mean channel 3. The text
            // after it must be a number as a whole and in range, so "3x" is refused.
            const std::string_view number = std::string_view(channel).substr(kEndChannel.size());
            const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), c);
            const bool known = ec == std::errc{} && end == number.data() + number.size() && c >= 0 &&
                               c < static_cast<int>(m_voices.size());
            if (known && At(c).active && At(c).started) {
                Release(c);
            } else {
                gate->Missed(channel);  // nothing plays there: the replay went elsewhere
            }
        }
        return;
    }
    for (int c = 0; c < static_cast<int>(m_voices.size()); ++c) {
        const Voice& v = At(c);
        // A waiting voice is not playing on the backend either, so without the started test it
        // would be taken for finished.
        if (!v.active || !v.started || m_backend->IsPlaying(c)) continue;
        // The name is built as the replay branch above reads it: prefix, then channel number.
        if (gate && !gate->Holding()) gate->Passed(std::string(kEndChannel) + std::to_string(c));
        Release(c);
    }
}

void SoundLibrary::Advance(float unscaledDeltaTime) {
    // The device's clock first, so a clip started below begins at zero.
    m_backend->Update(unscaledDeltaTime);
    // A new controller is set before loads are handled, so clips of the old one are discarded and
    // not started.
    RunControllerRequest();
    FinishLoads();
    EndFinishedVoices();
    for (int c = 0; c < static_cast<int>(m_voices.size()); ++c) {
        Voice& v = At(c);
        if (!v.active || !v.started) continue;
        // This frame's time passed before the sound began, so counting it would push the fade
        // ahead. The first step comes in the next frame.
        if (v.fresh) {
            v.fresh = false;
            continue;
        }
        if (!v.fading) continue;
        v.fadeElapsed += static_cast<double>(unscaledDeltaTime);
        // Within a microsecond of the end counts as the end: frames of 1/60 s
        // in float do not add up to whole seconds exactly.
        if (v.fadeElapsed + 1e-6 >= static_cast<double>(v.fadeSeconds)) {
            // Setting the target itself leaves no rounding remainder in the gain.
            v.gain = v.fadeTo;
            v.fading = false;
            if (v.stopAfterFade) {
                Release(c);
                continue;
            }
        } else {
            // The gain moves in a straight line: from 1 to 0 over 2 seconds, it is 1 - 0.25 = 0.75
            // after 0.5 seconds.
            v.gain = v.fadeFrom + (v.fadeTo - v.fadeFrom) * static_cast<float>(v.fadeElapsed / static_cast<double>(v.fadeSeconds));
        }
        PushVolume(c);
    }
}

}  // namespace orin::audio
