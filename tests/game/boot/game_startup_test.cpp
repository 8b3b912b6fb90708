// The start-up's network settings from the game's settings file: the
// certificate authority a development server is checked against.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/net/net_settings.h"
#include "boot_fixture.h"

namespace vela {
namespace {

// Writes two settings files into a scratch folder named after the process id, configures a fresh
// world from each, and reads back the resulting network settings. A relative authority path comes
// back joined to the settings file's own folder, and a file that names none gives an empty path.
TEST(GameStartupSettings, TrustsTheAuthorityTheSettingsNameRelativeToTheirFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vela-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "vela.json") << R"({"netCaFile": "certs/dev-ca.pem"})";
    std::ofstream(dir / "none.json") << R"({"contentServerHost": "https://127.0.0.1:8443/"})";
    orin::platform::FolderOptions folders;
    folders.saveDir = (dir / "save").string();
    folders.dataDir = boot_test::FixtureData();
    folders.resourcesDir = boot_test::Resources();
    {
        orin::World world;
        GameStartup::Configure(world, orin::platform::DataFolders::Resolve(folders), (dir / "vela.json").string());
        EXPECT_EQ(orin::net::Settings().caFile, (dir / "certs/dev-ca.pem").string());
    }
    {
        orin::World world;
        // The block above has already configured a path, so the empty result here also shows that
        // the earlier value does not carry over.
        GameStartup::Configure(world, orin::platform::DataFolders::Resolve(folders), (dir / "none.json").string());
        EXPECT_EQ(orin::net::Settings().caFile, "") << "the system's authorities when none is named";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vela
