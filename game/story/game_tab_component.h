#pragma once
// A tab of the game screen in its plain form: the game screen initialises it
// at rest and hidden, and the base tab shows and hides it as it comes to the
// front and leaves it. The collection and route-map tabs use it until their
// own component takes its place on the template.

#include <string_view>

#include "game/story/tab_ui_component.h"

namespace vela {

class GameTabComponent : public TabUIComponent {
public:
    void Initialize() override;

    std::string_view TypeName() const override { return "GameTabComponent"; }
};

}  // namespace vela
