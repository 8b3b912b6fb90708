#pragma once
// The build settings asset: a few developer switches, loaded on first use
// from the resource "GameSettingData/GameSetting" and then held for the
// world's lifetime. The shipped asset has every switch off; a developer
// turns them on with a resource folder of their own (--resources) or with
// the settings file's "gameSettingFile", which names a file read in the
// asset's place. A resource folder without the asset reads as all off; a
// bad asset, and a named file that cannot be read, are reported and read
// as all off.

#include <cstdint>
#include <string_view>

namespace vela {

class GameSetting {
public:
    static constexpr std::string_view RESOURCE_PATH = "GameSettingData/GameSetting";

    // The key of the settings file (GameConfig) that names a file of
    // switches to read instead of the asset.
    static constexpr std::string_view CONFIG_KEY = "gameSettingFile";
    // The largest file read.
    static constexpr std::uintmax_t MAX_FILE_SIZE = 64 * 1024;

    // The current world's asset, loaded on the first call.
    static GameSetting& Instance();

    // Reads the asset's JSON object ({"SKIP_MODE": true, ...}). Bad JSON, a
    // field of the wrong type or an unknown field is reported with `source`
    // and leaves the switches as they were; answers whether it was clean.
    bool LoadFromJson(std::string_view json, std::string_view source);
    bool loaded() const { return m_loaded; }

    bool SKIP_MODE = false;            // raises MAX_GAME_SPEED from 10 to 50
    bool ROUTE_ALL_UNLOCK = false;     // collections and routes read as unlocked
    bool Cheat_DebugLog_Mode = false;  // the developer panel on the back key

private:
    // Reads the file the settings name, else the resource asset.
    void LoadOnce();

    bool m_loaded = false;
    bool m_tried = false;
};

}  // namespace vela
