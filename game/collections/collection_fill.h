#pragma once
// What every collection screen fills its cells and panels with: texts by
// string code in the current language, pictures by picture code, the
// three-digit numbers of the lists, and the current font for views made at
// run time. Nothing here allocates on the way of a list that scrolls: texts
// are views into the string table, numbers go into a buffer of the caller's,
// sprites are shared.

#include <array>
#include <string>
#include <string_view>

#include "engine/resources/sprite.h"

namespace orin {
class GameObject;
}
namespace orin::ui {
class Image;
class Text;
}  // namespace orin::ui

namespace vela {

struct CollectionFill {
    using NumberBuffer = std::array<char, 16>;

    // `number` in decimal with at least three digits ("000", "042", "1000").
    static std::string_view IndexText(int number, NumberBuffer& out);
    // The text of string code `code` in the current language ("" when missing).
    static std::string_view Lang(int code);
    // The sprite of a SourceList picture code, nullptr when no atlas has it.
    static orin::SpriteRef Picture(int code);
    // A sprite by its path-like name (the folder part is ignored). Kept once
    // found, so a list that refills its rows asks the game's lookup once per
    // name (that lookup may build strings); ForgetSprites drops what is kept.
    static orin::SpriteRef SpriteNamed(std::string_view rawName);
    // Called when the tabs initialise (a chat start): the atlases may have
    // been loaded again since.
    static void ForgetSprites();

    // Null-safe setters.
    static void SetLabel(orin::ui::Text* label, std::string_view text);
    static void SetShown(orin::GameObject* object, bool shown);
};

// The font a view made at run time was last given: the view takes the
// current font when it is made and again after the language changed, not on
// every refill (a refill allocates nothing).
class CollectionFont {
public:
    void Follow(orin::GameObject* root);

private:
    std::string m_applied;
};

}  // namespace vela
