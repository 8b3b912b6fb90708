/*
 * Holds the few Define values that need run-time state. Two sit in a per-world service, one of
 * them masked in memory, while the rest are worked out on each call, so a change of table or build
 * settings shows at the next read.
 */
#include "game/core/define.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/content/table.h"
#include "game/core/game_setting.h"
#include "game/util/obscured_value.h"

namespace vela {
namespace {

// The values of Define that live in the world rather than in the program.
struct DefineState {
    float defaultGameSpeed = Define::DEFAULT_GAME_SPEED_INITIAL;
    util::ObscuredInt rewardedAdRewardAmount{40};
};

DefineState& State() { return orin::World::Get().services().Get<DefineState>(); }

}  // namespace

int Define::ACHIEVEMENT_INI() {
    const auto& achievements = Table::Get().Achievement;
    if (achievements.Empty()) return ACHIEVEMENT_INI_EMPTY_TABLE;
    int smallest = achievements[0].num;
    // The rows need no order: ids 2005, 2001, 2003 give 2001.
    for (const Achievement& a : achievements) smallest = std::min(smallest, a.num);
    return smallest;
}

int Define::RewardedAdRewardAmount() { return State().rewardedAdRewardAmount.Get(); }

int Define::GetCostByType(int type) {
    switch (type) {
        case 0: return 0;
        case 1: return 5;
        case 2: return 10;
        case 3: return 20;
        case 4: return 20;
        default: return 0;
    }
}

// Returns a reference into the world's state, so assigning through it changes the speed for later
// readers.
float& Define::DEFAULT_GAME_SPEED() { return State().defaultGameSpeed; }

float Define::MAX_GAME_SPEED() { return GameSetting::Instance().SKIP_MODE ? 50.0f : 10.0f; }

}  // namespace vela
