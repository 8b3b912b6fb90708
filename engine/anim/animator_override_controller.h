#pragma once
// A controller that plays another's states with some of its clip slots
// replaced by name: the game keeps one, shared by every animated cell and
// popover, and puts each clip it loads into the slot named after it. An
// emptied slot plays nothing; a slot never overridden plays the base's clip.

#include <map>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"

namespace orin::anim {

class AnimatorOverrideController final : public RuntimeAnimatorController {
public:
    explicit AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> base);

    const AnimatorController& Definition() const override { return m_base->Definition(); }
    std::shared_ptr<const AnimationClip> ClipFor(std::string_view slot) const override;
    const std::shared_ptr<const RuntimeAnimatorController>& base() const { return m_base; }

    // Puts `clip` (nullptr: nothing) into `slot`; false, and nothing changes,
    // when no state plays that slot.
    bool SetClip(std::string_view slot, std::shared_ptr<const AnimationClip> clip);
    bool IsOverridden(std::string_view slot) const { return m_overrides.count(slot) != 0; }
    // Every slot and the clip it plays now.
    std::vector<std::pair<std::string, std::shared_ptr<const AnimationClip>>> Clips() const;
    // Drops every override, so the clips are no longer held here.
    void ClearOverrides() { m_overrides.clear(); }

private:
    std::shared_ptr<const RuntimeAnimatorController> m_base;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> m_overrides;
};

}  // namespace orin::anim
