/*
 * Shows an animation row through the ImageCell base and plays its clip on request. Awake gives the
 * animator its controller, frame target and event receiver; PlayAnimation later puts the shared
 * override controller in place, loads the clip and fires a trigger that bears the clip's name.
 */
#include "game/story/animation_cell.h"

#include "engine/anim/animator.h"
#include "engine/resources/field_map.h"
#include "engine/ui/image.h"
#include "game/localisation/string_table.h"
#include "game/media/animation_utility.h"
#include "game/media/sound_manager.h"
#include "game/story/chat_cell_animator.h"

namespace vela {

void AnimationCell::Awake() {
    ImageCell::Awake();
    if (orin::anim::Animator* a = animator.Get()) SetUpChatCellAnimator(*a, animatorController, Picture(), gameObject());
}

void AnimationCell::PlayAnimation(const std::string& /*key*/) {
    orin::anim::Animator* a = animator.Get();
    if (id == 0 || !a) return;
    // An animator that already runs the shared controller is left alone, so playing again does not
    // set it up twice.
    if (a->runtimeAnimatorController() != AnimationUtility::AnimatorOverrideController()) {
        AnimationUtility::GetAnimatorOverrideController(*a);
    }
    const std::string clip(StringTable::Get().ChatLang(id).content);
    // The row may be gone when the load ends, so the callback keeps a Ref and checks it instead of
    // the raw pointer.
    orin::Ref<orin::anim::Animator> target = a;
    AnimationUtility::LoadClip(*this, clip, [target, clip] {
        if (orin::anim::Animator* loaded = target.Get()) loaded->SetTrigger(clip);
    });
}

void AnimationCell::PlayEffectSound(const std::string& name) { SoundManager::EFM_Play(name); }

void AnimationCell::OnAnimationEnd() {}

std::string_view AnimationCell::PathFormat(const ChatData* /*node*/) const { return ImagePath; }

void AnimationCell::Methods(orin::MethodMap& m) {
    m("PlayEffectSound", &AnimationCell::PlayEffectSound);
    m("OnAnimationEnd", &AnimationCell::OnAnimationEnd);
}

void AnimationCell::Fields(orin::FieldMap& f) {
    ImageCell::Fields(f);
    f("animator", animator);
    f("animatorController", animatorController);
}

}  // namespace vela
