/*
 * Builds a partial read and a file copy from the simpler file calls, holding the whole file in
 * memory for both.
 */
#include "engine/storage/file_system.h"

namespace orin::storage {

Status FileSystem::ReadFileHead(const std::string& path, std::size_t count, Bytes& out) {
    Status read = ReadFile(path, out);
    if (read.ok() && out.size() > count) out.resize(count);
    return read;
}

Status FileSystem::CopyFile(const std::string& from, const std::string& to) {
    Bytes contents;
    if (Status read = ReadFile(from, contents); !read.ok()) return read;
    std::unique_ptr<WritableFile> file;
    if (Status created = CreateFile(to, file); !created.ok()) return created;
    Status status = file->Write(contents);
    if (status.ok()) status = file->Sync();
    // Close runs even after a failure, but the earlier failure wins; a partial target is left for
    // the caller to remove.
    Status closed = file->Close();
    return status.ok() ? closed : status;
}

}  // namespace orin::storage
