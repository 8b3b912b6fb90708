/*
 * Keeps a folder of named files through a FileSystem. The calls that take a name check it first
 * and turn it into a path with PathOf. Those that replace contents build a temporary file beside
 * the target and rename it into place. Successful changes end in FolderChanged, which marks the
 * folder dirty and either syncs it at once or, while a DeferredSync is open, leaves that to the
 * end of the outermost scope. The flags and the depth counter have no lock, so calls must not
 * overlap.
 */
#include "engine/storage/atomic_file_store.h"

#include <algorithm>
#include <utility>

#include "engine/core/assert.h"
#include "engine/core/report.h"

namespace orin::storage {

namespace {

// A failure on the temporary file a write goes through, told about the
// folder: the temporary's name means nothing to someone reading the log.
Status InFolder(const Status& failure, const std::string& folder) {
    // Keeps the failure's code and its cause. "cannot open '/s/a.orin-tmp': disk full" for folder
    // "/s" becomes "cannot write in the save folder '/s': disk full"; the last "': " is sought, so
    // a quote inside the path does not cut it short.
    const std::string& message = failure.message();
    const std::size_t cause = message.rfind("': ");
    return {failure.code(), "cannot write in the save folder '" + folder + "'" +
                                (cause == std::string::npos ? ": " + message : message.substr(cause + 1))};
}

}  // namespace

// Trailing slashes go, since PathOf adds its own: "/saves//" becomes "/saves". The size check in
// the loop keeps the root "/" from becoming empty. The file system is held by reference and must
// outlive the store.
AtomicFileStore::AtomicFileStore(std::string folder, FileSystem& fileSystem)
    : m_folder(std::move(folder)), m_fs(fileSystem) {
    ORIN_ASSERT(!m_folder.empty(), "AtomicFileStore::AtomicFileStore(): empty folder");
    while (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
}

std::string AtomicFileStore::PathOf(std::string_view name) const {
    std::string path = m_folder;
    path += '/';
    path += name;
    return path;
}

bool AtomicFileStore::IsTemporaryName(std::string_view name) {
    return name.size() > kTemporarySuffix.size() && name.ends_with(kTemporarySuffix);
}

// Refuses names that could leave the folder or clash with a temporary, which the next write to its
// target would remove.
void AtomicFileStore::CheckName(std::string_view name, const char* call) const {
    // Names come from the game's code, never from players or servers.
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find('/') == std::string_view::npos &&
                       name.find('\0') == std::string_view::npos && !IsTemporaryName(name);
    ORIN_ASSERT(plain, call);
}

Status AtomicFileStore::Read(std::string_view name, Bytes& out) {
    CheckName(name, "AtomicFileStore::Read(): not a plain file name");
    return m_fs.ReadFile(PathOf(name), out);
}

Status AtomicFileStore::ReadHead(std::string_view name, std::size_t count, Bytes& out) {
    CheckName(name, "AtomicFileStore::ReadHead(): not a plain file name");
    return m_fs.ReadFileHead(PathOf(name), count, out);
}

Status AtomicFileStore::Stat(std::string_view name, FileStat& out) {
    CheckName(name, "AtomicFileStore::Stat(): not a plain file name");
    return m_fs.Stat(PathOf(name), out);
}

bool AtomicFileStore::Exists(std::string_view name) {
    FileStat st;
    // Any failure of Stat counts as absent, not just NotFound.
    return Stat(name, st).ok();
}

// Lists the folder only to learn whether it is there. Success is remembered, so later writes skip
// the check; a failure is not, so the next write checks again.
Status AtomicFileStore::EnsureFolder() {
    if (m_folderKnown) return Status::Ok();
    std::vector<std::string> ignored;
    Status listed = m_fs.ListFolder(m_folder, ignored);
    if (listed.code() == StatusCode::NotFound) {
        if (Status made = m_fs.CreateFolder(m_folder); !made.ok()) return made;
        // The new folder's own entry lives in its parent.
        const std::size_t slash = m_folder.find_last_of('/');
        if (slash != std::string::npos) {
            // "/data/saves" gives "/data" and "/saves" gives "/"; a relative name without a slash
            // has no parent to sync here.
            const std::string parent = slash == 0 ? "/" : m_folder.substr(0, slash);
            if (Status synced = m_fs.SyncFolder(parent); !synced.ok()) return synced;
        }
    } else if (!listed.ok()) {
        return listed;
    }
    m_folderKnown = true;
    return Status::Ok();
}

Status AtomicFileStore::SyncFolder() {
    Status synced = m_fs.SyncFolder(m_folder);
    // After a failed sync the mark stays, so a later Flush tries again.
    if (synced.ok()) m_folderDirty = false;
    return synced;
}

Status AtomicFileStore::FolderChanged() {
    m_folderDirty = true;
    // Ok here means only that the change was made; whether it is durable is answered by the end of
    // the scope.
    if (m_deferDepth > 0) return Status::Ok();
    return SyncFolder();
}

Status AtomicFileStore::WriteTemporaryThenRename(const std::string& path, ByteView contents) {
    const std::string temporary = path + std::string(kTemporarySuffix);
    // A temporary left by a crash may be a hard link to a live file: it is
    // removed, never opened.
    if (Status removed = m_fs.Remove(temporary);
        !removed.ok() && removed.code() != StatusCode::NotFound) {
        return InFolder(removed, m_folder);
    }
    std::unique_ptr<WritableFile> file;
    if (Status created = m_fs.CreateFile(temporary, file); !created.ok()) return InFolder(created, m_folder);
    Status status = file->Write(contents);
    // The data must be on disk before the rename, or a power cut could leave the live name on an
    // incomplete file.
    if (status.ok()) status = file->Sync();
    // Closes even after a failed write or sync, but the earlier failure is the one reported. A
    // failed close also prevents the rename, so the old file stays.
    Status closed = file->Close();
    if (status.ok()) status = std::move(closed);
    file.reset();
    if (status.ok()) status = m_fs.Rename(temporary, path);
    if (!status.ok()) {
        (void)m_fs.Remove(temporary);
        return InFolder(status, m_folder);
    }
    m_folderDirty = true;
    return Status::Ok();
}

Status AtomicFileStore::Write(std::string_view name, ByteView contents) {
    CheckName(name, "AtomicFileStore::Write(): not a plain file name");
    if (Status ready = EnsureFolder(); !ready.ok()) return ready;
    if (Status written = WriteTemporaryThenRename(PathOf(name), contents); !written.ok()) {
        return written;
    }
    return FolderChanged();
}

Status AtomicFileStore::Remove(std::string_view name) {
    CheckName(name, "AtomicFileStore::Remove(): not a plain file name");
    Status removed = m_fs.Remove(PathOf(name));
    // Nothing changed in the folder, so no sync is needed.
    if (removed.code() == StatusCode::NotFound) return Status::Ok();
    if (!removed.ok()) return removed;
    return FolderChanged();
}

Status AtomicFileStore::Rename(std::string_view from, std::string_view to) {
    CheckName(from, "AtomicFileStore::Rename(): not a plain file name");
    CheckName(to, "AtomicFileStore::Rename(): not a plain file name");
    // Renaming a file to itself changes nothing, so it only answers whether the file exists and
    // leaves the folder unmarked.
    if (from == to) return Exists(from) ? Status::Ok()
                                        : Status(StatusCode::NotFound, "no file '" + PathOf(from) + "'");
    if (Status renamed = m_fs.Rename(PathOf(from), PathOf(to)); !renamed.ok()) return renamed;
    return FolderChanged();
}

Status AtomicFileStore::Copy(std::string_view from, std::string_view to) {
    CheckName(from, "AtomicFileStore::Copy(): not a plain file name");
    CheckName(to, "AtomicFileStore::Copy(): not a plain file name");
    if (from == to) return Exists(from) ? Status::Ok()
                                        : Status(StatusCode::NotFound, "no file '" + PathOf(from) + "'");
    const std::string source = PathOf(from);
    const std::string target = PathOf(to);
    const std::string temporary = target + std::string(kTemporarySuffix);
    if (Status removed = m_fs.Remove(temporary);
        !removed.ok() && removed.code() != StatusCode::NotFound) {
        return InFolder(removed, m_folder);
    }
    Status copied = m_fs.CopyFile(source, temporary);
    // NotFound passes through unchanged, so the caller still learns that the source is missing
    // instead of reading about a failed write.
    if (!copied.ok() && copied.code() != StatusCode::NotFound) copied = InFolder(copied, m_folder);
    if (copied.ok()) copied = m_fs.Rename(temporary, target);
    if (!copied.ok()) {
        (void)m_fs.Remove(temporary);
        return copied;
    }
    return FolderChanged();
}

Status AtomicFileStore::List(std::vector<std::string>& names) {
    Status listed = m_fs.ListFolder(m_folder, names);
    // Write creates the folder on first use, so a missing one simply means nothing is stored yet.
    if (listed.code() == StatusCode::NotFound) {
        names.clear();
        return Status::Ok();
    }
    std::erase_if(names, [](const std::string& n) { return IsTemporaryName(n); });
    std::sort(names.begin(), names.end());
    return listed;
}

Status AtomicFileStore::Flush() {
    // Does not look at the defer depth: called inside a scope, it syncs the changes made so far.
    if (!m_folderDirty) return Status::Ok();
    return SyncFolder();
}

AtomicFileStore::DeferredSync::DeferredSync(AtomicFileStore& store) : m_store(&store) {
    ++m_store->m_deferDepth;
}

AtomicFileStore::DeferredSync::~DeferredSync() {
    if (!m_store) return;
    Status finished = Finish();
    if (!finished.ok()) ReportError("storage: " + finished.message());
}

Status AtomicFileStore::DeferredSync::Finish() {
    if (!m_store) return Status::Ok();
    // Clearing the pointer first makes a second Finish, or the destructor after it, do nothing, so
    // the depth drops once per scope.
    AtomicFileStore* store = std::exchange(m_store, nullptr);
    // With two nested scopes the inner one takes the depth from 2 to 1 and returns Ok without a
    // sync; the outer one reaches 0 and flushes.
    if (--store->m_deferDepth > 0) return Status::Ok();
    return store->Flush();
}

}  // namespace orin::storage
