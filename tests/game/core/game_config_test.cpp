// The game's settings file: typed reads with defaults, outside input that
// is wrong read as defaults with one report, paths taken from the file's folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "game/core/game_config.h"
#include "tests/game/content/content_test_support.h"

namespace vela {
namespace {

namespace fs = std::filesystem;
using Config = testing::WorldWithErrors;

// Parses settings text, or loads it from disk, and checks that wrong input turns into defaults and
// reports instead of failures. Parse returns a separate GameConfig, while Load replaces the one
// that GameConfig::Get() hands out. Reports go to the current world's sink, so both tests select
// their world first.
TEST_F(Config, KeysReadWithTheirTypesAndWrongTypesFallBackWithOneReport) {
    world.MakeCurrent();
    const GameConfig c = GameConfig::Parse(
        R"({"apiBaseUrl": "https://127.0.0.1:8443", "houseAdDailyViews": 7, "big": 18446744073709551615,
            "ads": 3, "flag": true, "caFile": "certs/ca.pem", "abs": "/etc/ca.pem", "nothing": null})",
        "/opt/vela/data");
    EXPECT_EQ(c.String("apiBaseUrl"), "https://127.0.0.1:8443");
    EXPECT_EQ(c.Int("houseAdDailyViews", 5), 7);
    // The value is 2^64 - 1, far above what an int can hold; it is not cut down to fit.
    EXPECT_EQ(c.Int("big", 5), 5) << "a number past the range reads as the default";
    EXPECT_EQ(c.String("ads", "house"), "house") << "a number where a text belongs";
    EXPECT_EQ(c.String("ads", "house"), "house");
    EXPECT_TRUE(c.Bool("flag"));
    // Neither null nor a missing key counts as an error, which is why two reports are expected
    // below and not four.
    EXPECT_EQ(c.String("nothing", "x"), "x") << "null is the default";
    EXPECT_EQ(c.String("missing", "dflt"), "dflt");
    EXPECT_EQ(c.Path("caFile"), fs::path("/opt/vela/data/certs/ca.pem"));
    EXPECT_EQ(c.Path("abs"), fs::path("/etc/ca.pem"));
    // A missing key gives an empty path and not the settings folder itself, so callers can test
    // for it.
    EXPECT_TRUE(c.Path("missing").empty());
    ASSERT_EQ(errors.size(), 2u) << "one report per bad key, however often it is read";
    EXPECT_NE(errors[0].find("\"big\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"ads\""), std::string::npos) << errors[1];
}

TEST_F(Config, FilesThatAreNotSettingsReadAsEmpty) {
    world.MakeCurrent();
    const fs::path dir = fs::temp_directory_path() / ("vela-config-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        const char* text;   // nullptr: no file; "" with dir: a folder in its place
        // What Load returns: true means the file could be read, even if its content is then
        // rejected.
        bool read;
        bool reported;
    };
    const Case cases[] = {
        {"missing", nullptr, false, false},
        {"array", "[1, 2]", true, true},
        {"broken", "{\"apiBaseUrl\": ", true, true},
        {"good", "{\"apiBaseUrl\": \"https://h\"}", true, false},
    };
    for (const Case& c : cases) {
        errors.clear();
        const fs::path file = dir / (std::string(c.name) + ".json");
        if (c.text) std::ofstream(file) << c.text;
        EXPECT_EQ(GameConfig::Load(file), c.read) << c.name;
        EXPECT_EQ(!errors.empty(), c.reported) << c.name;
        // Holds after every load, so a rejected file leaves no usable key behind.
        EXPECT_EQ(GameConfig::Get().Has("apiBaseUrl"), std::string(c.name) == "good") << c.name;
        if (c.read) {
            EXPECT_EQ(GameConfig::Get().folder(), dir) << c.name;
        }
    }
    errors.clear();
    fs::create_directories(dir / "folder.json");
    // A missing file is quiet, but a folder under that name is reported.
    EXPECT_FALSE(GameConfig::Load(dir / "folder.json"));
    EXPECT_EQ(errors.size(), 1u) << "a folder where the file belongs";
    errors.clear();
    // Grows the good file to one byte over the limit; its valid start must not be used.
    fs::resize_file(dir / "good.json", GameConfig::MAX_FILE_SIZE + 1);
    EXPECT_FALSE(GameConfig::Load(dir / "good.json"));
    EXPECT_FALSE(GameConfig::Get().Has("apiBaseUrl")) << "an oversized file is refused unread";
    EXPECT_EQ(errors.size(), 1u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vela
