#pragma once
// Prepares a world to run the game and builds its main scene: the folders
// (resources, installed data, saves) for the platform, the resource layer and
// the data-folder reads, every component type the templates name, and the
// fonts manifest. Front ends and the headless tests and benchmarks start the
// game through it; the boot itself then runs from AppMain in the frames that
// follow.

#include <vector>

namespace orin {
class GameObject;
class World;
}  // namespace orin
namespace orin::platform {
class DataFolders;
}

namespace vela {

class GameStartup {
public:
    // Points the current world at `folders` and registers the game's types.
    static void Configure(orin::World& world, const orin::platform::DataFolders& folders);
    // Builds the main scene in the current world.
    static std::vector<orin::GameObject*> LoadMainScene();
};

}  // namespace vela
