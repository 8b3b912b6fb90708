#pragma once
// Reads a file of the installed data folder for a file:// request (curl never
// sees those). Only files that really lie inside the folder are read: a path
// with a ".." part, or one whose symlinks lead out of the folder, is refused,
// as is anything but a regular file. Called by the RequestPump on the main
// thread. A file is mapped, not copied: a chapter's tables are read in
// place out of the page cache, and stay there while anything holds them.
// The data folder is the installed game, which nothing rewrites while it
// runs (a file changed under a mapping would show the change, and one cut
// short would fault on the lost pages).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <memory>
#include <span>

namespace orin::net {

class DataFolderReader {
public:
    enum class Outcome : int { Read = 0, Refused = 1, Missing = 2, TooLarge = 3 };

    struct Result {
        Outcome outcome = Outcome::Refused;
        std::string error;
        // The file's bytes; `owner` keeps the mapping alive (empty for an empty file).
        std::shared_ptr<const void> owner;
        std::span<const std::uint8_t> data;
    };

    // The path of a "file://" address (percent-decoded; host empty or
    // "localhost"; query and fragment dropped) or of a plain absolute path.
    // False with an error for anything else.
    static bool PathFromUrl(std::string_view url, std::string& path, std::string& error);

    static Result Read(std::string_view url, const std::string& root, std::size_t maxBytes);

    // "file://" + the path with every byte outside the unreserved, sub-delim,
    // ':', '@' and '/' characters percent-encoded.
    static std::string ToUrl(std::string_view absolutePath);
};

}  // namespace orin::net
