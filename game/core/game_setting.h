#pragma once
// The build settings asset: a few developer switches, loaded once from the
// resource "GameSettingData/GameSetting" and then held for the world's
// lifetime. Instance() answers the held asset (all switches off until the
// resource layer loads it with LoadFromJson).

#include <string_view>

namespace vela {

class GameSetting {
public:
    static constexpr std::string_view RESOURCE_PATH = "GameSettingData/GameSetting";

    // The current world's asset.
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
    bool m_loaded = false;
};

}  // namespace vela
