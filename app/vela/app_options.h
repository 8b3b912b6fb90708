#pragma once
// What every front end is started with: the folders, the language and the
// chat speed given on the command line. Filled by main from its options and
// read once by GameSession when it boots the game.

#include <optional>
#include <string>

namespace vela::app {

struct AppOptions {
    std::string dataDir;        // --data: the content tables
    std::string resourcesDir;   // --resources: templates, images, sounds
    std::string saveDir;        // --save-dir: saves and preferences
    std::string configFile;     // --config: the game's settings, "" = vela.json in the data folder
    std::string lang;           // --lang: the device language ("en", "ko_KR"), "" = the environment's
    std::optional<float> speed; // --speed: the chat's appearing speed
    // A real sound device (the window); the null backend otherwise.
    bool sound = false;
    // Keep a replay record of the session in the save folder (off for a
    // replay itself, and when the game's settings say so).
    bool record = true;
    // --test-bench: the developers' bench of popups, notices and fades over the title.
    bool testBench = false;
};

}  // namespace vela::app
