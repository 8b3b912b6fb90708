/*
 * Turns atlas JSON into a SpriteAtlas and finds its sprites by name. The text overloads parse and
 * hand over to the document overloads, which do the checking. PageName comes first, so that the
 * caller can open the page, and Parse then takes that texture because its size bounds the rects. A
 * failure gives an empty or null result and a message holding the file and a JSON pointer. Sprites
 * sit in a vector with a name-to-position index; neither changes after Parse, so GetSprite can
 * hand out pointers into the vector.
 */
#include "engine/resources/sprite_atlas.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/resources/json_text.h"

namespace orin {
namespace {

using json = nlohmann::json;

// Wants exactly `count` finite numbers. On false, `out` may be partly written: [1, 2, "x", 4]
// stores two values before it fails, so use `out` only after true.
bool ReadFloats(const json& j, std::size_t count, float* out) {
    if (!j.is_array() || j.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) return false;
        const double d = j[i].get<double>();
        if (!std::isfinite(d)) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

}  // namespace

bool SpriteAtlas::ParseDocument(std::string_view text, std::string_view file, json& out, std::string& error) {
    std::string parseError;
    if (!ParseJsonText(text, out, parseError)) {
        error = std::string(file) + ": not valid JSON: " + parseError;
        return false;
    }
    if (!out.is_object()) {
        error = std::string(file) + ": /: expected an object";
        return false;
    }
    return true;
}

std::string SpriteAtlas::PageName(std::string_view jsonText, std::string_view file, std::string& error) {
    json doc;
    if (!ParseDocument(jsonText, file, doc, error)) return {};
    return PageName(doc, file, error);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(std::string_view jsonText, std::string_view file,
                                                std::string defaultName, const std::shared_ptr<Texture>& texture,
                                                std::string& error) {
    json doc;
    if (!ParseDocument(jsonText, file, doc, error)) return nullptr;
    return Parse(doc, file, std::move(defaultName), texture, error);
}

std::string SpriteAtlas::PageName(const json& doc, std::string_view file, std::string& error) {
    // Checked again because this overload is public and may get a document that never went through
    // ParseDocument.
    if (!doc.is_object()) {
        error = std::string(file) + ": /: expected an object";
        return {};
    }
    auto it = doc.find("texture");
    // The order matters: get_ref throws on a value that is not a string, so is_string must be
    // asked first.
    if (it == doc.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        error = std::string(file) + ": /texture: expected the page's file name";
        return {};
    }
    return it->get<std::string>();
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(const json& doc, std::string_view file, std::string defaultName,
                                                const std::shared_ptr<Texture>& texture, std::string& error) {
    const std::string where(file);
    if (!doc.is_object()) {
        error = where + ": /: expected an object";
        return nullptr;
    }
    // Returns nullptr so that a check can set the message and leave in one statement, as in
    // "Icon.json: /sprites/3/rect: outside the 256 x 256 page".
    auto fail = [&](const std::string& pointer, const std::string& message) {
        error = where + ": " + pointer + ": " + message;
        return nullptr;
    };
    for (const auto& [key, value] : doc.items()) {
        if (key != "name" && key != "texture" && key != "sprites") return fail("/" + key, "unknown key");
    }
    // The constructor is private, so make_shared cannot reach it. A shared_ptr must own the atlas,
    // or shared_from_this in GetSprite would throw.
    std::shared_ptr<SpriteAtlas> atlas(new SpriteAtlas());
    atlas->m_name = std::move(defaultName);
    // The default name stands only when the key is absent; an empty "name" is an error, not a
    // request for the default.
    if (auto it = doc.find("name"); it != doc.end()) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) return fail("/name", "expected a name");
        atlas->m_name = it->get<std::string>();
    }
    atlas->m_texture = texture;
    auto sprites = doc.find("sprites");
    if (sprites == doc.end() || !sprites->is_array()) return fail("/sprites", "expected an array of sprites");
    // Without a texture the page counts as 0 x 0. Rects need a width and height above 0, so then
    // only an atlas with an empty sprite list passes.
    const auto pageW = static_cast<float>(texture ? texture->width() : 0);
    const auto pageH = static_cast<float>(texture ? texture->height() : 0);
    atlas->m_sprites.reserve(sprites->size());
    for (std::size_t i = 0; i < sprites->size(); ++i) {
        const json& s = (*sprites)[i];
        const std::string at = "/sprites/" + std::to_string(i);
        if (!s.is_object()) return fail(at, "expected a sprite object");
        for (const auto& [key, value] : s.items()) {
            if (key != "name" && key != "rect" && key != "border" && key != "pivot") {
                return fail(at + "/" + key, "unknown key");
            }
        }
        Sprite sprite;
        auto name = s.find("name");
        if (name == s.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            return fail(at + "/name", "expected a sprite name");
        }
        sprite.name = name->get<std::string>();
        float r[4];
        auto rect = s.find("rect");
        if (rect == s.end() || !ReadFloats(*rect, 4, r)) return fail(at + "/rect", "expected [x, y, width, height]");
        // A rect may touch the page's edge but not cross it: on a page 256 wide, x 192 with width
        // 64 ends at 256 and passes, while x 193 ends at 257 and fails.
        if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > pageW || r[1] + r[3] > pageH) {
            return fail(at + "/rect", "outside the " + std::to_string(static_cast<int>(pageW)) + " x " +
                                          std::to_string(static_cast<int>(pageH)) + " page");
        }
        sprite.rect = {r[0], r[1], r[2], r[3]};
        if (auto border = s.find("border"); border != s.end()) {
            float b[4];
            if (!ReadFloats(*border, 4, b)) return fail(at + "/border", "expected [left, bottom, right, top]");
            // Opposite sides are paired: left with right, bottom with top. They may use up the
            // whole sprite: on a width of 64, 32 + 32 passes and 40 + 30 fails.
            if (b[0] < 0 || b[1] < 0 || b[2] < 0 || b[3] < 0 || b[0] + b[2] > r[2] || b[1] + b[3] > r[3]) {
                return fail(at + "/border", "border larger than the sprite");
            }
            sprite.border = {b[0], b[1], b[2], b[3]};
        }
        // The pivot has no range check, so values outside 0..1 are kept; without the key it stays
        // at the centre.
        if (auto pivot = s.find("pivot"); pivot != s.end()) {
            float p[2];
            if (!ReadFloats(*pivot, 2, p)) return fail(at + "/pivot", "expected [x, y]");
            sprite.pivot = {p[0], p[1]};
        }
        if (atlas->m_index.count(sprite.name)) return fail(at + "/name", "sprite \"" + sprite.name + "\" given twice");
        sprite.texture = texture;
        // Must come before the push: the current size is the position the sprite is about to take,
        // and its name is gone once it has been moved.
        atlas->m_index.emplace(sprite.name, atlas->m_sprites.size());
        atlas->m_sprites.push_back(std::move(sprite));
    }
    return atlas;
}

// The match is exact, case included. The index has a transparent hash and comparison, so the view
// is looked up without building a string.
SpriteRef SpriteAtlas::GetSprite(std::string_view name) const {
    auto it = m_index.find(name);
    if (it == m_index.end()) return nullptr;
    // Shares ownership with the atlas: the sprite lives as long as any user.
    return SpriteRef(shared_from_this(), &m_sprites[it->second]);
}

// Names come in the order of the JSON array, since they are read from the vector and not from the
// unordered index.
std::vector<std::string> SpriteAtlas::SpriteNames() const {
    std::vector<std::string> names;
    names.reserve(m_sprites.size());
    for (const Sprite& s : m_sprites) names.push_back(s.name);
    return names;
}

}  // namespace orin
