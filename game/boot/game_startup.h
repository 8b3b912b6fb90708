#pragma once
// Prepares a world to run the game and builds its main scene: the folders
// (resources, installed data, saves) for the platform, the resource layer and
// the data-folder reads, every component type the templates name, and the
// fonts manifest. Front ends and the headless tests and benchmarks start the
// game through it; the boot itself then runs from AppMain in the frames that
// follow.

#include <string>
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
    // Points the current world at `folders`, reads the game's settings
    // (`configFile`, or vela.json in the data folder when it is empty) and
    // registers the game's types. A named settings file that is missing is
    // reported; a missing vela.json in the data folder is not.
    static void Configure(orin::World& world, const orin::platform::DataFolders& folders,
                          const std::string& configFile = "");
    // Builds the main scene in the current world.
    static std::vector<orin::GameObject*> LoadMainScene();
};

}  // namespace vela
