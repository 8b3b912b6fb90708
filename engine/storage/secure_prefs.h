#pragma once
// The tamper-resistant preference store: int, long, float, bool and string
// values under string keys, each sealed with HMAC-SHA-256 under a key made
// from this install's random key (kept beside the preferences, made at the
// first start) and the build's salt (a setting). A value whose seal fails
// reads as absent and is reported. Owned by the game's core system; values
// live in memory and reach the disk at Commit, through the crash-safe layer.
// Main thread only.
//
// Known limit: a whole older preference file of the same install (a copy
// put back) carries valid seals and is accepted.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/crypto/sha256.h"
#include "engine/storage/atomic_file_store.h"
#include "engine/storage/file_frame.h"

namespace orin::storage {

struct SecurePrefsSettings {
    std::string folder;
    std::string salt;  // required; from the build's settings, never a literal in code
    std::string fileName = "SecurePrefs.bytes";
    std::string keyFileName = "SecurePrefs.key";
};

// Stored type tags: part of the file format.
enum class PrefType : std::uint8_t {
    Int = 1,
    Long = 2,
    Float = 3,
    Bool = 4,
    String = 5,
};

class SecurePrefs {
public:
    static constexpr FileMagic kMagic = {'V', 'P', 'R', 'F'};
    static constexpr FileMagic kKeyMagic = {'V', 'K', 'E', 'Y'};
    static constexpr std::uint32_t kFormatVersion = 1;
    static constexpr std::size_t kInstallKeySize = 32;

    // One stored entry as it is on disk. The body is a u32 count followed by
    // entries: key (u32 length + bytes), u8 PrefType, value (u32 length +
    // bytes: i32, i64, f32 and u8 little endian, strings as UTF-8), 32-byte seal.
    struct SealedEntry {
        std::string key;
        PrefType type = PrefType::Int;
        Bytes value;
        crypto::Digest seal{};
    };
    static std::optional<std::vector<SealedEntry>> ParseBody(ByteView body);
    static Bytes SerializeBody(const std::vector<SealedEntry>& entries);

    explicit SecurePrefs(SecurePrefsSettings settings, FileSystem& fileSystem = FileSystem::Real());
    SecurePrefs(const SecurePrefs&) = delete;
    SecurePrefs& operator=(const SecurePrefs&) = delete;

    bool HasKey(std::string_view key) const;
    // The fallback for an absent key or a value of another type (reported).
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    std::int64_t GetLong(std::string_view key, std::int64_t fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
    std::string GetString(std::string_view key, std::string fallback = {}) const;

    void SetInt(std::string_view key, std::int32_t value);
    void SetLong(std::string_view key, std::int64_t value);
    void SetFloat(std::string_view key, float value);
    void SetBool(std::string_view key, bool value);
    void SetString(std::string_view key, std::string value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Every value held, in key order: a replay record keeps the player's
    // options as values, never the sealed file.
    using PrefValue = std::variant<std::int32_t, std::int64_t, float, bool, std::string>;
    std::vector<std::pair<std::string, PrefValue>> Values() const;

    // Writes the values when something changed since the last commit.
    Status Commit();
    bool HasUncommittedChanges() const { return m_dirty; }
    // False when no install key could be read or made: values then live in
    // memory only and Commit fails.
    bool CanSeal() const { return m_canSeal; }
    // True when the install key was damaged or missing and the preference
    // file sealed with it was set aside (name + ".damaged") at the opening.
    bool keptDamagedAside() const { return m_keptAside; }

private:
    using Value = PrefValue;

    void LoadInstallKey(bool prefsExist);
    void LoadValues();
    Status StoreInstallKey();
    crypto::Digest Seal(std::string_view key, PrefType type, ByteView value) const;
    template <class T>
    const T* Find(std::string_view key, PrefType type) const;
    void Put(std::string_view key, Value value);

    SecurePrefsSettings m_settings;
    AtomicFileStore m_store;
    Bytes m_macKey;
    Bytes m_installKey;  // only until it is on disk
    bool m_canSeal = false;
    bool m_keyOnDisk = false;
    bool m_damagedOnDisk = false;
    bool m_unreadable = false;
    bool m_keptAside = false;
    bool m_dirty = false;
    std::map<std::string, Value, std::less<>> m_values;
};

}  // namespace orin::storage
