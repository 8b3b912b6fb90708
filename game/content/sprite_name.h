#pragma once
// How the content names a sprite: a path-like name ("Thumbnail/face_juno")
// whose folder part only tells the author which atlas the picture belongs in.
// The atlases are searched by the part after the last "/", so the game and the
// lint cut every name the same way through this one rule. Stateless.

#include <cstddef>
#include <string_view>

namespace vela {

// The part after the last "/" (all of it when there is none).
constexpr std::string_view ShortSpriteName(std::string_view rawName) {
    const std::size_t slash = rawName.rfind('/');
    return slash == std::string_view::npos ? rawName : rawName.substr(slash + 1);
}

}  // namespace vela
