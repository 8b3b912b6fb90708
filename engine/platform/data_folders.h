#pragma once
// Where the game keeps and finds its files on a desktop: the save folder
// (saves, preferences, the device identifier), the installed data folder
// (content tables) and the resource folder (templates, images, sounds).
// Resolved once by the front end from its options and the environment.

#include <string>

#include "engine/platform/environment.h"

namespace orin::platform {

struct FolderOptions {
    std::string saveDir;        // --save-dir
    std::string dataDir;        // --data
    std::string resourcesDir;   // --resources
};

class DataFolders {
public:
    // Given folders win; otherwise saves go to $XDG_DATA_HOME/vela (or
    // ~/.local/share/vela) and data and resources sit beside the executable.
    static DataFolders Resolve(const FolderOptions& options, const EnvLookup& env = ProcessEnvironment(),
                               const std::string& executableDir = ExecutableDir());

    // The folder of the running program ("" when it cannot be told).
    static std::string ExecutableDir();

    // Makes the save folder (and its parents) if it is missing, private to
    // the user. False with a reason when it cannot be made.
    bool EnsureSaveDir(std::string* error = nullptr) const;

    const std::string& saveDir() const { return m_saveDir; }
    const std::string& dataDir() const { return m_dataDir; }
    const std::string& resourcesDir() const { return m_resourcesDir; }

private:
    std::string m_saveDir;
    std::string m_dataDir;
    std::string m_resourcesDir;
};

}  // namespace orin::platform
