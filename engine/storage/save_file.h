#pragma once
// The key-value save-file serializer: typed values under string keys inside
// named files of one save folder, and whole files as raw bytes. Owned by the
// game's progress store (one per save folder); main thread only.
//
// Every setter has reached the disk when it returns (AtomicFileStore::Write),
// or, inside a FolderSyncBatch, when the batch ends.
// A parsed copy of each file is kept and checked against the file's identity
// on every call, so a file replaced behind the serializer's back is read anew.
// A file whose header, checksum or body fails, a file larger than kMaxFileSize
// and a folder in a file's place are damaged (the first two found from the
// size and the header, before the file is read whole): Probe answers
// Damaged, getters answer their fallback, and nothing is written over it
// except by WriteBytes, DeleteFile, RenameFile or CopyFile onto its name.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/storage/atomic_file_store.h"
#include "engine/storage/file_frame.h"
#include "engine/storage/save_document.h"

namespace orin::storage {

enum class FileState : int {
    Missing = 0,
    Sound = 1,
    Damaged = 2,
    Unreadable = 3,  // the system refused to read it: not known to be damaged
};

class SaveFile {
public:
    static constexpr FileMagic kMagic = {'V', 'S', 'A', 'V'};
    static constexpr std::uint32_t kFormatVersion = 1;
    // No save file grows near this; a larger file is damaged unread.
    static constexpr std::uint64_t kMaxFileSize = 64ull << 20;

    explicit SaveFile(std::string folder, FileSystem& fileSystem = FileSystem::Real());
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    AtomicFileStore& store() { return m_store; }

    // --- Probing
    FileState Probe(std::string_view file);
    // The state a file with these bytes would have (a download, say).
    static FileState ProbeBytes(ByteView contents);
    // False for a missing key, file, or a file that is not sound.
    bool KeyExists(std::string_view file, std::string_view key);
    std::vector<std::string> Keys(std::string_view file);

    // --- Reads: the fallback for a missing file or key, a damaged file, or a
    // value of another type (reported).
    std::int32_t GetInt(std::string_view file, std::string_view key, std::int32_t fallback = 0);
    bool GetBool(std::string_view file, std::string_view key, bool fallback = false);
    float GetFloat(std::string_view file, std::string_view key, float fallback = 0.0f);
    std::int64_t GetLong(std::string_view file, std::string_view key, std::int64_t fallback = 0);
    std::string GetString(std::string_view file, std::string_view key, std::string fallback = {});
    std::vector<std::int32_t> GetIntList(std::string_view file, std::string_view key,
                                         std::vector<std::int32_t> fallback = {});
    template <SaveRecord R>
    std::vector<R> GetRecords(std::string_view file, std::string_view key,
                              std::vector<R> fallback = {}) {
        const SaveValue* value = FindTyped(file, key, ValueType::RecordList);
        if (!value) return fallback;
        if (auto records = DecodeRecords<R>(std::get<RecordList>(*value))) return std::move(*records);
        ReportWrongShape(file, key, RecordShape<R>::kName, std::get<RecordList>(*value).shape);
        return fallback;
    }

    // --- Writes (each one durable on return).
    Status SetInt(std::string_view file, std::string_view key, std::int32_t value);
    Status SetBool(std::string_view file, std::string_view key, bool value);
    Status SetFloat(std::string_view file, std::string_view key, float value);
    Status SetLong(std::string_view file, std::string_view key, std::int64_t value);
    Status SetString(std::string_view file, std::string_view key, std::string value);
    Status SetIntList(std::string_view file, std::string_view key, std::vector<std::int32_t> value);
    template <SaveRecord R>
    Status SetRecords(std::string_view file, std::string_view key, const std::vector<R>& records) {
        return SetValue(file, key, EncodeRecords(records));
    }
    Status DeleteKey(std::string_view file, std::string_view key);
    Status DeleteKeysContaining(std::string_view file, std::string_view part);
    // Several changes to one file in one write (a save point). The edit works
    // on a copy; nothing is written when it leaves the contents unchanged.
    Status Update(std::string_view file, const std::function<void(SaveDocument&)>& edit);

    // --- Whole files.
    bool FileExists(std::string_view file);
    Status DeleteFile(std::string_view file);
    Status CopyFile(std::string_view from, std::string_view to);
    Status RenameFile(std::string_view from, std::string_view to);
    // The exact bytes of the file (header included); nullopt when missing.
    std::optional<Bytes> ReadBytes(std::string_view file);
    // Replaces the file with these bytes as they are; probe them first.
    Status WriteBytes(std::string_view file, ByteView contents);
    // The bytes a file holding this document has.
    static Bytes EncodeFile(const SaveDocument& document);

    // What is written, renamed, removed or copied while one lives becomes
    // durable together when it ends: a save point with its backup rotation
    // costs one folder sync instead of six. Each write's data is synced at
    // once, so a crash inside the batch leaves every file old or new, never
    // torn. Check Finish: the batch has not reached the disk before it.
    class FolderSyncBatch {
    public:
        explicit FolderSyncBatch(SaveFile& save) : m_sync(save.m_store) {}
        Status Finish() { return m_sync.Finish(); }

    private:
        AtomicFileStore::DeferredSync m_sync;
    };

private:
    struct Cached {
        FileState state = FileState::Missing;
        SaveDocument document;
        FileStat stat;
    };

    const Cached& Load(std::string_view file);
    const SaveValue* FindTyped(std::string_view file, std::string_view key, ValueType type);
    Status SetValue(std::string_view file, std::string_view key, SaveValue value);
    Status Commit(std::string_view file, SaveDocument document);
    void Forget(std::string_view file);
    void ReportWrongShape(std::string_view file, std::string_view key, std::string_view wanted,
                          std::string_view stored);

    AtomicFileStore m_store;
    std::unordered_map<std::string, Cached> m_cache;
};

}  // namespace orin::storage
