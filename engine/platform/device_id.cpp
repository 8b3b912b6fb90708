/*
 * Keeps one random identifier in a small text file and answers the same one on later starts.
 * LoadOrCreate reads and checks the file, and when there is no valid content it makes a new
 * identifier and hands it to Store. Store writes a temporary file completely before giving it the
 * final name, so a reader doesn't meet a half-written identifier. Two processes starting together
 * settle on the one whose link succeeded first.
 */
#include "engine/platform/device_id.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

namespace orin::platform {
namespace {

bool ReadSmallFile(const std::string& path, std::string& out) {
    // O_NOFOLLOW makes the open fail when the file itself is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Room for the 36 characters and a line end; anything past 128 bytes is not read.
    char buffer[128];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n < 0) return false;
    out.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes `id` to a temporary file of the folder and moves it into place:
// `replace` false only creates (link fails if another process was quicker),
// true replaces a damaged file.
bool Store(const std::string& folder, const std::string& id, bool replace, std::string& error) {
    const std::string final = folder + "/" + DeviceId::kFileName;
    std::string temp = final + ".XXXXXX";
    // mkstemp overwrites the X's in `temp` with the name it chose. The file sits in the target
    // folder because rename and link can't cross file systems.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write \"" + final + "\": " + std::strerror(errno);
        return false;
    }
    const std::string text = id + "\n";
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    ::close(fd);
    if (ok) ok = replace ? ::rename(temp.c_str(), final.c_str()) == 0 : ::link(temp.c_str(), final.c_str()) == 0;
    // Taken before unlink, which may change errno.
    const int saved = errno;
    ::unlink(temp.c_str());
    if (!ok) {
        error = "cannot write \"" + final + "\": " + std::strerror(saved);
        return false;
    }
    // The file's own fsync doesn't cover its name; the folder is synced so the new entry lasts
    // too.
    SyncFolder(folder);
    return true;
}

}  // namespace

std::string DeviceId::NewUuid() {
    std::uint8_t b[16];
    std::size_t got = 0;
    // getrandom may be interrupted or deliver fewer bytes than asked, so it is repeated until all
    // 16 are there.
    while (got < sizeof b) {
        const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof b) {
        // getrandom is missing only on very old kernels.
        std::random_device device;
        for (auto& byte : b) byte = static_cast<std::uint8_t>(device());
    }
    // Sets version and variant: 0xAB becomes 0x4B, giving the '4' at index 14, and 0xC5 in b[8]
    // becomes 0x85, giving the '8' at index 19. IsValid checks these two positions.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 15];
    }
    return out;
}

bool DeviceId::IsValid(std::string_view id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return id[14] == '4' && std::string_view("89ab").find(id[19]) != std::string_view::npos;
}

std::string DeviceId::LoadOrCreate(const std::string& folder, std::string* error) {
    std::string problem;
    const std::string path = folder + "/" + kFileName;
    std::string stored;
    const bool exists = !folder.empty() && ReadSmallFile(path, stored);
    if (exists) {
        stored = Trimmed(stored);
        if (IsValid(stored)) return stored;
    }
    std::string id = NewUuid();
    if (folder.empty()) {
        problem = "no save folder to keep the device identifier in";
    } else if (!Store(folder, id, exists, problem) && !exists) {
        // Another start may have made it meanwhile: take theirs.
        std::string theirs;
        // Their identifier is a full success, so `error` is left untouched on this path.
        if (ReadSmallFile(path, theirs) && IsValid(Trimmed(theirs))) return Trimmed(theirs);
    }
    if (error) *error = problem;
    return id;
}

}  // namespace orin::platform
