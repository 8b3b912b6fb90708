#pragma once
// A named part of a texture: an atlas entry or a whole PNG. Its rect is in
// pixels from the texture's top-left corner; its border (left, bottom, right,
// top, in pixels) marks the stretchable middle of a sliced image (panels and
// bubbles). Shared as SpriteRef; a sprite keeps its texture (and, for atlas
// sprites, its atlas) alive.

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/resources/texture.h"

namespace orin {

struct SpriteBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    constexpr bool operator==(const SpriteBorder&) const = default;
    constexpr bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;            // pixels, from the texture's top-left
    SpriteBorder border;  // pixels
    Vec2 pivot{0.5f, 0.5f};

    float width() const { return rect.width; }
    float height() const { return rect.height; }
    Vec2 size() const { return rect.size(); }
    // The rect in texture coordinates 0..1 (top-left origin), for the renderer.
    Rect uv() const {
        if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
        const auto tw = static_cast<float>(texture->width());
        const auto th = static_cast<float>(texture->height());
        return {rect.x / tw, rect.y / th, rect.width / tw, rect.height / th};
    }
};

using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace orin
