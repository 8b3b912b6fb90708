#pragma once
// The story state the chat tab plays over: the progress store itself. Every
// read and write goes straight to DataManager, so the story rules change the
// player's saved progress exactly as the command handlers always did.
// Stateless; one shared instance.

#include "game/story/story_rules.h"

namespace vela {

class StoryProgress final : public IStoryState {
public:
    static StoryProgress& Get();

    bool HasEvent(int id) const override;
    bool HasAchievement(int id) const override;
    bool HasHistory(int id) const override;
    bool HasRoute(int id) const override;
    bool CharacterActive(int index) const override;
    int Stat(int index) const override;

    void SetEvent(int id) override;
    void UnsetEvent(int id) override;
    void SetStat(int index, int value) override;
    void AdjustStat(int index, int delta) override;
    void SetRoute(int id) override;
    void UnlockAchievement(int id) override;
    void DiscoverHistory(int id) override;
    void DisableHistory(int id) override;
    void UnlockCharacter(int index) override;
    void LockCharacter(int index) override;
    void UnlockAchievementHint(int id) override;
    void UnlockHistoryHint(int id) override;
    void AddCharacterInfo(int id) override;
};

}  // namespace vela
