#include "game/boot/core.h"

#include <memory>

#include "engine/core/world.h"
#include "game/core/setting.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/progress/opiton_setting_with_playing.h"
#include "game/progress/option_setting.h"
#include "game/store/reward_ad_cool_time.h"

namespace vela {

namespace {

// The current world's core system, once made.
struct CoreSlot {
    std::unique_ptr<CoreSystem> system;
};

}  // namespace

CoreSystem::CoreSystem()
    : Setting(orin::World::Get().services().Get<vela::Setting>()),
      OptionSetting(vela::OptionSetting::Get()),
      OpitonSettingWithPlaying(vela::OpitonSettingWithPlaying::Get()),
      LanguageManager(orin::World::Get().services().Get<vela::LanguageManager>()),
      StringTable(vela::StringTable::Get()),
      RewardADCoolTime(vela::RewardADCoolTime::Get()) {
    // Every text is looked up in the player's language as it is at the moment
    // of the lookup, so a language change needs no reload of the tables.
    StringTable.SetLanguageSource([] { return DataManager::LanguageSetting(); });
    DoInit();
}

void CoreSystem::DoInit() {
    _configuration.Init();
    RewardADCoolTime.Init();
}

void Core::Init() { (void)System(); }

CoreSystem& Core::System() {
    CoreSlot& slot = orin::World::Get().services().Get<CoreSlot>();
    if (!slot.system) slot.system = std::make_unique<CoreSystem>();
    return *slot.system;
}

}  // namespace vela
