#pragma once
// The core system: the one object that holds the game-wide settings and
// services every screen reads (content settings, the player's options and
// play flags, the language list, the string table, the display
// configuration). Core is its static holder: the core system is made on the
// first touch of Core in a world (or by Init) and lives as long as the world.

#include "game/boot/app_configuration.h"
#include "game/localisation/language_manager.h"

namespace vela {

class Setting;
class OptionSetting;
class OpitonSettingWithPlaying;
class StringTable;
class RewardADCoolTime;

// Every member is made once, in declaration order, when the core system is
// constructed, and never replaced.
class CoreSystem {
public:
    CoreSystem();
    CoreSystem(const CoreSystem&) = delete;
    CoreSystem& operator=(const CoreSystem&) = delete;

    void LazyInitialization() {}

    // The members keep the names of their types, so the types are named in
    // full here.
    vela::Setting& Setting;
    vela::OptionSetting& OptionSetting;
    vela::OpitonSettingWithPlaying& OpitonSettingWithPlaying;
    vela::LanguageManager& LanguageManager;
    vela::StringTable& StringTable;
    // Reads its stored values once the preference store is open.
    vela::RewardADCoolTime& RewardADCoolTime;
    AppConfiguration _configuration;

private:
    void DoInit();
};

class Core {
public:
    Core() = delete;

    // Makes sure the current world's core system exists.
    static void Init();
    // The current world's core system, made on first use.
    static CoreSystem& System();
    static void LazyInitialization() {}
};

}  // namespace vela
