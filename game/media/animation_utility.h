#pragma once
// Animation clips on demand for animated story cells and popovers. Every
// animator that needs clips shares one override controller, made from the
// first one's controller; a clip loaded from "Animation_Clips/" goes into the
// shared controller's slot named after it with "_Empty" appended. Static,
// with its state in the current world; loads finish in a later frame's update
// pass, and requests for one clip share its one read.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/anim/animator_override_controller.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace vela {

class AnimationUtility {
public:
    static constexpr std::string_view AnimationClipPath = "Animation_Clips/";
    static constexpr std::string_view EMPTY_SLOT_SUFFIX = "_Empty";

    AnimationUtility() = delete;

    // The shared controller, or nullptr before an animator asked for one.
    static std::shared_ptr<orin::anim::AnimatorOverrideController> AnimatorOverrideController();

    // Gives `animator` the shared controller, making it from the animator's
    // own controller the first time; nullptr (reported) when there is none
    // yet and the animator has no controller to make it from.
    static std::shared_ptr<orin::anim::AnimatorOverrideController> GetAnimatorOverrideController(
        orin::anim::Animator& animator);

    // Loads the clip, puts it into its slot (an asset that is not a clip
    // empties the slot) and calls `onLoad`. LoadClip runs it on `sender`, so
    // nothing happens once the sender is gone; LoadClip2 is the routine
    // itself, for the caller to start or await.
    static orin::RoutineHandle LoadClip(orin::Component& sender, std::string clipName, std::function<void()> onLoad);
    static orin::Routine LoadClip2(std::string clipName, std::function<void()> onLoad);

    // Empties every slot of the shared controller and frees the clips
    // nothing plays any more.
    static void UnloadClips();

private:
    static void PutClip(const std::string& clipName, std::shared_ptr<const orin::anim::AnimationClip> clip);
};

}  // namespace vela
