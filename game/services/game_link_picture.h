#pragma once
// The picture of one cross-promotion banner or link button, downloaded from
// the address its list entry names. A picture is outside input: at most
// MAX_PICTURE_BYTES, and a PNG of at most MAX_PICTURE_SIDE pixels a side,
// refused otherwise with one report; a network or HTTP failure is silent.
// Either way the banner goes on without a picture.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/resources/sprite.h"

namespace orin::net {
class WebRequest;
}

namespace vela::game_link {

inline constexpr std::size_t MAX_PICTURE_BYTES = 1u << 20;
inline constexpr int MAX_PICTURE_SIDE = 2048;

// Starts the download; `done` runs once on the main thread with the sprite
// of the whole picture (pivot at its centre), or null. The request is
// answered for aborting (a banner hidden before its picture came).
std::shared_ptr<orin::net::WebRequest> DownloadPicture(const std::string& url,
                                                       std::function<void(orin::SpriteRef)> done);

}  // namespace vela::game_link
