/*
 * Carries out the storage layer's file operations with POSIX calls and turns their errno into a
 * Status that names the path. New files are opened with O_EXCL and written through a
 * PosixWritableFile, which holds the descriptor; the reading calls turn down what fstat shows is
 * not a plain file. To put a new file in place durably, the order is CreateFile, Write, Sync,
 * Close, Rename, SyncFolder: Sync covers the bytes, SyncFolder the name.
 */
#include "engine/storage/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <cerrno>
#include <cstring>

namespace orin::storage {

namespace {

// Takes the error as an argument because later calls, even close, may change errno. ENOTDIR counts
// as NotFound like ENOENT: with a plain file in the middle of the path, nothing can exist under
// it.
Status Failure(const char* what, const std::string& path, int error) {
    const StatusCode code =
        (error == ENOENT || error == ENOTDIR) ? StatusCode::NotFound : StatusCode::IoError;
    return {code, std::string(what) + " '" + path + "': " + std::strerror(error)};
}

// Runs the call again as long as a signal interrupts it. The call must report failure as a
// negative result with errno set, and it runs whole each time, so its arguments are worked out
// afresh.
template <class F>
auto Retry(F call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

// Gives 0, or a negative result with errno set. When the fuller Apple request fails, plain fsync
// still runs and its result is the answer.
int FullSync(int fd) {
#if defined(__APPLE__)
    // fsync on Apple systems stops at the drive's cache.
    if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
    return Retry([&] { return ::fsync(fd); });
}

class PosixWritableFile final : public WritableFile {
public:
    PosixWritableFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~PosixWritableFile() override {
        if (m_fd >= 0) ::close(m_fd);
    }

    // write may take fewer bytes than offered, so the loop goes on from what was taken: if 4096 of
    // 10000 bytes went in, the next call offers the 5904 left. Empty data makes no call and
    // succeeds.
    Status Write(ByteView data) override {
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n =
                Retry([&] { return ::write(m_fd, data.data() + done, data.size() - done); });
            if (n < 0) return Failure("cannot write", m_path, errno);
            done += static_cast<std::size_t>(n);
        }
        return Status::Ok();
    }

    Status Sync() override {
        if (FullSync(m_fd) != 0) return Failure("cannot sync", m_path, errno);
        return Status::Ok();
    }

    Status Close() override {
        // m_fd is cleared before the close so the destructor cannot close the same number again;
        // by then it may belong to another file.
        const int fd = m_fd;
        m_fd = -1;
        // close is not retried: on Linux the descriptor is gone even after EINTR.
        if (::close(fd) != 0 && errno != EINTR) return Failure("cannot close", m_path, errno);
        return Status::Ok();
    }

private:
    int m_fd;
    std::string m_path;
};

}  // namespace

FileSystem& FileSystem::Real() {
    static PosixFileSystem real;  // holds no state
    return real;
}

Status PosixFileSystem::ReadFile(const std::string& path, Bytes& out) {
    out.clear();
    const int fd = Retry([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) return Failure("cannot open", path, errno);
    struct stat st {};
    // Opening a folder read-only succeeds, so the type is checked, and on the open descriptor,
    // where the path can no longer lead to another file.
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {StatusCode::IoError, "not a regular file '" + path + "'"};
    }
    // The size is only a hint for the allocation. The loop runs until read gives 0, so a file that
    // grew since fstat is still read to its end.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[16384];
    for (;;) {
        const ssize_t n = Retry([&] { return ::read(fd, buffer, sizeof buffer); });
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            out.clear();
            return Failure("cannot read", path, error);
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return Status::Ok();
}

Status PosixFileSystem::ReadFileHead(const std::string& path, std::size_t count, Bytes& out) {
    out.clear();
    const int fd = Retry([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) return Failure("cannot open", path, errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {StatusCode::IoError, "not a regular file '" + path + "'"};
    }
    // Reads straight into the buffer, then trims it: with count 32 and a file of 20 bytes, done
    // stops at 20 and out shrinks to 20. That still counts as Ok, so the caller has to check the
    // length.
    out.resize(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = Retry([&] { return ::read(fd, out.data() + done, count - done); });
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            out.clear();
            return Failure("cannot read", path, error);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    ::close(fd);
    return Status::Ok();
}

Status PosixFileSystem::Stat(const std::string& path, FileStat& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Failure("cannot stat", path, errno);
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    // Seconds are widened to 64 bits before the multiplication: 5 s and 250 ns become 5000000250,
    // more than 32 bits hold.
    out.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    out.regular = S_ISREG(st.st_mode);
    return Status::Ok();
}

Status PosixFileSystem::CreateFile(const std::string& path, std::unique_ptr<WritableFile>& out) {
    // Saves are the player's own data: readable by the game's user only.
    const int fd = Retry(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
    if (fd < 0) return Failure("cannot create", path, errno);
    out = std::make_unique<PosixWritableFile>(fd, path);
    return Status::Ok();
}

Status PosixFileSystem::Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return Failure("cannot rename", from, errno);
    return Status::Ok();
}

Status PosixFileSystem::Remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return Failure("cannot remove", path, errno);
    return Status::Ok();
}

Status PosixFileSystem::Link(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return Status::Ok();
    const int error = errno;
    // Volumes without hard links (FAT, some mobile storage) say so in several ways.
    if (error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == EMLINK ||
        error == ENOSYS) {
        return {StatusCode::Unsupported, std::string("cannot link '") + from + "': " + std::strerror(error)};
    }
    // Other errors, such as EEXIST for a taken name, are real failures and not a sign that the
    // volume lacks links.
    return Failure("cannot link", from, error);
}

namespace {

// Fills `to` from `from`, both open at offset 0: blocks shared copy-on-write
// where the volume can, else a copy inside the kernel, else through a buffer.
bool CopyContents(int from, int to, off_t size, int& error) {
#if defined(__linux__)
    if (::ioctl(to, FICLONE, from) == 0) return true;
    off_t done = 0;
    bool kernelCopy = true;
    while (kernelCopy && done < size) {
        const ssize_t n = Retry([&] {
            // Null offsets make the kernel advance both descriptors' own positions, so each call
            // goes on where the last one ended.
            return ::copy_file_range(from, nullptr, to, nullptr, static_cast<std::size_t>(size - done), 0);
        });
        if (n < 0) {
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
                error = errno;
                return false;
            }
            kernelCopy = false;  // not here: the buffer copy below goes on from where it stopped
        } else if (n == 0) {
            break;  // the source got shorter while it was copied
        } else {
            done += n;
        }
    }
    if (kernelCopy) return true;
    // Both positions are set to the count already copied, so the buffer copy neither repeats nor
    // leaves out bytes.
    if (::lseek(from, done, SEEK_SET) < 0 || ::lseek(to, done, SEEK_SET) < 0) {
        error = errno;
        return false;
    }
#else
    (void)size;
#endif
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = Retry([&] { return ::read(from, buffer, sizeof buffer); });
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0) return true;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = Retry([&] { return ::write(to, buffer + written, static_cast<std::size_t>(n - written)); });
            if (w < 0) {
                error = errno;
                return false;
            }
            written += w;
        }
    }
}

}  // namespace

Status PosixFileSystem::CopyFile(const std::string& from, const std::string& to) {
    const int source = Retry([&] { return ::open(from.c_str(), O_RDONLY | O_CLOEXEC); });
    if (source < 0) return Failure("cannot open", from, errno);
    struct stat st {};
    if (::fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(source);
        return {StatusCode::IoError, "not a regular file '" + from + "'"};
    }
    const int target =
        Retry([&] { return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
    if (target < 0) {
        const int error = errno;
        ::close(source);
        return Failure("cannot create", to, error);
    }
    int error = 0;
    Status status = Status::Ok();
    if (!CopyContents(source, target, st.st_size, error)) status = Failure("cannot copy", from, error);
    // The sync runs only after a full copy, and a close error counts only while status is still
    // ok, so the first failure is the one returned. Both descriptors are closed either way.
    if (status.ok() && FullSync(target) != 0) status = Failure("cannot sync", to, errno);
    ::close(source);
    if (::close(target) != 0 && errno != EINTR && status.ok()) status = Failure("cannot close", to, errno);
    return status;
}

Status PosixFileSystem::SyncFolder(const std::string& folder) {
    const int fd = Retry([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return Failure("cannot open folder", folder, errno);
    const int result = FullSync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0) return Failure("cannot sync folder", folder, error);
    return Status::Ok();
}

Status PosixFileSystem::ListFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return Failure("cannot list", folder, errno);
    while (const dirent* entry = ::readdir(dir)) {
        // Copied because the next readdir may overwrite the entry. Names come without the folder's
        // path, subfolders included, in no set order.
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return Status::Ok();
}

Status PosixFileSystem::CreateFolder(const std::string& folder) {
    std::string path;
    std::size_t at = 0;
    // Makes each prefix that ends before a slash, then the whole path: for "/a/b" the first round
    // finds the slash at 2 and makes "/a", the second finds none and makes "/a/b". The position
    // moves on before the continue, otherwise a skipped prefix would loop forever.
    while (at != std::string::npos) {
        const std::size_t next = folder.find('/', at + 1);
        path = folder.substr(0, next);
        at = next;
        if (path.empty() || path == "/") continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            return Failure("cannot create folder", path, errno);
        }
    }
    // EEXIST was let pass without asking what exists, so this check tells a folder from a plain
    // file of that name. An empty path makes nothing and fails here.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return {StatusCode::IoError, "not a folder '" + folder + "'"};
    }
    return Status::Ok();
}

}  // namespace orin::storage
