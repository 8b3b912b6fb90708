/*
 * Turns the platform's safe rectangle, given in pixels, into anchor fractions of the screen for
 * the object it sits on.
 */
#include "game/ui/safe_area_component.h"

#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/ui/rect_transform.h"

namespace vela {

void SafeAreaComponent::UpdateLayout(float bottomPadding) {
    orin::platform::Platform& platform = orin::platform::Platform::Current();
    const auto width = static_cast<float>(platform.screenWidth());
    const auto height = static_cast<float>(platform.screenHeight());  // the platform keeps both positive
    const orin::Rect area = platform.safeArea();
    // On a 1000 by 2000 screen, y 100, height 1800 and padding 50 give vertical anchors 0.075 and
    // 0.95.
    orin::ui::RectTransform::Of(gameObject())
        ->SetAnchors({area.x / width, (area.y + bottomPadding) / height},
                     {(area.x + area.width) / width, (area.y + area.height) / height});
}

}  // namespace vela
