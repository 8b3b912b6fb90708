#pragma once
// A chat row with an animation (the play history's animation rows): shows
// the animation's first frame as a still and can play the clip in place,
// whose events come back here (PlayEffectSound; its end changes nothing).

#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/ref.h"
#include "game/story/i_animation_component.h"
#include "game/story/image_cell.h"

namespace vela {

class AnimationCell : public ImageCell, public IAnimationComponent {
public:
    static constexpr std::string_view ImagePath = "Images/Animations/{0}/{0}_000";

    // Template settings.
    orin::Ref<orin::anim::Animator> animator;
    // The controller asset the animator starts from ("Animation_Clips/AnimatorController").
    std::string animatorController;

    // Loads the clip named by the node's line and sets the animator's trigger
    // of that name once it is there; nothing while the cell shows no node.
    void PlayAnimation(const std::string& key) override;
    void PlayEffectSound(const std::string& name) override;
    void OnAnimationEnd() override;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "AnimationCell"; }

protected:
    void Awake() override;
    void Methods(orin::MethodMap& m) override;
    std::string_view PathFormat(const ChatData* node) const override;
};

}  // namespace vela
