#pragma once
// The base of scene components that exist once per scene (AppMain, the
// chat-cell template registry, the resource facade): Ins() finds the scene's
// instance on first use and holds it, weakly, for the world's lifetime. The
// game has a single scene, so the instance survives every screen change by
// construction; a held instance that was destroyed is looked up again.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace vela {

template <class T>
class SceneSingleton : public orin::Component {
public:
    // The scene's instance (inactive objects included), or nullptr when the
    // scene has none.
    static T* Ins() {
        orin::World* world = orin::World::Current();
        if (!world) return nullptr;
        Held& held = world->services().template Get<Held>();
        if (T* found = held.instance.Get(); found && !found->IsDestroyed()) return found;
        T* found = world->template FindObjectOfType<T>(true);
        held.instance = found;
        return found;
    }

private:
    // Per world and per T: the instance found last.
    struct Held {
        orin::Ref<T> instance;
    };
};

}  // namespace vela
