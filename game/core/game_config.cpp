/*
 * Loads a JSON object into the current world's settings and answers typed lookups on it. Load
 * clears the old settings, checks the file's kind and size, then hands the text to Parse, whose
 * result replaces them. The getters share one pattern: an absent or null key gives the fallback
 * silently, and a value of the wrong type gives it with a report. Reports need a current world and
 * are dropped without one.
 */
#include "game/core/game_config.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace vela {

struct GameConfig::Values {
    nlohmann::json object = nlohmann::json::object();
};

namespace {

void ReportWrongType(std::string_view key, std::string_view wanted) {
    orin::World* world = orin::World::Current();
    if (!world) return;
    const std::string message = std::string(GameConfig::FILE_NAME) + ": \"" + std::string(key) + "\" is not " +
                                std::string(wanted) + "; the default is used";
    // The id is built from the key alone, so a key read with the wrong type by several getters
    // shares one report.
    world->ReportOnce(std::string("config-type:") + std::string(key), message);
}

void Report(std::string_view message) {
    if (orin::World* world = orin::World::Current()) world->Report(message);
}

}  // namespace

GameConfig::GameConfig() : m_values(std::make_unique<Values>()) {}
// Defined here, where Values is complete, because unique_ptr needs the full type to delete it.
GameConfig::~GameConfig() = default;
// Moving takes the Values pointer along, so a moved-from object must be assigned to before any
// getter is called on it.
GameConfig::GameConfig(GameConfig&&) noexcept = default;
GameConfig& GameConfig::operator=(GameConfig&&) noexcept = default;

GameConfig& GameConfig::Get() { return orin::World::Current()->services().Get<GameConfig>(); }

bool GameConfig::Load(const std::filesystem::path& path) {
    GameConfig& current = Get();
    // Cleared first, so each early return below leaves empty settings rather than those of an
    // earlier load.
    current = GameConfig();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing file is normal, so this return makes no report.
    if (ec || !std::filesystem::exists(status)) return false;
    const std::string name = path.string();
    if (!std::filesystem::is_regular_file(status)) {
        Report(name + ": the game's settings are not a file; the defaults are used");
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > MAX_FILE_SIZE) {
        Report(name + ": the game's settings are too large to read; the defaults are used");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        Report(name + ": the game's settings cannot be read; the defaults are used");
        return false;
    }
    // The folder is made absolute now, so that relative paths in the settings do not shift if the
    // working directory changes later. True is returned even if Parse rejects the text.
    current = Parse(text.str(), std::filesystem::absolute(path, ec).parent_path());
    return true;
}

GameConfig GameConfig::Parse(std::string_view json, std::filesystem::path folder) {
    GameConfig config;
    config.m_folder = std::move(folder);
    // The false argument turns exceptions off; bad text, including an empty file, comes back as a
    // discarded value.
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Report(std::string(FILE_NAME) + ": the game's settings are not a JSON object; the defaults are used");
        return config;
    }
    config.m_values->object = std::move(parsed);
    return config;
}

bool GameConfig::Has(std::string_view key) const { return m_values->object.contains(key); }

std::string GameConfig::String(std::string_view key, std::string_view fallback) const {
    const auto it = m_values->object.find(key);
    if (it == m_values->object.end() || it->is_null()) return std::string(fallback);
    if (!it->is_string()) {
        ReportWrongType(key, "a text");
        return std::string(fallback);
    }
    return it->get<std::string>();
}

long long GameConfig::Int(std::string_view key, long long fallback) const {
    const auto it = m_values->object.find(key);
    if (it == m_values->object.end() || it->is_null()) return fallback;
    // Unsigned numbers count as integers too; those past the signed range
    // would turn negative.
    if (it->is_number_unsigned()) {
        const auto value = it->get<unsigned long long>();
        // 9223372036854775807 is the largest value that passes; one more falls through to the
        // report and the fallback, as does a fraction such as 1.5.
        if (value <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
            return static_cast<long long>(value);
        }
    } else if (it->is_number_integer()) {
        return it->get<long long>();
    }
    ReportWrongType(key, "a whole number");
    return fallback;
}

bool GameConfig::Bool(std::string_view key, bool fallback) const {
    const auto it = m_values->object.find(key);
    if (it == m_values->object.end() || it->is_null()) return fallback;
    if (!it->is_boolean()) {
        ReportWrongType(key, "true or false");
        return fallback;
    }
    return it->get<bool>();
}

std::filesystem::path GameConfig::Path(std::string_view key) const {
    const std::string value = String(key);
    if (value.empty()) return {};
    std::filesystem::path p(value);
    // With folder /game/data, "../shared/a.json" becomes /game/shared/a.json. The normalising
    // works on the text alone, so the file need not exist.
    if (p.is_relative() && !m_folder.empty()) p = m_folder / p;
    return p.lexically_normal();
}

}  // namespace vela
