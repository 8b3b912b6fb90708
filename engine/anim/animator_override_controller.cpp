/*
 * Looks a clip up among its own replacements first and in the base controller otherwise, while
 * states and transitions come from the base. SetClip changes only the replacements, so the base
 * keeps its clips and a new one is found at the next lookup.
 */
#include "engine/anim/animator_override_controller.h"

#include "engine/core/assert.h"

namespace orin::anim {

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> base)
    : m_base(std::move(base)) {
    ORIN_ASSERT(m_base != nullptr, "AnimatorOverrideController::AnimatorOverrideController(): no base controller");
}

std::shared_ptr<const AnimationClip> AnimatorOverrideController::ClipFor(std::string_view slot) const {
    auto it = m_overrides.find(slot);
    // A stored nullptr is returned as it is: falling through to the base would bring back the clip
    // of an emptied slot.
    if (it != m_overrides.end()) return it->second;
    return m_base->ClipFor(slot);
}

bool AnimatorOverrideController::SetClip(std::string_view slot, std::shared_ptr<const AnimationClip> clip) {
    if (!Definition().HasSlot(slot)) return false;
    auto it = m_overrides.find(slot);
    if (it == m_overrides.end()) {
        m_overrides.emplace(std::string(slot), std::move(clip));
    } else {
        it->second = std::move(clip);
    }
    return true;
}

std::vector<std::pair<std::string, std::shared_ptr<const AnimationClip>>> AnimatorOverrideController::Clips() const {
    std::vector<std::pair<std::string, std::shared_ptr<const AnimationClip>>> out;
    for (const std::string& slot : Definition().Slots()) out.emplace_back(slot, ClipFor(slot));
    return out;
}

}  // namespace orin::anim
