#pragma once
// Loads a scene: a JSON list of templates built in order at the top level of
// the world, {"objects": ["Prefabs/Main/MainCanvas", ...]}. The game has one
// scene ("Scenes/Main"); its application object comes last, so the canvases
// it looks for exist when it awakes. A template that cannot be loaded or
// built is reported and left out; the others are still built.

#include <string_view>
#include <vector>

namespace orin {
class GameObject;
}

namespace vela {

class SceneLoader {
public:
    static constexpr std::string_view MAIN_SCENE = "Scenes/Main";

    // The top-level objects built, in the scene's order; empty (reported)
    // when the scene file itself is missing or malformed.
    static std::vector<orin::GameObject*> Load(std::string_view scenePath);
};

}  // namespace vela
