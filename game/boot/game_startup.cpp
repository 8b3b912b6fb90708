/*
 * Sets up a world step by step and then builds the main scene in it. Configure makes the world
 * current, hands out the folders, reads the settings, and registers the component types and the
 * fonts. LoadMainScene relies on that work and so comes second.
 */
#include "game/boot/game_startup.h"

#include <filesystem>

#include "engine/core/world.h"
#include "engine/net/net_settings.h"
#include "engine/net/web_request.h"
#include "engine/platform/platform.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/text/text_engine.h"
#include "game/boot/game_components.h"
#include "game/boot/scene_loader.h"
#include "game/core/game_config.h"

namespace vela {

void GameStartup::Configure(orin::World& world, const orin::platform::DataFolders& folders,
                            const std::string& configFile) {
    // LoadMainScene takes no world and builds into the current one, so the choice is made here.
    world.MakeCurrent();
    orin::platform::Platform::Current().SetFolders(folders);
    if (configFile.empty()) {
        GameConfig::Load(std::filesystem::path(folders.dataDir()) / GameConfig::FILE_NAME);
    } else if (!GameConfig::Load(configFile)) {
        world.Report(configFile + ": the game's settings file cannot be read; the defaults are used");
    }
    orin::Resources::Of(world).SetRoot(folders.resourcesDir());
    orin::net::SetFileRoot(folders.dataDir());
    // A development server's own certificate authority (scripts/serve writes
    // it); verification stays on either way.
    if (GameConfig::Get().Has("netCaFile")) orin::net::Settings().caFile = GameConfig::Get().Path("netCaFile").string();
    RegisterGameComponents(orin::ComponentRegistry::Of(world));
    orin::text::FontLibrary& fonts = orin::text::TextEngine::Current().fonts();
    // The manifest path is built from the resource root, so SetRoot has to run before this. A font
    // library that already has entries keeps them and is not loaded again.
    if (fonts.manifest().entries().empty()) {
        fonts.LoadManifest((orin::Resources::Of(world).root() / "Fonts" / "fonts.json").string());
    }
}

std::vector<orin::GameObject*> GameStartup::LoadMainScene() { return SceneLoader::Load(SceneLoader::MAIN_SCENE); }

}  // namespace vela
