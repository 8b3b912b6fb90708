/*
 * Models what a storage device would keep through a power cut while passing the calls on to a real
 * folder. Calls go through Spend() first, which counts them and refuses them once the limit is
 * reached. The model keeps file bytes by inode number, and two name tables, the current one and
 * the last synced one, with a log of the folder changes between them. Crash() replays some of that
 * log over the synced names, picks the bytes each file keeps, rewrites the real folder and starts
 * the model afresh with Reset().
 */
#include "engine/storage/testing/power_loss_file_system.h"

#include <algorithm>
#include <utility>

#include "engine/core/assert.h"

namespace orin::storage::testing {

// An open file is tied to its inode number, not its name, so writes after a rename still reach the
// right bytes.
class PowerLossFileSystem::File final : public WritableFile {
public:
    File(PowerLossFileSystem& fs, std::uint64_t inode, std::unique_ptr<WritableFile> real)
        : m_fs(fs), m_inode(inode), m_real(std::move(real)) {}

    Status Write(ByteView data) override {
        // The operation is spent before the real file is touched, so a call past the cut changes
        // neither the folder nor the model.
        if (!m_fs.Spend()) return Lost();
        Status written = m_real->Write(data);
        if (written.ok()) {
            Bytes& bytes = m_fs.m_inodes[m_inode].written;
            bytes.insert(bytes.end(), data.begin(), data.end());
        }
        return written;
    }

    // The model decides what a sync keeps, so the device is not asked.
    Status Sync() override {
        if (!m_fs.Spend()) return Lost();
        if (!m_fs.m_fileSyncIgnored) {
            Inode& inode = m_fs.m_inodes[m_inode];
            // Copies everything written so far, which keeps the synced bytes a prefix of the
            // written ones, as Crash() relies on.
            inode.synced = inode.written;
        }
        return Status::Ok();
    }

    Status Close() override {
        // Closing counts as an operation but syncs nothing: bytes without a Sync() can still be
        // lost.
        if (!m_fs.Spend()) return Lost();
        return m_real->Close();
    }

private:
    PowerLossFileSystem& m_fs;
    std::uint64_t m_inode;
    std::unique_ptr<WritableFile> m_real;
};

PowerLossFileSystem::PowerLossFileSystem(std::string folder, FileSystem& real)
    : m_folder(std::move(folder)), m_real(real) {
    Reset();
}

// The fault switches and m_nextInode keep their values, so a new inode number does not repeat an
// earlier one.
void PowerLossFileSystem::Reset() {
    m_operations = 0;
    m_limit = SIZE_MAX;
    m_powerLost = false;
    m_inodes.clear();
    m_names.clear();
    m_unsyncedChanges.clear();
    std::vector<std::string> names;
    if (m_real.ListFolder(m_folder, names).ok()) {
        for (const std::string& name : names) {
            Bytes bytes;
            if (!m_real.ReadFile(m_folder + "/" + name, bytes).ok()) continue;
            const std::uint64_t id = m_nextInode++;
            m_inodes[id] = Inode{bytes, bytes};
            m_names[name] = id;
        }
    }
    m_syncedNames = m_names;
}

void PowerLossFileSystem::CutPowerAfter(std::size_t operations) {
    // Counts from the operations already done: after 5 of them, CutPowerAfter(3) sets the limit to
    // 8, so the ninth call fails.
    m_limit = m_operations + operations;
}

bool PowerLossFileSystem::Spend() {
    // The loss sticks until Reset(), even if CutPowerAfter() raises the limit. powerLost() turns
    // true at the first refused call, not at the last one that succeeds.
    if (m_powerLost || m_operations >= m_limit) {
        m_powerLost = true;
        return false;
    }
    ++m_operations;
    return true;
}

Status PowerLossFileSystem::Lost() { return {StatusCode::IoError, "the power is gone"}; }

std::string PowerLossFileSystem::NameOf(const std::string& path) const {
    // With the folder "save", "save/a.bin" gives "a.bin", while "saves/a" and "save/x/a" trip the
    // assertion.
    const bool inside = path.size() > m_folder.size() + 1 && path.starts_with(m_folder) &&
                        path[m_folder.size()] == '/' &&
                        path.find('/', m_folder.size() + 1) == std::string::npos;
    ORIN_ASSERT(inside, "PowerLossFileSystem: a path outside its folder");
    return path.substr(m_folder.size() + 1);
}

Status PowerLossFileSystem::ReadFile(const std::string& path, Bytes& out) {
    if (!Spend()) return Lost();
    return m_real.ReadFile(path, out);
}

Status PowerLossFileSystem::Stat(const std::string& path, FileStat& out) {
    if (!Spend()) return Lost();
    return m_real.Stat(path, out);
}

Status PowerLossFileSystem::CreateFile(const std::string& path, std::unique_ptr<WritableFile>& out) {
    if (!Spend()) return Lost();
    const std::string name = NameOf(path);
    std::unique_ptr<WritableFile> real;
    Status created = m_real.CreateFile(path, real);
    if (!created.ok()) return created;
    // A fresh inode even for a name in use: until the folder is synced, the synced table still
    // leads to the old file's bytes.
    const std::uint64_t id = m_nextInode++;
    m_inodes[id] = Inode{};
    m_names[name] = id;
    m_unsyncedChanges.push_back({ChangeKind::Create, name, {}, id});
    out = std::make_unique<File>(*this, id, std::move(real));
    return Status::Ok();
}

Status PowerLossFileSystem::Rename(const std::string& from, const std::string& to) {
    if (!Spend()) return Lost();
    const std::string a = NameOf(from), b = NameOf(to);
    Status renamed = m_real.Rename(from, to);
    if (!renamed.ok()) return renamed;
    // The inode moves to the new name with its written and synced bytes. One that `b` named before
    // stays in m_inodes, since the synced names may still lead to it in a crash.
    const std::uint64_t id = m_names.at(a);
    m_names.erase(a);
    m_names[b] = id;
    m_unsyncedChanges.push_back({ChangeKind::Rename, a, b, id});
    return Status::Ok();
}

Status PowerLossFileSystem::Remove(const std::string& path) {
    if (!Spend()) return Lost();
    const std::string name = NameOf(path);
    Status removed = m_real.Remove(path);
    if (!removed.ok()) return removed;
    const std::uint64_t id = m_names.at(name);
    // Only the name goes; the inode's bytes stay for another link or for a crash that loses this
    // removal.
    m_names.erase(name);
    m_unsyncedChanges.push_back({ChangeKind::Remove, name, {}, id});
    return Status::Ok();
}

Status PowerLossFileSystem::Link(const std::string& from, const std::string& to) {
    if (!Spend()) return Lost();
    if (m_linksUnsupported) return {StatusCode::Unsupported, "no hard links on this volume"};
    const std::string a = NameOf(from), b = NameOf(to);
    Status linked = m_real.Link(from, to);
    if (!linked.ok()) return linked;
    const std::uint64_t id = m_names.at(a);
    m_names[b] = id;
    m_unsyncedChanges.push_back({ChangeKind::Link, a, b, id});
    return Status::Ok();
}

Status PowerLossFileSystem::SyncFolder(const std::string& folder) {
    if (!Spend()) return Lost();
    // Another folder, or a sync set to be ignored, still answers Ok but leaves the changes open to
    // loss. Syncing the folder does not sync the data of its files.
    if (folder == m_folder && !m_folderSyncIgnored) {
        m_syncedNames = m_names;
        m_unsyncedChanges.clear();
    }
    return Status::Ok();
}

Status PowerLossFileSystem::ListFolder(const std::string& folder, std::vector<std::string>& names) {
    if (!Spend()) return Lost();
    return m_real.ListFolder(folder, names);
}

Status PowerLossFileSystem::CreateFolder(const std::string& folder) {
    if (!Spend()) return Lost();
    return m_real.CreateFolder(folder);
}

void PowerLossFileSystem::Crash(CrashMode mode, std::mt19937& random) {
    // Which unsynced folder changes reached the device.
    std::vector<bool> kept(m_unsyncedChanges.size(), false);
    if (mode == CrashMode::OrderedPrefix) {
        const std::size_t n =
            std::uniform_int_distribution<std::size_t>(0, kept.size())(random);
        std::fill(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(n), true);
    } else if (mode == CrashMode::AnySubset) {
        for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = (random() & 1u) != 0;
    }
    std::map<std::string, std::uint64_t> names = m_syncedNames;
    for (std::size_t i = 0; i < m_unsyncedChanges.size(); ++i) {
        if (!kept[i]) continue;
        const Change& c = m_unsyncedChanges[i];
        auto at = names.find(c.name);
        // An earlier change may have been dropped. If the creation of "a.tmp" was lost, a kept
        // rename of it to "a" has nothing to move and the old "a" stays. Comparing the inode also
        // rules out a different file under the same name.
        const bool present = at != names.end() && at->second == c.inode;
        switch (c.kind) {
            case ChangeKind::Create: names[c.name] = c.inode; break;
            case ChangeKind::Rename:
                if (present) {
                    names.erase(at);
                    names[c.target] = c.inode;
                }
                break;
            case ChangeKind::Remove:
                if (present) names.erase(at);
                break;
            // The change carries the inode, so the new name can survive without the old one.
            case ChangeKind::Link: names[c.target] = c.inode; break;
        }
    }

    // What each surviving file holds. Files are written once, front to back,
    // so the synced bytes are always a prefix of the written ones.
    std::map<std::uint64_t, Bytes> contents;
    for (const auto& [name, id] : names) {
        // Hard links share an inode, so its bytes are chosen once and both names hold the same.
        if (contents.count(id)) continue;
        const Inode& inode = m_inodes.at(id);
        Bytes bytes = inode.synced;
        if (inode.written != inode.synced && mode != CrashMode::DropUnsynced) {
            const std::size_t from = inode.synced.size();
            const std::size_t to = inode.written.size();
            switch (random() % 4) {
                case 0: break;  // dropped
                case 1: bytes = inode.written; break;
                case 2: {       // torn: a prefix of the unsynced bytes
                    // With 100 bytes synced and 160 written, the cut falls from 100 to 160, so the
                    // synced bytes stay whole.
                    const std::size_t cut =
                        std::uniform_int_distribution<std::size_t>(from, to)(random);
                    bytes.assign(inode.written.begin(),
                                 inode.written.begin() + static_cast<std::ptrdiff_t>(cut));
                    break;
                }
                default:        // the length reached the device, the data did not
                    bytes = inode.written;
                    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), 0);
                    break;
            }
        }
        contents[id] = std::move(bytes);
    }

    // Clears and rewrites through m_real, so this neither counts as operations nor fails from the
    // lost power.
    std::vector<std::string> present;
    if (m_real.ListFolder(m_folder, present).ok()) {
        for (const std::string& name : present) (void)m_real.Remove(m_folder + "/" + name);
    }
    for (const auto& [name, id] : names) {
        std::unique_ptr<WritableFile> file;
        const std::string path = m_folder + "/" + name;
        const bool created = m_real.CreateFile(path, file).ok();
        ORIN_ASSERT(created, "PowerLossFileSystem::Crash(): cannot rewrite the folder");
        const bool written = file->Write(contents[id]).ok() && file->Close().ok();
        ORIN_ASSERT(written, "PowerLossFileSystem::Crash(): cannot rewrite the folder");
    }
    // Makes the rewritten folder the new synced state and turns the power back on.
    Reset();
}

}  // namespace orin::storage::testing
