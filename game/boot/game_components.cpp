/*
 * Tells a world's component registry which component classes the game has, so that building a
 * template can find the class behind a type name. The toolkit's own types go in first, then the
 * groups that the game's features register through their own functions, then the remaining classes
 * one by one under their names. The function keeps no state of its own and works only through the
 * registry it is given.
 */
#include "game/boot/game_components.h"

#include "engine/resources/component_registry.h"
#include "engine/ui/ui_components.h"
#include "game/boot/app_main.h"
#include "game/collections/collection_components.h"
#include "game/debug/debug_components.h"
#include "game/story/game_panel_component.h"
#include "game/story/game_tab_component.h"
#include "game/boot/loading_text.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/music_source.h"
#include "game/boot/prefab_manager.h"
#include "game/boot/resource_manager.h"
#include "game/boot/root_ui_component.h"
#include "game/boot/sand_glass.h"
#include "game/boot/template_children.h"
#include "game/services/notification_utility.h"
#include "game/services/game_link_notice.h"
#include "game/services/recommendation_games_link_group.h"
#include "game/settings/reading_options_card.h"
#include "game/settings/setting_ui_component.h"
#include "game/settings/skip_unread_row.h"
#include "game/store/store_components.h"
#include "game/story/chat_cell_components.h"
#include "game/story/game_ui_component.h"
#include "game/outcomes/outcome_components.h"
#include "game/story/story_components.h"
#include "game/timeline/timeline_components.h"
#include "game/ui/transition_component.h"
#include "game/ui/ui_kit_components.h"

namespace vela {

// GameStartup::Configure calls this, and LoadMainScene has to come after it, because the scene's
// templates name these types. A new component class that a template names needs a line here or in
// one of the feature functions.
void RegisterGameComponents(orin::ComponentRegistry& registry) {
    orin::ui::RegisterComponents(registry);
    RegisterUIKitComponents(registry);
    RegisterChatCellComponents(registry);
    RegisterStoryComponents(registry);
    RegisterOutcomeComponents(registry);
    RegisterTimelineComponents(registry);
    RegisterCollectionComponents(registry);
    RegisterStoreComponents(registry);
    RegisterDebugComponents(registry);
    NotificationUtility::Register(registry);
    RecommendationGamesLinkGroup::Register(registry);
    GameLinkNotice::Register(registry);
    // The string is the name by which a template refers to the class. For LoadingText, for
    // example, it is the same text that TypeName() returns, so a rename has to change both,
    // together with the templates that use the name.
    registry.Register<AppMain>("AppMain");
    registry.Register<RootUIComponent>("RootUIComponent");
    registry.Register<LoadingUIComponent>("LoadingUIComponent");
    registry.Register<LoadingText>("LoadingText");
    registry.Register<SandGlass>("SandGlass");
    registry.Register<MusicSource>("MusicSource");
    registry.Register<GameUIComponent>("GameUIComponent");
    registry.Register<GamePanelComponent>("GamePanelComponent");
    registry.Register<GameTabComponent>("GameTabComponent");
    registry.Register<PrefabManager>("PrefabManager");
    registry.Register<ResourceManager>("ResourceManager");
    registry.Register<TransitionComponent>("TransitionComponent");
    registry.Register<TemplateChildren>("TemplateChildren");
    registry.Register<SettingUIComponent>("SettingUIComponent");
    registry.Register<ReadingOptionsCard>("ReadingOptionsCard");
    registry.Register<SkipUnreadRow>("SkipUnreadRow");
}

}  // namespace vela
