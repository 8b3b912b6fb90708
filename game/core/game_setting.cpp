/*
 * Fills the developer switches on the first call of Instance. LoadOnce picks a single source, the
 * file named in GameConfig or else the resource asset, and passes its text to LoadFromJson, which
 * applies all of it or nothing. GameConfig therefore has to be loaded before the first access,
 * since a later change of the named file is not picked up.
 */
#include "game/core/game_setting.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "game/core/game_config.h"
#include "game/util/format.h"

namespace vela {

GameSetting& GameSetting::Instance() {
    GameSetting& settings = orin::World::Get().services().Get<GameSetting>();
    if (!settings.m_tried) settings.LoadOnce();
    return settings;
}

void GameSetting::LoadOnce() {
    using util::Format;
    // Set before any reading, so a missing or bad source is not tried again on every access.
    m_tried = true;
    const std::filesystem::path named = GameConfig::Get().Path(CONFIG_KEY);
    if (!named.empty()) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(named, ec);
        std::ifstream in(named, std::ios::binary);
        // A named file that fails does not fall back to the asset.
        if (ec || size > MAX_FILE_SIZE || !in) {
            orin::ReportError(Format("{0}: the game settings file cannot be read; every switch stays off",
                                     named.generic_string()));
            return;
        }
        // The size check above bounds this allocation to 64 KiB.
        std::string text(static_cast<std::size_t>(size), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        LoadFromJson(text, named.generic_string());
        return;
    }
    orin::Resources& resources = orin::Resources::Get();
    const std::filesystem::path asset = resources.root() / (std::string(RESOURCE_PATH) + ".json");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(asset, ec)) return;  // no asset: every switch off
    std::string error;
    const auto text = resources.LoadText(RESOURCE_PATH, error);
    if (!text) {
        orin::ReportError(error);
        return;
    }
    LoadFromJson(text->text(), std::string(RESOURCE_PATH) + ".json");
}

bool GameSetting::LoadFromJson(std::string_view json, std::string_view source) {
    using util::Format;
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        orin::ReportError(Format("{0}: the game settings are not a JSON object", source));
        return false;
    }
    // Changes go to a copy: {"SKIP_MODE": true, "X": 1} leaves SKIP_MODE as it was, because X is
    // unknown. Switches the object does not mention keep their current values.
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
            // The loop goes on after a bad field, so one load reports them all.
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
