#pragma once
// The name of the scene the current world was built from ("Main" for the
// game's one scene): the scene loader records it, screens that hand it on
// (the popups' Create) read it. Empty until a scene is loaded.

#include <string>
#include <string_view>

namespace vela {

class ActiveScene {
public:
    // The current world's scene name.
    static const std::string& Name();
    static void SetName(std::string_view name);
};

}  // namespace vela
