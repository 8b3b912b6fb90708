#pragma once
// Sets up the animator of an animated chat cell or overlay: its own
// controller from the controller asset the template names (when it has
// none yet), the frames shown on `frames` through the game's sprite lookup,
// and the clip events sent to `receiver` (the cell or overlay).

#include <string_view>

#include "engine/core/ref.h"

namespace orin {
class GameObject;
}
namespace orin::anim {
class Animator;
}
namespace orin::ui {
class Image;
}

namespace vela {

// A controller asset that cannot be read is reported; the animator then
// keeps no controller and plays nothing.
void SetUpChatCellAnimator(orin::anim::Animator& animator, std::string_view controllerPath,
                           orin::Ref<orin::ui::Image> frames, orin::GameObject* receiver);

}  // namespace vela
