#pragma once
// A sprite atlas: one PNG page and a JSON list of named sprite rects.
//
//     { "name": "Icon", "texture": "Icon.png",
//       "sprites": [ { "name": "ic_ticket", "rect": [0, 0, 64, 64],
//                      "border": [8, 8, 8, 8], "pivot": [0.5, 0.5] } ] }
//
// Rects are in pixels from the page's top-left corner; "border" (left, bottom,
// right, top) and "pivot" are optional. The texture path is relative to the
// JSON file. Loaded and cached by Resources; lookups by sprite name.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/resources/sprite.h"

namespace orin {

class SpriteAtlas : public std::enable_shared_from_this<SpriteAtlas> {
public:
    // Builds an atlas from its JSON text; `texture` is the page already
    // opened (its size bounds the rects). `file` names the source in
    // messages. nullptr with `error` ("file: /sprites/3/rect: ...") on bad input.
    static std::shared_ptr<SpriteAtlas> Parse(std::string_view jsonText, std::string_view file, std::string defaultName,
                                              const std::shared_ptr<Texture>& texture, std::string& error);
    // The page file named by an atlas JSON ("texture"), or empty with `error`.
    static std::string PageName(std::string_view jsonText, std::string_view file, std::string& error);
    // The same from a document already parsed (the resource cache reads the
    // page name first, then the atlas, from one parse).
    static std::shared_ptr<SpriteAtlas> Parse(const nlohmann::json& doc, std::string_view file, std::string defaultName,
                                              const std::shared_ptr<Texture>& texture, std::string& error);
    static std::string PageName(const nlohmann::json& doc, std::string_view file, std::string& error);
    // Parses an atlas JSON text; false with `error` when it is not a JSON object.
    static bool ParseDocument(std::string_view jsonText, std::string_view file, nlohmann::json& doc, std::string& error);

    const std::string& name() const { return m_name; }
    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    std::size_t spriteCount() const { return m_sprites.size(); }

    // The sprite of that name, or nullptr. The sprite keeps the atlas alive.
    SpriteRef GetSprite(std::string_view name) const;
    std::vector<std::string> SpriteNames() const;

private:
    SpriteAtlas() = default;

    std::string m_name;
    std::shared_ptr<Texture> m_texture;
    std::vector<Sprite> m_sprites;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> m_index;
};

}  // namespace orin
