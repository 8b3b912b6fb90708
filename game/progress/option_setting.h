#pragma once
// The player's options: background-music volume, sound-effect volume, chat
// appearing speed, language and the reading options (text size, high
// contrast, reduced motion), kept in the tamper-resistant preference
// store. One per world (held for the core system); an earlier layout kept
// them in "Setting.bytes", which Init copies over once. Nothing is read
// before the first call, so it may be made before the storage is opened.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/secure_prefs.h"

#include "game/localisation/languages.h"
#include "game/ui/accessibility.h"

namespace vela {

class OptionSetting {
public:
    static constexpr std::string_view SETTING_FILE = "Setting.bytes";
    static constexpr std::string_view ConvertOptionSettingDataKey = "ConvertOptionSettingDataKey";
    static constexpr std::string_view BackgroundVolumeKey = "BackgroundVolume";
    static constexpr std::string_view EffectSoundVolumeKey = "EffectSoundVolume";
    static constexpr std::string_view TextAppearingSpeedKey = "TextAppearingSpeed";
    static constexpr std::string_view LanguageKey = "Language";
    // Whether the story is read aloud; absent means off.
    static constexpr std::string_view SelfVoicingKey = "SelfVoicing";
    // The reading options came later: a preference file without them reads
    // as normal text, normal contrast and full motion.
    static constexpr std::string_view TextSizeKey = "TextSize";
    static constexpr std::string_view HighContrastKey = "HighContrast";
    static constexpr std::string_view ReducedMotionKey = "ReducedMotion";
    // Fast-forward runs through lines not read before too (off unless set).
    static constexpr std::string_view SkipUnreadLinesKey = "SkipUnreadLines";
    static constexpr float DEFAULT_VOLUME = 0.5f;

    // The current world's options.
    static OptionSetting& Get();

    // Copies the three floats to the preference store once and marks it
    // done; hands the stored reading options to the running game.
    void Init();
    // Stores the language it reads, so one found only in "Setting.bytes" moves over.
    void InitLanguage();

    Languages LanguageSetting();
    void LanguageSetting(Languages language);
    float BackgroundMusicVolume();
    // Applied to the sound system first.
    void BackgroundMusicVolume(float volume);
    float EffectSoundVolume();
    void EffectSoundVolume(float volume);
    // Never 0 or below: the story player divides its delays by it.
    float ChatAppearingSpeed();
    void ChatAppearingSpeed(float speed);
    bool SkipUnreadLines();
    void SkipUnreadLines(bool skip);

    // Each setter stores the option and applies it to the running game
    // (Accessibility) at once.
    TextSize TextSizeSetting();
    void TextSizeSetting(TextSize size);
    bool HighContrast();
    void HighContrast(bool on);
    bool ReducedMotion();
    void ReducedMotion(bool on);
    // Hands the stored reading options to the running game.
    void ApplyReadingOptions();

    bool converted();

    // The self-voicing option, off until the player turns it on.
    bool SelfVoicing();
    void SelfVoicing(bool on);

    // The player's options as the current preference store holds them (only
    // those stored), and the same written into the current store: the test
    // chapter's copy of the preferences hands the options changed in it
    // (the language above all) back to the player's own store. The running
    // game has them applied already; nothing else of the store moves.
    using StoredOptions = std::vector<std::pair<std::string, orin::storage::SecurePrefs::PrefValue>>;
    StoredOptions Stored();
    void Store(const StoredOptions& options);

private:
    // Reads the conversion flag from the storage it was not read from yet,
    // dropping the caches of the storage before.
    void Sync();
    float ReadFloat(std::string_view key, float fallback);
    static float DefaultSpeed();

    std::uint64_t m_storageGeneration = 0;

    bool _ConvertOptionSettingData = false;
    float _backgroundMusicVolume = -1.0f;  // -1: not read yet
    float _effectSoundVolume = -1.0f;
    float _chatAppearingSpeed = -1.0f;
    int _selfVoicing = -1;  // -1: not read yet, else 0 or 1
    int _skipUnreadLines = -1;  // -1: not read yet
};

}  // namespace vela
