#pragma once
// A FileSystem for tests that stands a power cut. It passes every call to the
// real file system of one folder and models, beside it, what the device would
// keep: file data only once the file is synced, folder entries (creations,
// renames, removals, links) only once the folder is synced. After a set number
// of operations the power goes: every later call fails. Crash() then rewrites
// the real folder to one state the device could hold after the cut, dropping
// or tearing what was not synced, and the code under test recovers from it
// with the real file system. One folder, flat; main thread only.

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/file_system.h"

namespace orin::storage::testing {

enum class CrashMode : int {
    DropUnsynced = 0,   // nothing that was not synced survives
    OrderedPrefix = 1,  // the first few unsynced folder changes survive; data kept, dropped or torn
    AnySubset = 2,      // any unsynced folder changes survive; data kept, dropped or torn
};

class PowerLossFileSystem final : public FileSystem {
public:
    explicit PowerLossFileSystem(std::string folder, FileSystem& real = FileSystem::Real());

    // Takes the folder's present contents as what is on the device, and
    // counts operations from zero again with the power on for good.
    void Reset();
    // Operations 1..n succeed; from n + 1 on the power is gone.
    void CutPowerAfter(std::size_t operations);
    std::size_t operations() const { return m_operations; }
    bool powerLost() const { return m_powerLost; }

    // Faults that make a sound store lose data, to prove a check can fail.
    void SetFileSyncIgnored(bool ignored) { m_fileSyncIgnored = ignored; }
    void SetFolderSyncIgnored(bool ignored) { m_folderSyncIgnored = ignored; }
    // A volume without hard links.
    void SetLinksUnsupported(bool unsupported) { m_linksUnsupported = unsupported; }

    // The power cut: rewrites the folder to a state the device could hold,
    // chosen by `mode` and `random`, then Reset().
    void Crash(CrashMode mode, std::mt19937& random);

    Status ReadFile(const std::string& path, Bytes& out) override;
    Status Stat(const std::string& path, FileStat& out) override;
    Status CreateFile(const std::string& path, std::unique_ptr<WritableFile>& out) override;
    Status Rename(const std::string& from, const std::string& to) override;
    Status Remove(const std::string& path) override;
    Status Link(const std::string& from, const std::string& to) override;
    Status SyncFolder(const std::string& folder) override;
    Status ListFolder(const std::string& folder, std::vector<std::string>& names) override;
    Status CreateFolder(const std::string& folder) override;

private:
    class File;
    friend class File;

    struct Inode {
        Bytes synced;
        Bytes written;
    };
    enum class ChangeKind : int { Create = 0, Rename = 1, Remove = 2, Link = 3 };
    struct Change {
        ChangeKind kind;
        std::string name;
        std::string target;  // Rename and Link
        std::uint64_t inode;
    };

    // False (and the power is gone) when this operation is past the cut.
    bool Spend();
    static Status Lost();
    std::string NameOf(const std::string& path) const;

    std::string m_folder;
    FileSystem& m_real;
    std::size_t m_operations = 0;
    std::size_t m_limit = SIZE_MAX;
    bool m_powerLost = false;
    bool m_fileSyncIgnored = false;
    bool m_folderSyncIgnored = false;
    bool m_linksUnsupported = false;

    std::uint64_t m_nextInode = 1;
    std::map<std::uint64_t, Inode> m_inodes;
    std::map<std::string, std::uint64_t> m_syncedNames;
    std::map<std::string, std::uint64_t> m_names;
    std::vector<Change> m_unsyncedChanges;
};

}  // namespace orin::storage::testing
