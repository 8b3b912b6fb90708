#pragma once
// The promotion list and its pictures, read from an operator's folder on
// every request (so a new list is live at once, with no restart). The list
// sits at the path the game asks for; the pictures are whatever image
// files the folder holds at the addresses the list names. Nothing else is
// served: no other JSON, no hidden file, no folder listing, nothing outside
// the folder (a link that leads out is refused), and no file over its cap.
// Any thread.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vela::server {

inline constexpr std::string_view kPromotionListPath = "/RecommendationGamesLink/Farwick/GameLink.json";

class ContentFolder {
public:
    struct Limits {
        std::size_t listBytes = 1u << 20;
        std::size_t pictureBytes = 4u << 20;
    };
    struct File {
        std::string body;
        std::string contentType;
    };
    enum class Refusal { NotFound, TooLarge };

    ContentFolder(std::filesystem::path root, Limits limits);

    // `requestPath` is the decoded path of the address, without its query.
    std::optional<File> Read(std::string_view requestPath, Refusal* refusal = nullptr) const;

    // Empty when the list is absent or reads as a list; otherwise what is
    // wrong with it, for a warning at start.
    std::string CheckList() const;

private:
    std::filesystem::path m_root;
    Limits m_limits;
};

}  // namespace vela::server
