#pragma once
// The base of the two screens under the root UI (the title screen and the
// game screen). The root UI registers them by kind; the scene moves switch
// which one is shown. The hooks are empty here, so a screen overrides only
// the ones it needs. Header only: the game screen lives in the story module.

#include "engine/ui/ui_element.h"

namespace vela {

class SubCanvasComponent : public orin::ui::UIElement {
public:
    virtual void Initialize() {}
    virtual void OnActivate() {}
    virtual void OnDisActivate() {}
    virtual void OnTransitionFadeInComplete() {}

    // The screen's rectangle.
    orin::ui::RectTransform* RectTransform() const { return rectTransform(); }
};

}  // namespace vela
