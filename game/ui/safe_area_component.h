#pragma once
// Keeps a panel inside the device's safe area (clear of notches and rounded
// corners) by setting its anchors to the safe area's share of the screen,
// optionally with extra room at the bottom. Sits on the panel; lays it out
// when it starts, and again whenever a screen calls UpdateLayout.

#include <string_view>

#include "engine/core/component.h"

namespace vela {

class SafeAreaComponent : public orin::Component {
public:
    // Anchors from the platform's safe area (x, y, width, height in pixels,
    // y from the bottom) over the screen's width and height, the bottom
    // raised by `bottomPadding` pixels.
    void UpdateLayout(float bottomPadding);

    std::string_view TypeName() const override { return "SafeAreaComponent"; }

protected:
    void Start() override { UpdateLayout(0.0f); }
};

}  // namespace vela
