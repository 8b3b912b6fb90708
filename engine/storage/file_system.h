#pragma once
// Every file operation of the storage layer goes through FileSystem, so tests
// can stand a power cut or a torn write after any single operation. The real
// implementation is PosixFileSystem; paths are full paths. Calls block and
// return when the operating system has answered.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/crypto/bytes.h"
#include "engine/storage/status.h"

namespace orin::storage {

using crypto::ByteView;
using crypto::Bytes;

// Enough of a file's metadata to tell whether it changed since it was read:
// every write of the layer makes a new file, so the inode and change time move.
struct FileStat {
    std::uint64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    // False for a folder or anything else that is not a plain file.
    bool regular = true;
    bool operator==(const FileStat&) const = default;
};

// A file open for writing. Destroying it closes it if Close was not called.
class WritableFile {
public:
    virtual ~WritableFile() = default;
    virtual Status Write(ByteView data) = 0;
    // Returns when the written data is on the device.
    virtual Status Sync() = 0;
    virtual Status Close() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The real file system of the machine (stateless, shared).
    static FileSystem& Real();

    virtual Status ReadFile(const std::string& path, Bytes& out) = 0;
    // At most the first `count` bytes of the file (fewer when it is shorter),
    // so a header can be checked without reading a file of any size.
    virtual Status ReadFileHead(const std::string& path, std::size_t count, Bytes& out);
    virtual Status Stat(const std::string& path, FileStat& out) = 0;
    // Creates a new file; fails when the name exists, so an old file (or one
    // of its hard links) is never truncated in place.
    virtual Status CreateFile(const std::string& path, std::unique_ptr<WritableFile>& out) = 0;
    // Replaces `to` when it exists (atomic on the same volume).
    virtual Status Rename(const std::string& from, const std::string& to) = 0;
    virtual Status Remove(const std::string& path) = 0;
    // A second name for the same file; Unsupported where the volume has none.
    virtual Status Link(const std::string& from, const std::string& to) = 0;
    // A new file `to` (failing when the name exists, as CreateFile) holding
    // the bytes of `from`, its data on the device when this returns. An
    // independent copy: a later change made in place to either file never
    // shows in the other. The base reads, writes and syncs through the calls
    // above; the real file system copies inside the kernel or shares the
    // blocks copy-on-write where the volume can.
    virtual Status CopyFile(const std::string& from, const std::string& to);
    // Returns when the folder's entries (creations, renames, removals) are on
    // the device.
    virtual Status SyncFolder(const std::string& folder) = 0;
    virtual Status ListFolder(const std::string& folder, std::vector<std::string>& names) = 0;
    // Creates the folder and any missing parent.
    virtual Status CreateFolder(const std::string& folder) = 0;
};

}  // namespace orin::storage
