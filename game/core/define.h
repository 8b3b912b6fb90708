#pragma once
// Constants built into the game: story and identity values, tickets, sound,
// pictures and paths, the string-table codes of UI texts, external addresses
// and a few enumerations. The handful of values that are not fixed
// (ACHIEVEMENT_INI from the achievement table, MAX_GAME_SPEED from the build
// settings, the changeable DEFAULT_GAME_SPEED) are functions that read the
// current world.

#include <string_view>

#include "game/content/chapter_id.h"

namespace vela {

// The cost types of a choice's options.
enum class TICKET_COST : int {
    FREE = 0,
    ONE = 1,
    BASIC = 2,
    PREMIUM = 3,
    DELUXE = 4,
};

enum class eSubCanvas : int {
    LoadingUI = 0,
    GameUI = 1,
};

enum class DeployMarket : int {
    GooglePlay = 0,
    AppleAppStore = 1,
    OneStore = 2,
};

enum class BUILD_TYPE : int {
    release = 0,
    alpha = 1,
    beta = 2,
};

struct Define {
    // Story and identity.
    static constexpr int DefaultChatDataID = 10000100;
    static constexpr int CHAPTER_DIGIT_VAR = vela::CHAPTER_DIGIT_VAR;
    static constexpr int DefaultRouteID = 4000;
    static constexpr int StatMinimum = 0;
    static constexpr int StatMaximum = 100;
    static constexpr int DefaultStat = 0;
    static constexpr float TableVersion = 0.557f;
    static constexpr int HISTORY_INI = 23000;            // history id = list index + this
    static constexpr int IS_SHOW_CREDIT_CHECK_EVENT = 10;
    static constexpr int ENDING_DIRECT_START_ROUTE_CHECKPOINT1 = 37;
    static constexpr int ENDING_DIRECT_START_ROUTE_CHECKPOINT2 = 38;
    static constexpr int ENDING_DIRECT_START_ROUTE_CHECKPOINT3 = 39;
    static constexpr int REQUEST_STEP1 = 3;
    static constexpr int REQUEST_STEP2 = 5;

    // Achievement id = list index + this: the smallest id in the achievement
    // table, 2000 while the table is empty.
    static int ACHIEVEMENT_INI();
    static constexpr int ACHIEVEMENT_INI_EMPTY_TABLE = 2000;

    // Tickets.
    static constexpr int INI_TICKET_VALUE = 20;
    static int RewardedAdRewardAmount();                 // 40, held masked in memory
    static constexpr int TicketShortageAlaramValue = 40;
    static constexpr int TICKET_COST_FREE = 0;
    static constexpr int TICKET_COST_ONE = 1;
    static constexpr int TICKET_COST_BASIC = 5;
    static constexpr int TICKET_COST_PREMIUM = 20;
    static constexpr int TICKET_COST_DELUXE = 50;
    static constexpr int TICKET_SHORTAGE = 5;
    static constexpr int TICKET_400 = 400;
    static constexpr int TICKET_1000 = 1000;
    static constexpr int TICKET_2000 = 2000;
    // Tickets an option of cost type `type` takes: 0->0, 1->5, 2->10,
    // 3->20, 4->20, any other -> 0.
    static int GetCostByType(int type);

    // Sound, pictures and paths.
    static constexpr float DEFAULT_MUSIC_VOLUME = 0.8f;
    static constexpr float DEFAULT_EFM_VOLUME = 0.8f;
    static constexpr std::string_view DEFAULT_BGM = "bgm_04_urban";
    static constexpr std::string_view ENDING_BGM = "bgm_title";
    static constexpr std::string_view UI_CLICK_EFM = "efm_menu_click";
    static constexpr std::string_view SELECT_CLICK_EFM = "efm_select_click";
    static constexpr std::string_view INTRO_CLICK_EFM = "efm_menu_click";
    static constexpr float SOUND_STOP_FADE_TIME = 1.0f;
    static constexpr std::string_view DEFAULT_BG_IMG = "bg_default_00";
    static constexpr std::string_view ACHIVE_LOCK_IMG = "Achievement/ui_ic_locked_00";
    static constexpr std::string_view ARTIFACTS_LOCK_IMG = "Achievement/ui_ic_locked_00";
    static constexpr std::string_view DEFAULT_LOCK_IMG = "Timeline/ui_ti_th_lock_01";
    static constexpr std::string_view ENDING_LOCK_IMG = "Images/end_ui_lock";
    static constexpr std::string_view THUMBNAIL_DEFAULT = "Thumbnail/default";
    static constexpr std::string_view THUMBNAIL_UNKNOWN = "Thumbnail/unknown";
    static constexpr std::string_view CHAT_CELL_VIEW_PREFAB_PATH = "Prefabs/ChatCellPrefabs/";
    static constexpr std::string_view MANAGER_PREFAB_PATH = "Prefabs/Managers/";
    static constexpr float DEFAULT_GAME_SPEED_INITIAL = 0.6f;
    // The default chat speed; changeable, per world, starts at 0.6.
    static float& DEFAULT_GAME_SPEED();
    // 50 when GameSetting SKIP_MODE is on, else 10.
    static float MAX_GAME_SPEED();

    // String-table codes of UI texts.
    static constexpr int TAP_TO_CONTINUE = 0;
    static constexpr int TURN_ON_MUSIC = 1;
    static constexpr int ACHIEVEMENT = 2;
    static constexpr int ALBUM = 3;
    static constexpr int CHARACTER = 4;
    static constexpr int TIME_LINE = 5;
    static constexpr int SET_TITLE = 6;
    static constexpr int FAVOR = 7;
    static constexpr int MAX = 8;
    static constexpr int PRE_HISTORY = 9;
    static constexpr int SETTING = 11;
    static constexpr int BGM_MUSIC = 12;
    static constexpr int EFFECT_SOUND = 13;
    static constexpr int GAME_SPEED = 14;
    static constexpr int LANGUAGE = 15;
    static constexpr int CREDIT = 16;
    static constexpr int ARE_U_SET_TITLE = 17;
    static constexpr int ALBUM_UNLOCK_TXT = 20;
    static constexpr int BTN_TXT_YES = 24;
    static constexpr int BTN_TXT_NO = 25;
    static constexpr int TXT_DATA_LODING = 27;
    static constexpr int SAVE_GAME_DATA = 37;
    static constexpr int LOAD_GAME_DATA = 38;
    static constexpr int GOTO_CHECK_POINT = 63;
    static constexpr int ENDING_CREDIT_UI_MAIN_TXT = 64;
    static constexpr int ACHIEVEMENT_UNLOCK_TXT = 65;
    static constexpr int RESTART_TXT = 69;
    static constexpr int CHECK_POINT_POP_TITLE = 73;
    static constexpr int TAP_TO_DESCRIPTION = 204;
    static constexpr int STORE = 208;

    // External addresses.
    static constexpr std::string_view GOOGLEPLAY_URL = "https://play.google.com/store/apps/details?id=org.vela.story";
    static constexpr std::string_view APPSTORE_URL = "https://apps.apple.com/app/id6400000000";
    static constexpr std::string_view CM_ADRESS = "support@vela-story.example";
    static constexpr std::string_view TWITTER_URL = "https://twitter.com/vela_story";
    static constexpr bool GAME_LINK_NOTICE_LOCAL = false;
};

}  // namespace vela
