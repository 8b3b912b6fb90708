/*
 * Prepares an animator in three steps: a controller parsed from a text asset, a callback that
 * turns frame names into sprites, and the receiver of its events.
 */
#include "game/story/chat_cell_animator.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/report.h"
#include "engine/resources/resources.h"
#include "engine/ui/image.h"
#include "game/story/story_host.h"

namespace vela {

void SetUpChatCellAnimator(orin::anim::Animator& animator, std::string_view controllerPath,
                           orin::Ref<orin::ui::Image> frames, orin::GameObject* receiver) {
    // An animator that has a controller keeps it, so a repeated call only rewires frames and
    // events.
    if (!animator.runtimeAnimatorController() && !controllerPath.empty()) {
        if (auto asset = orin::Resources::Get().Load<orin::TextAsset>(controllerPath)) {
            auto parsed = orin::anim::AnimatorController::Parse(asset->text(), controllerPath);
            if (parsed.ok()) {
                animator.SetController(parsed.controller);
            } else {
                orin::ReportError(parsed.error);
            }
        }
    }
    animator.SetFrameTarget([frames](std::string_view spriteName) {
        // The image is looked up anew for each frame; once it is gone, frames are dropped.
        if (orin::ui::Image* image = frames.Get()) image->SetSprite(StoryHost::Get().GetSprite(spriteName));
    });
    animator.SetEventReceiver(receiver);
}

}  // namespace vela
