#include "game/core/game_setting.h"

#include <nlohmann/json.hpp>

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "game/util/format.h"

namespace vela {

GameSetting& GameSetting::Instance() { return orin::World::Get().services().Get<GameSetting>(); }

bool GameSetting::LoadFromJson(std::string_view json, std::string_view source) {
    using util::Format;
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        orin::ReportError(Format("{0}: the game settings are not a JSON object", source));
        return false;
    }
    GameSetting next = *this;
    bool clean = true;
    for (const auto& [key, value] : doc.items()) {
        bool* target = nullptr;
        if (key == "SKIP_MODE") target = &next.SKIP_MODE;
        else if (key == "ROUTE_ALL_UNLOCK") target = &next.ROUTE_ALL_UNLOCK;
        else if (key == "Cheat_DebugLog_Mode") target = &next.Cheat_DebugLog_Mode;
        if (!target) {
            orin::ReportError(Format("{0}: /{1}: unknown game setting", source, key));
            clean = false;
            continue;
        }
        if (!value.is_boolean()) {
            orin::ReportError(Format("{0}: /{1}: expected true or false", source, key));
            clean = false;
            continue;
        }
        *target = value.get<bool>();
    }
    if (!clean) return false;
    *this = next;
    m_loaded = true;
    return true;
}

}  // namespace vela
