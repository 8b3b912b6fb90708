#pragma once
// What the settings sheet asks of the application around it: the move back
// to the title after a language change (which reloads the game in the new
// language), and the move into the game after a cloud load (which restarts
// the game screen on the downloaded progress). AppMain implements it and
// links itself in the current world's SettingsFlowLink; with no link the
// sheet reports the missing move and stays where it is.

#include "engine/resources/interface_ref.h"

namespace vela {

class ISettingsFlow {
public:
    virtual ~ISettingsFlow() = default;
    // Scene.MoveToTitleScene.
    virtual void MoveToTitleScene() = 0;
    // Scene.BeginMoveTitleSceneToGameScene.
    virtual void BeginMoveTitleSceneToGameScene() = 0;
};

struct SettingsFlowLink {
    orin::InterfaceRef<ISettingsFlow> flow;

    static SettingsFlowLink& Get();
};

}  // namespace vela
