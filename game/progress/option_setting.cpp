/*
 * Serves the player's options from the preference store and hands some of them to the sound system
 * and Accessibility. Volumes, chat speed, self-voicing and line skipping are cached after the
 * first read; language and the reading options are read from the store each time. The option
 * accessors run Sync first, which drops the caches when the storage generation changes. Until the
 * conversion marker is set, the floats and the language may still come from the old settings file.
 * Setters change the store without committing it; here only Init calls CommitPrefs.
 */
#include "game/progress/option_setting.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "engine/core/world.h"
#include "game/core/define.h"
#include "game/core/setting.h"
#include "game/media/sound_manager.h"
#include "game/progress/progress_storage.h"

namespace vela {

OptionSetting& OptionSetting::Get() { return orin::World::Get().services().Get<OptionSetting>(); }

void OptionSetting::Sync() {
    ProgressStorage& storage = ProgressStorage::Get();
    if (storage.generation() == m_storageGeneration) return;
    m_storageGeneration = storage.generation();
    _ConvertOptionSettingData = storage.prefs().GetBool(ConvertOptionSettingDataKey, false);
    // Negative values mark the caches as unread. Without this reset the getters would return the
    // previous storage's options, and Init would write them into the new one.
    _backgroundMusicVolume = -1.0f;
    _effectSoundVolume = -1.0f;
    _chatAppearingSpeed = -1.0f;
    _selfVoicing = -1;
    _skipUnreadLines = -1;
}

bool OptionSetting::converted() {
    Sync();
    return _ConvertOptionSettingData;
}

float OptionSetting::DefaultSpeed() {
    const Setting& setting = orin::World::Get().services().Get<Setting>();
    // An entry in Setting wins; the constant in Define serves only when there is none.
    if (setting.Contains("DEFAULT_GAME_SPEED")) return setting.ToFloat("DEFAULT_GAME_SPEED");
    return Define::DEFAULT_GAME_SPEED();
}

float OptionSetting::ReadFloat(std::string_view key, float fallback) {
    ProgressStorage& storage = ProgressStorage::Get();
    // The source is chosen for the file as a whole: while it counts, a key it lacks gives the
    // fallback and the preference store is not asked. With no old file, as on a new install, the
    // preference store is read even before the marker is set.
    if (!_ConvertOptionSettingData && storage.saves().FileExists(SETTING_FILE)) {
        return storage.saves().GetFloat(SETTING_FILE, key, fallback);
    }
    return storage.prefs().GetFloat(key, fallback);
}

void OptionSetting::Init() {
    Sync();
    // The inner call reads and the outer one stores, so these lines must run before the marker is
    // set, or the old file would no longer be consulted. They matter on later starts too, because
    // the volume setters are what passes the stored volumes to SoundManager.
    BackgroundMusicVolume(BackgroundMusicVolume());
    EffectSoundVolume(EffectSoundVolume());
    ChatAppearingSpeed(ChatAppearingSpeed());
    ProgressStorage& storage = ProgressStorage::Get();
    if (!_ConvertOptionSettingData) {
        _ConvertOptionSettingData = true;
        storage.prefs().SetBool(ConvertOptionSettingDataKey, true);
    }
    // The copy is kept once it is made, whatever happens before the next save.
    storage.CommitPrefs();
    ApplyReadingOptions();
}

// Has to run before Init on a store not yet converted. Once Init has set the marker,
// LanguageSetting no longer looks in the old file, and a language held only there would read as
// NONE.
void OptionSetting::InitLanguage() { LanguageSetting(LanguageSetting()); }

Languages OptionSetting::LanguageSetting() {
    Sync();
    ProgressStorage& storage = ProgressStorage::Get();
    const int fallback = static_cast<int>(Languages::NONE);
    // Once a language is in the preference store it is the one: InitLanguage
    // moves the old file's value there, and the language picked from the
    // device on a first start must not be hidden by the old file's -1 before
    // the conversion is marked.
    if (!_ConvertOptionSettingData && !storage.prefs().HasKey(LanguageKey) &&
        storage.saves().FileExists(SETTING_FILE)) {
        return static_cast<Languages>(storage.saves().GetInt(SETTING_FILE, LanguageKey, fallback));
    }
    return static_cast<Languages>(storage.prefs().GetInt(LanguageKey, fallback));
}

void OptionSetting::LanguageSetting(Languages language) {
    Sync();
    ProgressStorage::Get().prefs().SetInt(LanguageKey, static_cast<int>(language));
}

float OptionSetting::BackgroundMusicVolume() {
    Sync();
    // A negative cache means unread, so the store is asked once and the result kept. A missing key
    // gives 0.5.
    if (_backgroundMusicVolume < 0.0f) _backgroundMusicVolume = ReadFloat(BackgroundVolumeKey, DEFAULT_VOLUME);
    return _backgroundMusicVolume;
}

void OptionSetting::BackgroundMusicVolume(float volume) {
    Sync();
    SoundManager::Music_Volume(volume);
    _backgroundMusicVolume = volume;
    ProgressStorage::Get().prefs().SetFloat(BackgroundVolumeKey, volume);
}

float OptionSetting::EffectSoundVolume() {
    Sync();
    if (_effectSoundVolume < 0.0f) _effectSoundVolume = ReadFloat(EffectSoundVolumeKey, DEFAULT_VOLUME);
    return _effectSoundVolume;
}

void OptionSetting::EffectSoundVolume(float volume) {
    Sync();
    SoundManager::EFM_Volume(volume);
    _effectSoundVolume = volume;
    ProgressStorage::Get().prefs().SetFloat(EffectSoundVolumeKey, volume);
}

float OptionSetting::ChatAppearingSpeed() {
    Sync();
    // Not "below 0" alone: 0 or a value that is not a number would divide
    // every delay by nothing.
    if (!(_chatAppearingSpeed > 0.0f) || !std::isfinite(_chatAppearingSpeed)) {
        // The default passed here covers only a missing key. A stored value can itself be 0,
        // negative or not finite, so it is tested again below.
        const float stored = ReadFloat(TextAppearingSpeedKey, DefaultSpeed());
        // With a stored 0 and a default speed of 1, for example, 1 is cached and later calls skip
        // this block.
        _chatAppearingSpeed = stored > 0.0f && std::isfinite(stored) ? stored : DefaultSpeed();
    }
    return _chatAppearingSpeed;
}

void OptionSetting::ChatAppearingSpeed(float speed) {
    Sync();
    // The range check is in the getter, not here. After a call with 0 the cache fails the getter's
    // test, the stored 0 is read and rejected, and DefaultSpeed is returned.
    _chatAppearingSpeed = speed;
    ProgressStorage::Get().prefs().SetFloat(TextAppearingSpeedKey, speed);
}

TextSize OptionSetting::TextSizeSetting() {
    Sync();
    const int normal = static_cast<int>(TextSize::Normal);
    return Accessibility::TextSizeFromInt(ProgressStorage::Get().prefs().GetInt(TextSizeKey, normal));
}

void OptionSetting::TextSizeSetting(TextSize size) {
    Sync();
    ProgressStorage::Get().prefs().SetInt(TextSizeKey, static_cast<int>(size));
    // Storing alone would not change the running game, which receives the new size through this
    // call.
    Accessibility::Get().SetTextSize(size);
}

bool OptionSetting::HighContrast() {
    Sync();
    return ProgressStorage::Get().prefs().GetBool(HighContrastKey, false);
}

void OptionSetting::HighContrast(bool on) {
    Sync();
    ProgressStorage::Get().prefs().SetBool(HighContrastKey, on);
    Accessibility::Get().SetHighContrast(on);
}

bool OptionSetting::ReducedMotion() {
    Sync();
    return ProgressStorage::Get().prefs().GetBool(ReducedMotionKey, false);
}

void OptionSetting::ReducedMotion(bool on) {
    Sync();
    ProgressStorage::Get().prefs().SetBool(ReducedMotionKey, on);
    Accessibility::Get().SetReducedMotion(on);
}

// Calls Accessibility directly instead of this class's setters, so applying the options writes
// nothing back to the store.
void OptionSetting::ApplyReadingOptions() {
    Accessibility& options = Accessibility::Get();
    options.SetTextSize(TextSizeSetting());
    options.SetHighContrast(HighContrast());
    options.SetReducedMotion(ReducedMotion());
}

bool OptionSetting::SkipUnreadLines() {
    Sync();
    // The cache has three states: -1 unread, 0 off, 1 on. A missing key is cached as 0, so the
    // default also costs only one lookup.
    if (_skipUnreadLines < 0) _skipUnreadLines = ProgressStorage::Get().prefs().GetBool(SkipUnreadLinesKey, false) ? 1 : 0;
    return _skipUnreadLines == 1;
}

void OptionSetting::SkipUnreadLines(bool skip) {
    Sync();
    _skipUnreadLines = skip ? 1 : 0;
    ProgressStorage::Get().prefs().SetBool(SkipUnreadLinesKey, skip);
}

}  // namespace vela

namespace vela {

bool OptionSetting::SelfVoicing() {
    Sync();
    if (_selfVoicing < 0) _selfVoicing = ProgressStorage::Get().prefs().GetBool(SelfVoicingKey, false) ? 1 : 0;
    return _selfVoicing == 1;
}

void OptionSetting::SelfVoicing(bool on) {
    Sync();
    // The cache is set along with the store, so the getter answers with the new value without
    // another read.
    _selfVoicing = on ? 1 : 0;
    ProgressStorage::Get().prefs().SetBool(SelfVoicingKey, on);
}

namespace {

// The keys of the options a player sets on the settings sheet.
constexpr std::string_view kPlayerOptionKeys[] = {
    OptionSetting::LanguageKey,        OptionSetting::BackgroundVolumeKey, OptionSetting::EffectSoundVolumeKey,
    OptionSetting::TextAppearingSpeedKey, OptionSetting::SelfVoicingKey,   OptionSetting::TextSizeKey,
    OptionSetting::HighContrastKey,    OptionSetting::ReducedMotionKey,    OptionSetting::SkipUnreadLinesKey,
};

}  // namespace

// Picks from the store the entries whose keys are in kPlayerOptionKeys; an option to be carried
// over must be listed there. The conversion marker is not, so it never travels with the options.
// No Sync is needed because no cached member is read.
OptionSetting::StoredOptions OptionSetting::Stored() {
    StoredOptions options;
    for (auto& [key, value] : ProgressStorage::Get().prefs().Values()) {
        if (std::find(std::begin(kPlayerOptionKeys), std::end(kPlayerOptionKeys), key) != std::end(kPlayerOptionKeys)) {
            options.emplace_back(key, std::move(value));
        }
    }
    return options;
}

// Writes the pairs as given, without filtering the keys. It bypasses the option setters, so
// neither SoundManager nor Accessibility is called. Language and the reading options have no cache
// and need no reset at the end.
void OptionSetting::Store(const StoredOptions& options) {
    Sync();
    orin::storage::SecurePrefs& prefs = ProgressStorage::Get().prefs();
    for (const auto& [key, value] : options) {
        std::visit(
            [&prefs, &key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The type held by the variant picks the setter, so a value goes back under the
                // type it came with.
                if constexpr (std::is_same_v<T, std::int32_t>) {
                    prefs.SetInt(key, v);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    prefs.SetLong(key, v);
                } else if constexpr (std::is_same_v<T, float>) {
                    prefs.SetFloat(key, v);
                } else if constexpr (std::is_same_v<T, bool>) {
                    prefs.SetBool(key, v);
                } else {
                    // Whatever is left is treated as a string. An alternative added to PrefValue
                    // that SetString cannot take would fail to compile here.
                    prefs.SetString(key, v);
                }
            },
            value);
    }
    // What was read from the store before is read again.
    _backgroundMusicVolume = -1.0f;
    _effectSoundVolume = -1.0f;
    _chatAppearingSpeed = -1.0f;
    _selfVoicing = -1;
    _skipUnreadLines = -1;
}

}  // namespace vela
