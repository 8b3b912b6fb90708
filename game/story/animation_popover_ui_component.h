#pragma once
// The animation overlay: plays a node's animation clip over the chat log and
// moves the walk on when the clip ends. It accepts one end per activation,
// and only while it is shown for that node: a missing placeholder picture or
// a clip that cannot be played ends it at once, and a late end event of a
// clip (its own or an earlier node's) is then ignored, so the walk neither
// hangs nor advances twice.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "game/story/i_animation_component.h"
#include "game/story/popover_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class AnimationPopoverUIComponent : public PopoverUIComponent, public IAnimationComponent {
public:
    static constexpr std::string_view AnimationTextureLocation = "Images/Animations/{0}/{0}_000";
    // Shown until the clip's first frame replaces it; it sizes the picture.
    static constexpr std::string_view PLACEHOLDER_SPRITE = "bg__factory_00";

    // Template settings.
    orin::Ref<orin::anim::Animator> animator;
    orin::Ref<orin::ui::Image> contentImage;
    // The controller asset the animator starts from ("Animation_Clips/AnimatorController").
    std::string animatorController;
    // The node of the current activation; 0 before the first.
    int index = 0;

    // Also gives the animator the shared override controller.
    void Initialize(ChatUIComponent* sender) override;
    using PopoverUIComponent::Activate;
    void Activate(int nodeId, bool snapToBottomOnInactive) override;
    void Inactivate() override;

    // Not used on this overlay.
    void PlayAnimation(const std::string& key) override;
    void PlayEffectSound(const std::string& name) override;
    // Moves the walk on (the story player's ContinueToNextId with no node),
    // once per activation while shown.
    void OnAnimationEnd() override;

    // An activation is waiting for its end.
    bool endPending() const { return m_endPending; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "AnimationPopoverUIComponent"; }

protected:
    void Methods(orin::MethodMap& m) override;

private:
    void OnClipLoaded(std::uint32_t activation, const std::string& clip);

    std::uint32_t m_activation = 0;
    bool m_endPending = false;
};

}  // namespace vela
