/*
 * Opens a set of typed preferences from disk, checks each one's HMAC seal, serves them from memory
 * and writes the whole set back on Commit. The constructor loads the install key before the
 * values, because a seal can only be checked once the MAC key has been derived from that key and
 * the salt. Getters and setters touch nothing but the in-memory map and its dirty flag. What went
 * wrong during opening is remembered in flags, and Commit consults them to decide whether it may
 * write, whether the key must be stored first and whether a damaged file has to be moved away.
 */
#include "engine/storage/secure_prefs.h"

#include <utility>

#include "engine/core/assert.h"
#include "engine/core/report.h"
#include "engine/crypto/hmac_sha256.h"
#include "engine/crypto/secure_random.h"
#include "engine/storage/wire.h"

namespace orin::storage {

namespace {

// Mixed into the MAC key derivation, so changing this text makes every seal already on disk fail.
constexpr std::string_view kSealDomain = "orin.prefs.seal.v1";
constexpr std::string_view kDamagedSuffix = ".damaged";

// The table follows the order of the alternatives in PrefValue and has to change with it. Index 3,
// for example, is bool and gives PrefType::Bool, stored as 4.
PrefType TypeOfValue(std::size_t variantIndex) {
    static constexpr PrefType kByIndex[] = {PrefType::Int, PrefType::Long, PrefType::Float,
                                            PrefType::Bool, PrefType::String};
    return kByIndex[variantIndex];
}

std::string_view PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int: return "int";
        case PrefType::Long: return "long";
        case PrefType::Float: return "float";
        case PrefType::Bool: return "bool";
        case PrefType::String: return "string";
    }
    return "unknown type";
}

// Gives the bare value bytes with no length or tag: 4 for an int or float, 8 for a long, 1 for a
// bool, the text itself for a string. The last branch takes whatever the earlier ones did not, so
// a new alternative in the variant needs a branch of its own.
template <class V>
Bytes EncodeValue(const V& value) {
    Bytes out;
    wire::Writer w(out);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) w.I32(v);
            else if constexpr (std::is_same_v<T, std::int64_t>) w.I64(v);
            else if constexpr (std::is_same_v<T, float>) w.F32(v);
            else if constexpr (std::is_same_v<T, bool>) w.U8(v ? 1 : 0);
            else w.Raw(crypto::AsBytes(v));
        },
        value);
    return out;
}

// The inverse of EncodeValue. Numbers must have exactly their encoded size, so a Long of 4 bytes
// gives nullopt instead of being widened; a string of any length is accepted, including an empty
// one.
template <class V>
std::optional<V> DecodeValue(PrefType type, ByteView bytes) {
    wire::Reader r(bytes);
    switch (type) {
        case PrefType::Int: {
            std::int32_t v = 0;
            if (bytes.size() != 4 || !r.I32(v)) return std::nullopt;
            return V(v);
        }
        case PrefType::Long: {
            std::int64_t v = 0;
            if (bytes.size() != 8 || !r.I64(v)) return std::nullopt;
            return V(v);
        }
        case PrefType::Float: {
            float v = 0;
            if (bytes.size() != 4 || !r.F32(v)) return std::nullopt;
            return V(v);
        }
        case PrefType::Bool:
            // Only 0 and 1 are bools; a byte of 2 is refused, not read as true.
            if (bytes.size() != 1 || bytes[0] > 1) return std::nullopt;
            return V(bytes[0] == 1);
        case PrefType::String: return V(crypto::ToText(bytes));
    }
    return std::nullopt;
}

std::string Quote(std::string_view s) {
    std::string q = "'";
    q += s;
    q += '\'';
    return q;
}

}  // namespace

// All or nothing: one malformed entry rejects the whole body. Seals are only copied out here, not
// checked, and repeated keys pass through; LoadValues deals with both.
std::optional<std::vector<SecurePrefs::SealedEntry>> SecurePrefs::ParseBody(ByteView body) {
    wire::Reader r(body);
    std::uint32_t count = 0;
    if (!r.U32(count)) return std::nullopt;
    std::vector<SealedEntry> entries;
    // The count comes from the file, so nothing is reserved from it: a count far too large just
    // runs out of bytes and fails at the first incomplete entry.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view key;
        std::uint8_t tag = 0;
        std::string_view value;
        ByteView seal;
        if (!r.Str(key) || !r.U8(tag) || !r.Str(value) || !r.Raw(crypto::kSha256Size, seal)) {
            return std::nullopt;
        }
        // The range test relies on the tags being contiguous from Int to String: 0 and 6 are both
        // refused before the cast to PrefType.
        if (tag < static_cast<std::uint8_t>(PrefType::Int) ||
            tag > static_cast<std::uint8_t>(PrefType::String)) {
            return std::nullopt;
        }
        SealedEntry entry;
        entry.key = std::string(key);
        entry.type = static_cast<PrefType>(tag);
        const ByteView valueBytes = crypto::AsBytes(value);
        entry.value.assign(valueBytes.begin(), valueBytes.end());
        std::copy(seal.begin(), seal.end(), entry.seal.begin());
        entries.push_back(std::move(entry));
    }
    // Bytes left over after the last entry mean the count and the contents disagree, which counts
    // as damage.
    if (!r.AtEnd()) return std::nullopt;
    return entries;
}

// Field order and widths must mirror ParseBody. The value goes through Str to gain the length
// prefix that EncodeValue leaves out.
Bytes SecurePrefs::SerializeBody(const std::vector<SealedEntry>& entries) {
    Bytes out;
    wire::Writer w(out);
    w.U32(static_cast<std::uint32_t>(entries.size()));
    for (const SealedEntry& e : entries) {
        w.Str(e.key);
        w.U8(static_cast<std::uint8_t>(e.type));
        w.Str(crypto::ToText(e.value));
        w.Raw(e.seal);
    }
    return out;
}

// The store is built from m_settings.folder, which works because m_settings is declared before
// m_store and is therefore initialized first.
SecurePrefs::SecurePrefs(SecurePrefsSettings settings, FileSystem& fileSystem)
    : m_settings(std::move(settings)), m_store(m_settings.folder, fileSystem) {
    ORIN_ASSERT(!m_settings.salt.empty(), "SecurePrefs::SecurePrefs(): the salt setting is empty");
    ORIN_ASSERT(m_settings.fileName != m_settings.keyFileName,
                "SecurePrefs::SecurePrefs(): the key file and the preference file share a name");
    // Existence is tested before the key is loaded, since a lost key matters only if there are
    // values sealed with it. Loading the key may rename the preference file, in which case
    // LoadValues finds none and starts empty.
    LoadInstallKey(m_store.Exists(m_settings.fileName));
    LoadValues();
}

// Ends with m_canSeal true when a key was read or a new one made. The early returns leave it
// false, and Commit then refuses to write, so the files on disk stay as they are.
void SecurePrefs::LoadInstallKey(bool prefsExist) {
    const std::string& keyFile = m_settings.keyFileName;
    Bytes bytes;
    Status read = m_store.Read(keyFile, bytes);
    Bytes installKey;
    if (read.ok()) {
        const DecodedFrame frame = DecodeFrame(bytes, kKeyMagic, kFormatVersion);
        if (frame.error == FrameError::None && frame.body.size() == kInstallKeySize) {
            installKey.assign(frame.body.begin(), frame.body.end());
            m_keyOnDisk = true;
        } else {
            ReportError("preference key file " + Quote(keyFile) + " is damaged (" +
                        std::string(FrameErrorText(frame.error)) +
                        "); stored preferences read as defaults");
            // Kept for a look by hand; a new key is made below.
            (void)m_store.Rename(keyFile, keyFile + std::string(kDamagedSuffix));
        }
    } else if (read.code() == StatusCode::NotFound) {
        if (prefsExist) {
            ReportError("preference key file " + Quote(keyFile) +
                        " is missing; stored preferences read as defaults");
        }
    } else {
        ReportError("preference key file " + Quote(keyFile) + " cannot be read: " +
                    read.message());
        return;  // not sealing: a key that may still be good is not replaced
    }

    // An empty installKey here means the key file was missing or damaged; the unreadable case has
    // already returned.
    if (installKey.empty() && prefsExist) {
        // Values sealed with a key that is gone can never be opened again by
        // this store, but the key may yet be mended by hand: they are kept
        // aside, next to the damaged key, before a new key seals anything.
        const std::string aside = m_settings.fileName + std::string(kDamagedSuffix);
        Status kept = m_store.Rename(m_settings.fileName, aside);
        if (!kept.ok() && kept.code() != StatusCode::NotFound) {
            ReportError("preference file " + Quote(m_settings.fileName) + " could not be set aside: " +
                        kept.message() + "; preferences stay in memory");
            return;
        }
        ReportError("the preferences sealed with the lost key are set aside as " + Quote(aside));
        m_keptAside = true;
    }
    if (installKey.empty()) {
        installKey.resize(kInstallKeySize);
        if (!crypto::SecureRandomBytes(installKey)) {
            ReportError("no random source for the preference key; preferences stay in memory");
            return;
        }
        // The member is what StoreInstallKey writes, and it is cleared once that succeeds, so the
        // derivation below uses the local copy. If the write fails, the member keeps the key for
        // Commit to try again, and sealing still works in memory meanwhile.
        m_installKey = installKey;
        Status written = StoreInstallKey();
        if (!written.ok()) ReportError("preference key not stored: " + written.message());
    }

    // The MAC key is HMAC(install key, domain + zero byte + salt). The zero byte marks where the
    // domain text ends and the salt begins. Values therefore open only with both the same install
    // key and the same salt.
    Bytes material(kSealDomain.begin(), kSealDomain.end());
    material.push_back(0);
    const ByteView salt = crypto::AsBytes(m_settings.salt);
    material.insert(material.end(), salt.begin(), salt.end());
    const crypto::Digest macKey = crypto::HmacSha256(installKey, material);
    m_macKey.assign(macKey.begin(), macKey.end());
    m_canSeal = true;
}

// Needs m_installKey to be filled, which holds whenever m_keyOnDisk is false and m_canSeal is
// true. On failure the key stays in memory, so the call can be repeated.
Status SecurePrefs::StoreInstallKey() {
    Status written =
        m_store.Write(m_settings.keyFileName, EncodeFrame(kKeyMagic, kFormatVersion, m_installKey));
    m_keyOnDisk = written.ok();
    if (m_keyOnDisk) m_installKey.clear();
    return written;
}

// The key name and type are sealed with the value, so a value moved under another key or given
// another tag no longer matches. Length prefixes keep the boundaries fixed: key "coins" with the
// Int 7 gives 4 + 5 + 1 + 4 + 4 = 18 bytes. Changing this layout invalidates the seals already
// stored.
crypto::Digest SecurePrefs::Seal(std::string_view key, PrefType type, ByteView value) const {
    Bytes message;
    wire::Writer w(message);
    w.Str(key);
    w.U8(static_cast<std::uint8_t>(type));
    w.U32(static_cast<std::uint32_t>(value.size()));
    w.Raw(value);
    return crypto::HmacSha256(m_macKey, message);
}

void SecurePrefs::LoadValues() {
    const std::string& file = m_settings.fileName;
    Bytes bytes;
    Status read = m_store.Read(file, bytes);
    if (read.code() == StatusCode::NotFound) return;
    if (!read.ok()) {
        // Never reset, so Commit refuses for the life of this object instead of replacing a file
        // that may be intact.
        m_unreadable = true;
        ReportError("preference file " + Quote(file) + " cannot be read: " + read.message());
        return;
    }
    const DecodedFrame frame = DecodeFrame(bytes, kMagic, kFormatVersion);
    std::optional<std::vector<SealedEntry>> entries;
    if (frame.error == FrameError::None) entries = ParseBody(frame.body);
    if (!entries) {
        // The damaged file stays in place for now; Commit moves it aside just before writing a new
        // one.
        m_damagedOnDisk = true;
        ReportError("preference file " + Quote(file) + " is damaged (" +
                    std::string(frame.error == FrameError::None ? "body does not parse"
                                                                : FrameErrorText(frame.error)) +
                    "); every preference reads as its default");
        return;
    }
    // Without a MAC key no seal can be checked, so no value is taken over. Parsing came first so
    // that damage is still reported.
    if (!m_canSeal) return;
    for (const SealedEntry& e : *entries) {
        const crypto::Digest expected = Seal(e.key, e.type, e.value);
        std::optional<Value> value;
        // The value is decoded only after its seal matches. A repeated key keeps the first entry
        // accepted, and later ones are reported and dropped like a failed seal. Dropping does not
        // set m_dirty, so the entry stays on disk until a later change is committed.
        if (crypto::ConstantTimeEqual(expected, e.seal)) value = DecodeValue<Value>(e.type, e.value);
        if (!value || m_values.count(e.key) != 0) {
            ReportError("preference " + Quote(e.key) +
                        " failed its seal; it reads as its default");
            continue;
        }
        m_values.emplace(e.key, std::move(*value));
    }
}

// T selects the alternative and type only words the report, so callers must pass a matching pair.
// The pointer refers into m_values and lasts only until that entry is changed or erased; the
// getters copy from it at once.
template <class T>
const T* SecurePrefs::Find(std::string_view key, PrefType type) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return nullptr;
    if (const T* v = std::get_if<T>(&it->second)) return v;
    ReportError("preference " + Quote(key) + " holds a " +
                std::string(PrefTypeName(TypeOfValue(it->second.index()))) + ", not a " +
                std::string(PrefTypeName(type)) + "; read as the default");
    return nullptr;
}

bool SecurePrefs::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

// No getter converts between types: a value stored by SetInt and asked for with GetLong gives the
// fallback and a report.
std::int32_t SecurePrefs::GetInt(std::string_view key, std::int32_t fallback) const {
    const auto* v = Find<std::int32_t>(key, PrefType::Int);
    return v ? *v : fallback;
}
std::int64_t SecurePrefs::GetLong(std::string_view key, std::int64_t fallback) const {
    const auto* v = Find<std::int64_t>(key, PrefType::Long);
    return v ? *v : fallback;
}
float SecurePrefs::GetFloat(std::string_view key, float fallback) const {
    const auto* v = Find<float>(key, PrefType::Float);
    return v ? *v : fallback;
}
bool SecurePrefs::GetBool(std::string_view key, bool fallback) const {
    const auto* v = Find<bool>(key, PrefType::Bool);
    return v ? *v : fallback;
}
std::string SecurePrefs::GetString(std::string_view key, std::string fallback) const {
    const auto* v = Find<std::string>(key, PrefType::String);
    return v ? *v : std::move(fallback);
}

// An equal value leaves the store unmarked, so setting the same options again costs no disk write.
// Variant equality includes the type, so Long 1 over Int 1 is a change and replaces the old type.
// A NaN float never equals itself and marks the store each time.
void SecurePrefs::Put(std::string_view key, Value value) {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        m_values.emplace(std::string(key), std::move(value));
    } else {
        if (it->second == value) return;
        it->second = std::move(value);
    }
    m_dirty = true;
}

// The parameter type of each setter picks the variant alternative, and through it the tag stored
// on disk.
void SecurePrefs::SetInt(std::string_view key, std::int32_t value) { Put(key, value); }
void SecurePrefs::SetLong(std::string_view key, std::int64_t value) { Put(key, value); }
void SecurePrefs::SetFloat(std::string_view key, float value) { Put(key, value); }
void SecurePrefs::SetBool(std::string_view key, bool value) { Put(key, value); }
void SecurePrefs::SetString(std::string_view key, std::string value) { Put(key, std::move(value)); }

void SecurePrefs::DeleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    m_values.erase(it);
    m_dirty = true;
}

void SecurePrefs::DeleteAll() {
    if (m_values.empty()) return;
    m_values.clear();
    m_dirty = true;
}

// With nothing changed this succeeds even when no key is available. Each failing return leaves
// m_dirty set, so a later Commit tries the whole write again.
Status SecurePrefs::Commit() {
    if (!m_dirty) return Status::Ok();
    const std::string& file = m_settings.fileName;
    if (!m_canSeal) return {StatusCode::IoError, "no preference key; preferences not stored"};
    if (m_unreadable) {
        return {StatusCode::Refused,
                "preference file " + Quote(file) + " could not be read; not written over"};
    }
    // Reached with a false flag when the constructor made a key but could not store it.
    if (!m_keyOnDisk) {
        // The key goes to disk before any value sealed with it.
        if (Status stored = StoreInstallKey(); !stored.ok()) return stored;
    }
    if (m_damagedOnDisk) {
        Status kept = m_store.Rename(file, file + std::string(kDamagedSuffix));
        // NotFound is accepted because there is then nothing left to keep. Other failures stop
        // here, before the write below could replace the damaged file.
        if (!kept.ok() && kept.code() != StatusCode::NotFound) return kept;
        // Cleared at once; otherwise the next Commit would move the good file written below aside
        // as damaged.
        m_damagedOnDisk = false;
    }
    std::vector<SealedEntry> entries;
    entries.reserve(m_values.size());
    // The file is rebuilt in full from the map, in key order, with each seal computed afresh.
    for (const auto& [key, value] : m_values) {
        SealedEntry e;
        e.key = key;
        e.type = TypeOfValue(value.index());
        e.value = EncodeValue(value);
        e.seal = Seal(e.key, e.type, e.value);
        entries.push_back(std::move(e));
    }
    Status written = m_store.Write(file, EncodeFrame(kMagic, kFormatVersion, SerializeBody(entries)));
    if (written.ok()) m_dirty = false;
    return written;
}

// Returns copies, so later changes to the store do not show in the result.
std::vector<std::pair<std::string, SecurePrefs::PrefValue>> SecurePrefs::Values() const {
    return {m_values.begin(), m_values.end()};
}

}  // namespace orin::storage
