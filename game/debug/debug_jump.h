#pragma once
// What the developer panel asks of the application: a jump to any story node
// that is taken back when it cannot be made. AppMain implements it and links
// itself in the current world's DebugJumpLink; the panel reports a missing
// link in its own message line.

#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/resources/interface_ref.h"

namespace vela {

class IDebugJump {
public:
    virtual ~IDebugJump() = default;
    // Restarts the story at node `id` through the chapter change. When that
    // chapter has no tables, or its tables have no such node, the jump is
    // taken back: the story goes on at the node it was on (its chapter is
    // loaded again when another one came in meanwhile), the reach of the
    // route map is what it was, and `refused` runs with the reason.
    virtual void JumpToNode(int id, std::function<void(const std::string&)> refused) = 0;
};

struct DebugJumpLink {
    orin::InterfaceRef<IDebugJump> jump;

    static DebugJumpLink& Get() { return orin::World::Get().services().Get<DebugJumpLink>(); }
};

}  // namespace vela
