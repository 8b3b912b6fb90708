#pragma once
// The crash-safe file layer under save files and preferences: one folder of
// named files on a FileSystem. A write goes to a temporary file that is
// synced, renamed over the old file, and the folder is synced before Write
// returns, so after a power cut a file holds either its old or its new bytes.
// Owned by SaveFile or SecurePrefs; main thread only.
//
// Writes, renames, removals and copies are durable when they return, except
// inside a DeferredSync scope: there each write still syncs its data at once,
// but the folder is synced once, when the scope ends (a save point with its
// backup rotation). Until then every file holds its old or its new contents.

#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/file_system.h"

namespace orin::storage {

class AtomicFileStore {
public:
    AtomicFileStore(std::string folder, FileSystem& fileSystem);
    AtomicFileStore(const AtomicFileStore&) = delete;
    AtomicFileStore& operator=(const AtomicFileStore&) = delete;

    const std::string& folder() const { return m_folder; }
    FileSystem& fileSystem() { return m_fs; }
    std::string PathOf(std::string_view name) const;

    // Suffix of the temporary file a write goes through; never a stored name.
    static constexpr std::string_view kTemporarySuffix = ".orin-tmp";
    static bool IsTemporaryName(std::string_view name);

    Status Read(std::string_view name, Bytes& out);
    // At most the first `count` bytes.
    Status ReadHead(std::string_view name, std::size_t count, Bytes& out);
    Status Stat(std::string_view name, FileStat& out);
    bool Exists(std::string_view name);

    Status Write(std::string_view name, ByteView contents);
    // Removing a file that does not exist is Ok.
    Status Remove(std::string_view name);
    // Replaces `to`; NotFound when `from` does not exist.
    Status Rename(std::string_view from, std::string_view to);
    // Replaces `to` with a copy of the contents of `from`: a file of its own
    // (synced before it takes the name), never a second name of `from`, so a
    // change made in place to one of them, by anyone, never reaches the other.
    Status Copy(std::string_view from, std::string_view to);
    // Stored names, temporaries left by an interrupted write excluded.
    Status List(std::vector<std::string>& names);
    // Syncs the folder if a deferred change is waiting.
    Status Flush();

    class DeferredSync {
    public:
        explicit DeferredSync(AtomicFileStore& store);
        ~DeferredSync();
        DeferredSync(const DeferredSync&) = delete;
        DeferredSync& operator=(const DeferredSync&) = delete;
        // Ends the scope early and answers how the folder sync went.
        Status Finish();

    private:
        AtomicFileStore* m_store;
    };

private:
    void CheckName(std::string_view name, const char* call) const;
    Status EnsureFolder();
    Status FolderChanged();
    Status WriteTemporaryThenRename(const std::string& path, ByteView contents);
    Status SyncFolder();

    std::string m_folder;
    FileSystem& m_fs;
    bool m_folderKnown = false;
    int m_deferDepth = 0;
    bool m_folderDirty = false;
};

}  // namespace orin::storage
