#pragma once
// FileSystem over POSIX calls: open/write/fsync/rename/unlink/link, fsync of
// the folder for its entries, copies by reflink or copy_file_range where the
// system has them. Stateless; FileSystem::Real() is one of these.
// Interrupted calls are retried; short writes continue.

#include "engine/storage/file_system.h"

namespace orin::storage {

class PosixFileSystem final : public FileSystem {
public:
    Status ReadFile(const std::string& path, Bytes& out) override;
    Status ReadFileHead(const std::string& path, std::size_t count, Bytes& out) override;
    Status Stat(const std::string& path, FileStat& out) override;
    Status CreateFile(const std::string& path, std::unique_ptr<WritableFile>& out) override;
    Status Rename(const std::string& from, const std::string& to) override;
    Status Remove(const std::string& path) override;
    Status Link(const std::string& from, const std::string& to) override;
    Status CopyFile(const std::string& from, const std::string& to) override;
    Status SyncFolder(const std::string& folder) override;
    Status ListFolder(const std::string& folder, std::vector<std::string>& names) override;
    Status CreateFolder(const std::string& folder) override;
};

}  // namespace orin::storage
