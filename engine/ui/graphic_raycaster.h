#pragma once
// The input switch of a panel: while this component is disabled, nothing on
// its object or below it receives pointer events (the game turns a panel's
// input off while it slides). Enabled, it lets events through.

#include <string_view>

#include "engine/ui/ui_element.h"

namespace orin::ui {

class GraphicRaycaster : public UIElement {
public:
    std::string_view TypeName() const override { return "GraphicRaycaster"; }
};

}  // namespace orin::ui
