/*
 * Passes the story rules' reads and writes straight to DataManager and keeps nothing itself, which
 * is why one static instance is enough. Setting a route and testing or discovering a history entry
 * take two DataManager calls each, and those pairs have to stay together.
 */
#include "game/story/story_progress.h"

#include "game/progress/data_manager.h"

namespace vela {

StoryProgress& StoryProgress::Get() {
    static StoryProgress progress;
    return progress;
}

bool StoryProgress::HasEvent(int id) const { return DataManager::GetEventContains(id); }
bool StoryProgress::HasAchievement(int id) const { return DataManager::GetAchievementState(id); }
bool StoryProgress::HasHistory(int id) const {
    // Discovered and disabled are separate flags: an entry that was discovered and then disabled
    // counts as not held until DiscoverHistory clears the second flag.
    return DataManager::GetHistoryState(id) && !DataManager::GetHistoryDisableState(id);
}
bool StoryProgress::HasRoute(int id) const { return DataManager::GetRouteState(id); }
bool StoryProgress::CharacterActive(int index) const { return DataManager::GetCharacterActivate(index); }
int StoryProgress::Stat(int index) const { return DataManager::GetCharacterStat(index); }

void StoryProgress::SetEvent(int id) { DataManager::SetEventContains(id); }
void StoryProgress::UnsetEvent(int id) { DataManager::UnsetEventContains(id); }
void StoryProgress::SetStat(int index, int value) { DataManager::SetCharacterStat(index, value); }
void StoryProgress::AdjustStat(int index, int delta) { DataManager::AdjustCharacterStat(index, delta); }
void StoryProgress::SetRoute(int id) {
    DataManager::Route(id);
    // HasRoute reads the route state, which this call sets to true for the id.
    DataManager::SetRouteState(id, true);
}
void StoryProgress::UnlockAchievement(int id) { DataManager::SetAchievementState(id, true); }
void StoryProgress::DiscoverHistory(int id) {
    // A checkpoint may have disabled the entry: discovering it again clears that.
    DataManager::SetHistoryDisableState(id, false);
    DataManager::SetHistoryState(id, true);
}
// Leaves the discovered flag as it is; HasHistory turns false through the disable flag alone.
void StoryProgress::DisableHistory(int id) { DataManager::SetHistoryDisableState(id, true); }
void StoryProgress::UnlockCharacter(int index) { DataManager::SetCharacterUnLock(index); }
void StoryProgress::LockCharacter(int index) { DataManager::SetCharacterLock(index); }
void StoryProgress::UnlockAchievementHint(int id) { DataManager::SetAchievementHintState(id, true); }
void StoryProgress::UnlockHistoryHint(int id) { DataManager::SetHistoryHintState(id, true); }
void StoryProgress::AddCharacterInfo(int id) { DataManager::SetCharacterInfoAddList(id); }

}  // namespace vela
