/*
 * Keeps the scene name in the current world's services; Name() returns a reference into that
 * state, and SetName() overwrites it.
 */
#include "game/core/active_scene.h"

#include "engine/core/world.h"

namespace vela {
namespace {

struct ActiveSceneState {
    std::string name;
};

}  // namespace

const std::string& ActiveScene::Name() { return orin::World::Get().services().Get<ActiveSceneState>().name; }

void ActiveScene::SetName(std::string_view name) {
    orin::World::Get().services().Get<ActiveSceneState>().name = std::string(name);
}

}  // namespace vela
