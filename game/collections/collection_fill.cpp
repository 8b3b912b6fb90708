/*
 * Looks up what the collection cells and panels show and applies it to labels and objects. A
 * picture code becomes an image name and then a sprite, which is kept per World so that refilled
 * rows do not repeat the search. The kept sprites stay until ForgetSprites empties them, which has
 * to happen when atlases are loaded again. CollectionFont works apart from this and remembers the
 * font name each view last took.
 */
#include "game/collections/collection_fill.h"

#include <charconv>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/content/data_base_manager.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/string_table.h"
#include "game/story/story_host.h"

namespace vela {

namespace {

// The sprites the collection screens found, by raw name, looked up by a
// view without building a string.
struct NameHash {
    using is_transparent = void;
    // Lookup by view needs is_transparent here and the transparent std::equal_to<> in the map. The
    // standard gives a string and a view of the same characters equal hashes, so both find the
    // same entry.
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
struct CollectionSprites {
    std::unordered_map<std::string, orin::SpriteRef, NameHash, std::equal_to<>> entries;
};

}  // namespace

std::string_view CollectionFill::IndexText(int number, NumberBuffer& out) {
    char digits[16];
    // Negative numbers become 0 and so read "000". For 42 two digits are written, pad is 1 and the
    // result is "042"; 1000 has four digits and gets no padding.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number < 0 ? 0 : number);
    const auto length = static_cast<std::size_t>(ec == std::errc() ? end - digits : 0);
    const std::size_t pad = length < 3 ? 3 - length : 0;
    for (std::size_t i = 0; i < pad; ++i) out[i] = '0';
    for (std::size_t i = 0; i < length; ++i) out[pad + i] = digits[i];
    // The view points into the caller's buffer, so it holds only until that buffer is reused or
    // goes away.
    return std::string_view(out.data(), pad + length);
}

std::string_view CollectionFill::Lang(int code) { return StringTable::Get().Lang(code).content; }

orin::SpriteRef CollectionFill::Picture(int code) {
    return SpriteNamed(DataBaseManager::Ins()->GetSourceList(code).Image);
}

orin::SpriteRef CollectionFill::SpriteNamed(std::string_view rawName) {
    if (rawName.empty()) return nullptr;
    orin::World* world = orin::World::Current();
    // Without a current World there is nowhere to keep the sprite, so each call goes to the host.
    if (!world) return StoryHost::Get().GetSprite(rawName);
    auto& entries = world->services().Get<CollectionSprites>().entries;
    if (const auto found = entries.find(rawName); found != entries.end()) return found->second;
    orin::SpriteRef sprite = StoryHost::Get().GetSprite(rawName);
    // A name no atlas has is asked again next time (an atlas may come later).
    if (sprite) entries.emplace(std::string(rawName), sprite);
    return sprite;
}

void CollectionFill::ForgetSprites() {
    if (orin::World* world = orin::World::Current()) world->services().Get<CollectionSprites>().entries.clear();
}

void CollectionFill::SetLabel(orin::ui::Text* label, std::string_view text) {
    if (label) label->SetText(text);
}

void CollectionFill::SetShown(orin::GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

void CollectionFont::Follow(orin::GameObject* root) {
    if (!root) return;
    FontManager& fonts = FontManager::Get();
    // The names differ on a view's first call and after a language change that brings another
    // font. A null root returns before this and leaves m_applied untouched, so a later call still
    // applies the font.
    if (m_applied == fonts.CurrentFontName()) return;
    fonts.ChangeFont(root);
    m_applied = fonts.CurrentFontName();
}

}  // namespace vela
