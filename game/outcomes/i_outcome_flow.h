#pragma once
// What the outcome screens ask of the application around them: the boot
// sequence's start of the next chapter and the scene manager's way back from
// the death screen. AppMain implements it and links itself in the current
// world's OutcomeFlowLink; a missing link is reported and the step dropped.

#include "engine/core/world.h"
#include "engine/resources/interface_ref.h"

namespace vela {

class IOutcomeFlow {
public:
    virtual ~IOutcomeFlow() = default;
    // AppMain.NextChapterStart: the atlases again, then the chapter of the current Id.
    virtual void NextChapterStart() = 0;
    // Scene.MoveDeathToGameScene: fade out, the game screen restarted, fade in.
    virtual void MoveDeathToGameScene() = 0;
};

struct OutcomeFlowLink {
    orin::InterfaceRef<IOutcomeFlow> flow;

    static OutcomeFlowLink& Get() { return orin::World::Current()->services().Get<OutcomeFlowLink>(); }
};

}  // namespace vela
