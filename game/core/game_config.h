#pragma once
// The studio's settings that ship with the game in `vela.json` beside the
// data tables (another file with `--config FILE`): the game-data server's
// address, service id, key text and password, the content host, which ads,
// offerwall and analytics providers run, and a few addresses. One per world,
// read once at start-up before the boot; every subsystem reads its own keys
// through the typed getters, so a new setting needs no change here.
//
// A missing file or key means the desktop default the caller passes. The
// file is outside input: a key of the wrong type is reported once and reads
// as its default; a file that is not a JSON object is reported and reads as
// empty. Secrets read from it are never logged: reports name keys, not values.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vela {

class GameConfig {
public:
    // The name of the file in the data folder.
    static constexpr std::string_view FILE_NAME = "vela.json";
    // Larger files are refused unread.
    static constexpr std::uintmax_t MAX_FILE_SIZE = 1 << 20;

    GameConfig();
    ~GameConfig();
    GameConfig(GameConfig&&) noexcept;
    GameConfig& operator=(GameConfig&&) noexcept;

    // The current world's settings (empty until Load or Parse fills them).
    static GameConfig& Get();

    // Reads `path` into the current world's settings. A missing file is not
    // an error (the defaults stand); an unreadable, oversized or malformed
    // one is reported and reads as empty. True when a file was read.
    static bool Load(const std::filesystem::path& path);
    // The settings of a JSON text; `folder` is where relative paths point.
    // Malformed text is reported and gives empty settings.
    static GameConfig Parse(std::string_view json, std::filesystem::path folder);

    bool Has(std::string_view key) const;
    std::string String(std::string_view key, std::string_view fallback = "") const;
    long long Int(std::string_view key, long long fallback = 0) const;
    bool Bool(std::string_view key, bool fallback = false) const;
    // A string that names a file: relative paths are taken from the folder
    // of the configuration file. Empty when the key is absent.
    std::filesystem::path Path(std::string_view key) const;

    // The folder of the file read ("" when none was).
    const std::filesystem::path& folder() const { return m_folder; }

private:
    struct Values;
    std::unique_ptr<Values> m_values;
    std::filesystem::path m_folder;
};

}  // namespace vela
