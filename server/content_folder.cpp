/*
 * Serves the promotion list and pictures from one folder, reading from disk on each request. Read
 * passes a request through a chain of checks: the path's spelling, the kind of file, the resolved
 * location, then the opened file's type and size. CheckList goes through the same Read and
 * examines the list's structure, but only to describe a problem; Read does not depend on its
 * verdict. Apart from the root and limits set at construction there is no state.
 */
#include "server/content_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace vela::server {

namespace {

struct PictureType {
    std::string_view extension;
    std::string_view contentType;
};
// Extensions are in lower case because LowerExtension folds the request's before comparing.
constexpr PictureType kPictureTypes[] = {
    {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
    {".gif", "image/gif"}, {".webp", "image/webp"},
};

// Every segment is letters, digits, '-', '_' or '.', and none starts with a
// dot: this leaves out "..", hidden files and anything a shell or a file
// system would read specially.
bool IsPlainPath(std::string_view path) {
    if (path.size() < 2 || path.size() > 512 || path[0] != '/') return false;
    std::size_t segmentStart = 1;
    // Runs one step past the end so that the last segment is closed and checked like the others.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // An empty segment is refused too: "/a//b" has one in the middle and "/a/" one at the
            // end.
            if (i == segmentStart || path[segmentStart] == '.') return false;
            segmentStart = i + 1;
            continue;
        }
        const char c = path[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) return false;
    }
    return true;
}

// Takes everything from the last dot, so "/x/A.PNG" gives ".png". A dot in a folder name gives
// something like ".b/c", which matches no picture type.
std::string LowerExtension(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(path.substr(dot));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

}  // namespace

// Resolves links in the root itself, since Read compares it with fully resolved paths. The weak
// form tolerates a folder that does not exist yet.
ContentFolder::ContentFolder(std::filesystem::path root, Limits limits) : m_limits(limits) {
    std::error_code ec;
    m_root = std::filesystem::weakly_canonical(root, ec);
    if (ec) m_root = std::move(root);
}

std::optional<ContentFolder::File> ContentFolder::Read(std::string_view requestPath, Refusal* refusal) const {
    // Set in advance for the many plain failures below. It stays at NotFound on success as well,
    // so it means something only when nothing is returned.
    if (refusal) *refusal = Refusal::NotFound;
    if (!IsPlainPath(requestPath)) return std::nullopt;
    File file;
    std::size_t cap = 0;
    if (requestPath == kPromotionListPath) {
        file.contentType = "application/json";
        cap = m_limits.listBytes;
    } else {
        const std::string ext = LowerExtension(requestPath);
        for (const PictureType& t : kPictureTypes)
            if (ext == t.extension) file.contentType = t.contentType;
        if (file.contentType.empty()) return std::nullopt;
        cap = m_limits.pictureBytes;
    }

    // The resolved file must still be inside the folder: a link may point
    // within it, never out of it.
    std::error_code ec;
    // The leading slash is dropped because joining an absolute path would replace the root. A
    // missing file ends here, as canonical requires it to exist.
    const std::filesystem::path resolved = std::filesystem::canonical(m_root / requestPath.substr(1), ec);
    if (ec) return std::nullopt;
    // Compares whole path components, not characters: with root /srv/content, a file in
    // /srv/content-old is outside, though the text begins the same.
    const auto [rootEnd, inside] = std::mismatch(m_root.begin(), m_root.end(), resolved.begin(), resolved.end());
    if (rootEnd != m_root.end()) return std::nullopt;

    // O_NONBLOCK keeps the open from hanging on a named pipe, which the regular-file test then
    // refuses. That test uses the descriptor, so it judges the very file that will be read.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && static_cast<std::size_t>(st.st_size) > cap) {
        if (refusal) *refusal = Refusal::TooLarge;
        ok = false;
    }
    if (ok) {
        // Read at most one byte past the cap, in case the file grows while
        // it is read.
        file.body.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t got = 0;
        while (got < file.body.size()) {
            const ssize_t n = ::read(fd, file.body.data() + got, file.body.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        file.body.resize(got);
        // A list of exactly 1048576 bytes passes; if it grew meanwhile, the spare byte is filled,
        // got is 1048577 and the file is refused.
        if (got > cap) {
            if (refusal) *refusal = Refusal::TooLarge;
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return file;
}

// A list that Read refuses as NotFound is no problem, since having none is allowed. An empty
// "datas" array passes as well.
std::string ContentFolder::CheckList() const {
    Refusal refusal{};
    const auto file = Read(kPromotionListPath, &refusal);
    if (!file) return refusal == Refusal::TooLarge ? "the promotion list is over its size cap" : std::string();
    const auto json = nlohmann::json::parse(file->body, nullptr, false);
    if (json.is_discarded()) return "the promotion list is not valid JSON";
    if (!json.is_object() || !json.contains("datas") || !json["datas"].is_array())
        return "the promotion list has no \"datas\" array";
    if (!json.contains("enable") || !json["enable"].is_boolean()) return "the promotion list has no \"enable\" flag";
    // The value calls give null for a missing member, which fails the string test just as a wrong
    // type does.
    for (const auto& entry : json["datas"]) {
        if (!entry.is_object() || !entry.contains("GooglePlay") || !entry["GooglePlay"].is_object() ||
            !entry["GooglePlay"].value("imageURL", nlohmann::json()).is_string() ||
            !entry["GooglePlay"].value("linkAddress", nlohmann::json()).is_string() || !entry.contains("Size") ||
            !entry["Size"].is_number_integer())
            return "a promotion list entry lacks GooglePlay.imageURL, GooglePlay.linkAddress or Size";
    }
    return {};
}

}  // namespace vela::server
