/*
 * Plays one clip at a time over the chat log and tells the story player when it is over. Activate
 * shows the overlay and starts a load, OnClipLoaded fires the trigger, and OnAnimationEnd
 * continues the walk. The activation number and the pending flag tie these steps together, since
 * the load and the clip's events arrive later.
 */
#include "game/story/animation_popover_ui_component.h"

#include "engine/anim/animator.h"
#include "engine/resources/field_map.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/localisation/string_table.h"
#include "game/media/animation_utility.h"
#include "game/media/sound_manager.h"
#include "game/story/chat_cell_animator.h"
#include "game/story/chat_ui_component.h"
#include "game/story/story_host.h"

namespace vela {

void AnimationPopoverUIComponent::Initialize(ChatUIComponent* sender) {
    PopoverUIComponent::Initialize(sender);
    if (orin::anim::Animator* a = animator.Get()) {
        // The animator is wired with its own controller first; the shared override controller is
        // then put on it.
        SetUpChatCellAnimator(*a, animatorController, contentImage, gameObject());
        AnimationUtility::GetAnimatorOverrideController(*a);
    }
    Hide();
}

void AnimationPopoverUIComponent::Activate(int nodeId, bool snapToBottomOnInactive) {
    const std::string clip(StringTable::Get().ChatLang(nodeId).content);
    index = nodeId;
    // The number, the pending flag and Show all come before LoadClip, because OnClipLoaded and
    // OnAnimationEnd test them; a callback that ran at once would still be accepted.
    ++m_activation;
    m_endPending = true;

    orin::ui::Image* image = contentImage.Get();
    if (image) image->SetSprite(StoryHost::Get().GetSprite(PLACEHOLDER_SPRITE));
    Show();

    const orin::Ref<AnimationPopoverUIComponent> self = this;
    const std::uint32_t activation = m_activation;
    AnimationUtility::LoadClip(*this, clip, [self, activation, clip] {
        if (AnimationPopoverUIComponent* overlay = self.Get()) overlay->OnClipLoaded(activation, clip);
    });

    // Or-ed, not assigned, so a second activation before Inactivate cannot cancel a snap that an
    // earlier one asked for.
    SnapToBottomOnInactive = SnapToBottomOnInactive || snapToBottomOnInactive;
    // Both sides are divisors below, so a picture without an area ends the activation here.
    if (!image || !image->sprite() || image->sprite()->width() <= 0.0f || image->sprite()->height() <= 0.0f) {
        OnAnimationEnd();
        return;
    }

    const orin::SpriteRef& sprite = image->sprite();
    const orin::Vec2 overlay = RectTransform()->size();
    // Fits the picture to the overlay's width and, if it is then too tall, to its height. A 540 x
    // 1200 sprite on a 1080 x 1920 overlay first gives 1080 x 2400, then 864 x 1920.
    orin::Vec2 size{overlay.x, sprite->height() / sprite->width() * overlay.x};
    if (size.y > overlay.y) size = {sprite->width() / sprite->height() * overlay.y, overlay.y};
    image->rectTransform()->SetSizeDelta(size);
}

void AnimationPopoverUIComponent::OnClipLoaded(std::uint32_t activation, const std::string& clip) {
    // A load of an earlier activation: its node is gone.
    if (activation != m_activation || !IsShown()) return;
    orin::anim::Animator* a = animator.Get();
    const auto shared = AnimationUtility::AnimatorOverrideController();
    // The trigger is of use only if the shared controller is the one running and has a clip in
    // this name's slot; otherwise no end event would come.
    const bool playable = a && shared && a->runtimeAnimatorController() == shared &&
                          shared->ClipFor(clip + std::string(AnimationUtility::EMPTY_SLOT_SUFFIX));
    if (!playable) {
        OnAnimationEnd();
        return;
    }
    a->SetTrigger(clip);
}

void AnimationPopoverUIComponent::Inactivate() {
    if (!IsShown()) return;
    m_endPending = false;
    // The log is resized with the collected snap flag before the flag is cleared for the next
    // activation.
    ResizeChatLog(SnapToBottomOnInactive);
    SnapToBottomOnInactive = false;
    Hide();
}

void AnimationPopoverUIComponent::PlayAnimation(const std::string& /*key*/) {}

void AnimationPopoverUIComponent::PlayEffectSound(const std::string& name) { SoundManager::EFM_Play(name); }

void AnimationPopoverUIComponent::OnAnimationEnd() {
    if (!m_endPending || !IsShown()) return;
    // Cleared before the walk goes on, so an activation started from that call keeps its own
    // pending end.
    m_endPending = false;
    if (ChatUIComponent* chat = chatUIComponent()) chat->StartContinueToNextId(nullptr);
}

void AnimationPopoverUIComponent::Methods(orin::MethodMap& m) {
    m("OnAnimationEnd", &AnimationPopoverUIComponent::OnAnimationEnd);
    m("PlayEffectSound", &AnimationPopoverUIComponent::PlayEffectSound);
}

void AnimationPopoverUIComponent::Fields(orin::FieldMap& f) {
    f("animator", animator);
    f("contentImage", contentImage);
    f("animatorController", animatorController);
    f("index", index);
}

}  // namespace vela
