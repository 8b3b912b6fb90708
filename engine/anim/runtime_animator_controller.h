#pragma once
// What an Animator plays from: the states and transitions of an animator
// controller and the clip each clip slot holds. Either a controller itself
// or an override controller that replaces some of its slots. Shared between
// animators through std::shared_ptr; used on the main thread.

#include <memory>
#include <string_view>

#include "engine/anim/animation_clip.h"

namespace orin::anim {

class AnimatorController;

class RuntimeAnimatorController {
public:
    virtual ~RuntimeAnimatorController() = default;
    virtual const AnimatorController& Definition() const = 0;
    // The clip in `slot`; nullptr for an empty or unknown slot.
    virtual std::shared_ptr<const AnimationClip> ClipFor(std::string_view slot) const = 0;
};

}  // namespace orin::anim
