#include "engine/net/data_folder_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace orin::net {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsPlainUrlByte(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr && c != '\0';
}

bool HasDotDot(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

std::string RealPath(const std::string& path, int& err) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) {
        err = errno;
        return {};
    }
    err = 0;
    return buffer;
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

bool DataFolderReader::PathFromUrl(std::string_view url, std::string& path, std::string& error) {
    path.clear();
    if (!url.empty() && url.front() == '/' && (url.size() == 1 || url[1] != '/')) {
        if (url.find('\0') != std::string_view::npos) {
            error = "file path holds a NUL byte";
            return false;
        }
        path.assign(url);
        return true;
    }
    constexpr std::string_view kScheme = "file://";
    if (url.size() < kScheme.size()) {
        error = "not a file address";
        return false;
    }
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kScheme[i]) {
            error = "not a file address";
            return false;
        }
    }
    std::string_view rest = url.substr(kScheme.size());
    const std::size_t end = rest.find_first_of("?#");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash == std::string_view::npos ? rest.size() : slash);
    if (!host.empty() && host != "localhost") {
        error = "file address names another host";
        return false;
    }
    if (slash == std::string_view::npos) {
        error = "file address has no path";
        return false;
    }
    std::string_view encoded = rest.substr(slash);
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '%') {
            const int hi = i + 2 < encoded.size() ? HexValue(encoded[i + 1]) : -1;
            const int lo = i + 2 < encoded.size() ? HexValue(encoded[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                error = "file address has a bad %-escape";
                return false;
            }
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (c == '\0') {
            error = "file address holds a NUL byte";
            return false;
        }
        path += c;
    }
    return true;
}

DataFolderReader::Result DataFolderReader::Read(std::string_view url, const std::string& root,
                                                std::size_t maxBytes) {
    Result r;
    std::string path;
    if (!PathFromUrl(url, path, r.error)) return r;
    const std::string named = "\"" + path + "\"";
    if (root.empty()) {
        r.error = "no data folder is set: file " + named + " refused";
        return r;
    }
    if (HasDotDot(path)) {
        r.error = "file " + named + " refused: the path climbs out with \"..\"";
        return r;
    }
    int err = 0;
    const std::string realRoot = RealPath(root, err);
    if (realRoot.empty()) {
        r.error = "the data folder \"" + root + "\" cannot be opened (" + std::strerror(err) + "): file " +
                  named + " refused";
        return r;
    }
    const std::string realFile = RealPath(path, err);
    if (realFile.empty()) {
        r.outcome = err == ENOENT || err == ENOTDIR ? Outcome::Missing : Outcome::Refused;
        r.error = "cannot read file " + named + ": " + std::strerror(err);
        return r;
    }
    const std::string prefix = realRoot == "/" ? realRoot : realRoot + "/";
    if (realFile.compare(0, prefix.size(), prefix) != 0 || realFile.size() == prefix.size()) {
        r.error = "file " + named + " refused: it lies outside the data folder";
        return r;
    }
    // realFile has no symlinks left, so O_NOFOLLOW only trips if the folder
    // changes between the check and the open.
    Fd fd(::open(realFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) {
        r.outcome = errno == ENOENT ? Outcome::Missing : Outcome::Refused;
        r.error = "cannot read file " + named + ": " + std::strerror(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        r.error = "file " + named + " refused: not a regular file";
        return r;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes) {
        r.outcome = Outcome::TooLarge;
        r.error = "file " + named + " is larger than " + std::to_string(maxBytes) + " bytes";
        return r;
    }
    if (size > 0) {
        const auto length = static_cast<std::size_t>(size);
        void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
        if (mapped == MAP_FAILED) {
            r.outcome = Outcome::Refused;
            r.error = "cannot read file " + named + ": " + std::strerror(errno);
            return r;
        }
        r.owner = std::shared_ptr<const void>(mapped, [length](const void* p) { ::munmap(const_cast<void*>(p), length); });
        // A file cut short between the size check and the map would fault
        // where its pages are gone: refused instead of handed on.
        struct stat now {};
        if (::fstat(fd.get(), &now) != 0 || now.st_size != st.st_size) {
            r.owner.reset();
            r.outcome = Outcome::Refused;
            r.error = "cannot read file " + named + ": it changed while it was read";
            return r;
        }
        r.data = std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(mapped), length);
    }
    r.outcome = Outcome::Read;
    return r;
}

std::string DataFolderReader::ToUrl(std::string_view absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char ch : absolutePath) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsPlainUrlByte(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

}  // namespace orin::net
