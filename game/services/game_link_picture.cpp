/*
 * Downloads one picture and turns it into a sprite, with the size checks made before any texture
 * exists. The outcome goes to `done`, as a sprite or as null, while the caller keeps the returned
 * request to abort it.
 */
#include "game/services/game_link_picture.h"

#include "engine/core/report.h"
#include "engine/net/web_request.h"
#include "engine/render/png_file.h"

namespace vela::game_link {

std::shared_ptr<orin::net::WebRequest> DownloadPicture(const std::string& url,
                                                       std::function<void(orin::SpriteRef)> done) {
    auto request = orin::net::WebRequest::Get(url);
    // A replay record keeps a picture this banner can take whole; one over
    // its cap is kept as nothing, which is refused (and reported) the same.
    request->SetRecordedBody([](std::span<const std::uint8_t> body) {
        if (body.size() > MAX_PICTURE_BYTES) return std::string();
        return std::string(reinterpret_cast<const char*>(body.data()), body.size());
    });
    request->Send([done = std::move(done)](orin::net::WebRequest& r) {
        if (r.result() != orin::net::RequestResult::Success) {
            if (done) done(nullptr);
            return;
        }
        std::string error;
        orin::render::PixelImage image;
        // The size comes first, so an oversized body is not decoded. A decoder that fails without
        // giving a reason is reported as "not a PNG", and one that leaves a reason is refused
        // whatever it returned.
        if (r.data().size() > MAX_PICTURE_BYTES) error = "over its " + std::to_string(MAX_PICTURE_BYTES / 1024) + " KiB";
        else if (!orin::render::DecodePng(r.data(), MAX_PICTURE_SIDE, image, error) && error.empty()) error = "not a PNG";
        if (!error.empty()) {
            orin::ReportError("GameLink: the picture " + r.url() + " is refused: " + error);
            if (done) done(nullptr);
            return;
        }
        auto sprite = std::make_shared<orin::Sprite>();
        sprite->name = r.url();
        const int width = image.width;
        const int height = image.height;
        sprite->texture = orin::Texture::FromPixels(r.url(), width, height, std::move(image.rgba));
        // The rectangle is in pixels and covers the whole picture: 600 by 200 gives {0, 0, 600,
        // 200}. The pivot is a fraction of it.
        sprite->rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        sprite->pivot = {0.5f, 0.5f};
        if (done) done(std::move(sprite));
    });
    return request;
}

}  // namespace vela::game_link
