#pragma once
// A component that places or sizes the rects below it (a grid). The world's
// UISystem calls every enabled controller in the frame's layout phase, in the
// order they were enabled; callers that need the result at once call
// SetLayout themselves.

namespace orin::ui {

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayout() = 0;
};

}  // namespace orin::ui
