#include "game/media/animation_utility.h"

#include "engine/anim/animation_clip_loader.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"

namespace vela {

namespace {

using orin::anim::AnimationClip;
using orin::anim::AnimationClipLoader;

struct AnimationUtilityState {
    std::shared_ptr<orin::anim::AnimatorOverrideController> controller;
};

AnimationUtilityState& State() { return orin::World::Get().services().Get<AnimationUtilityState>(); }

// The world's clip loader, on the resource root unless one was installed.
AnimationClipLoader& Loader() {
    if (AnimationClipLoader* loader = AnimationClipLoader::Find()) return *loader;
    orin::World& world = orin::World::Get();
    return AnimationClipLoader::Install(world, orin::Resources::Of(world).root());
}

// Where a load's answer waits for the routine; shared so that a routine
// ended early leaves the loader nothing dangling to write to.
struct PendingClip {
    bool done = false;
    std::shared_ptr<const AnimationClip> clip;
};

}  // namespace

std::shared_ptr<orin::anim::AnimatorOverrideController> AnimationUtility::AnimatorOverrideController() {
    orin::World* world = orin::World::Current();
    if (!world) return nullptr;
    auto* state = world->services().Find<AnimationUtilityState>();
    return state ? state->controller : nullptr;
}

std::shared_ptr<orin::anim::AnimatorOverrideController> AnimationUtility::GetAnimatorOverrideController(
    orin::anim::Animator& animator) {
    AnimationUtilityState& state = State();
    if (!state.controller) {
        const auto& own = animator.runtimeAnimatorController();
        if (!own) {
            orin::ReportError("AnimationUtility: the animator on '" +
                              (animator.gameObject() ? animator.gameObject()->GetPath() : std::string("?")) +
                              "' has no controller to share");
            return nullptr;
        }
        state.controller = std::make_shared<orin::anim::AnimatorOverrideController>(own);
    }
    // Every animator plays the one shared controller, so a clip loaded for
    // any of them is there for all.
    if (animator.runtimeAnimatorController() != state.controller) animator.SetController(state.controller);
    return state.controller;
}

orin::RoutineHandle AnimationUtility::LoadClip(orin::Component& sender, std::string clipName,
                                               std::function<void()> onLoad) {
    return sender.StartCoroutine(LoadClip2(std::move(clipName), std::move(onLoad)));
}

orin::Routine AnimationUtility::LoadClip2(std::string clipName, std::function<void()> onLoad) {
    auto pending = std::make_shared<PendingClip>();
    Loader().Load(std::string(AnimationClipPath) + clipName, [pending](std::shared_ptr<const AnimationClip> clip) {
        pending->clip = std::move(clip);
        pending->done = true;
    });
    // A named awaitable: no temporary of this statement lives across the
    // suspension (GCC 12 destroys such temporaries' captures twice).
    orin::WaitUntil loaded([pending] { return pending->done; });
    co_await loaded;
    PutClip(clipName, pending->clip);
    if (onLoad) onLoad();
}

void AnimationUtility::PutClip(const std::string& clipName, std::shared_ptr<const AnimationClip> clip) {
    const std::string slot = clipName + std::string(EMPTY_SLOT_SUFFIX);
    AnimationUtilityState& state = State();
    if (!state.controller) {
        orin::ReportError("AnimationUtility: clip '" + clipName +
                          "' arrived before any animator took the shared controller");
        return;
    }
    if (!state.controller->SetClip(slot, std::move(clip))) {
        orin::ReportError("AnimationUtility: the shared animation controller has no clip slot '" + slot + "'");
    }
}

void AnimationUtility::UnloadClips() {
    if (auto controller = AnimatorOverrideController()) controller->ClearOverrides();
    if (AnimationClipLoader* loader = AnimationClipLoader::Find()) loader->UnloadUnused();
}

}  // namespace vela
