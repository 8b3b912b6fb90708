#pragma once
// Which font draws which language, and the swap of every text in the UI when
// the language changed. One per world (AppMain reaches it through Get());
// ChangeAllFonts runs at boot and on every return to the title, and screens
// that build cells at run time pass each new cell through ChangeFont. Fonts
// are looked up by name in the text engine's font library (the fonts
// manifest, loaded from the resources on first use when the boot has not
// loaded it) and kept once found.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "game/localisation/languages.h"

namespace orin {
class Component;
class GameObject;
}
namespace orin::text {
class Font;
}

namespace vela {

class FontManager {
public:
    // Font names; a font's resource is "Fonts/" + its name.
    static constexpr std::string_view NotoSansKR = "NotoSansKR-Medium";
    static constexpr std::string_view Boku2 = "Boku2-Bold";
    static constexpr std::string_view NotoSansThai = "NotoSansThai-Bold";
    static constexpr std::string_view RobotoCondensed = "RobotoCondensed-Regular";
    static constexpr std::string_view OpenSans = "OpenSans-Regular";
    static constexpr std::string_view DefaultFont = "NotoSansKR-Medium";

    // Scene objects whose trees ChangeAllFonts swaps, and the tag of texts
    // that keep their authored font in every language.
    static constexpr std::string_view TagMainCanvas = "MainCanvas";
    static constexpr std::string_view TagSubCanvas = "SubCanvas";
    static constexpr std::string_view TagObjectPool = "ObjectPool";
    static constexpr std::string_view TagNotUpdate = "NotUpdate";

    FontManager();

    // The current world's font manager, made on first use.
    static FontManager& Get();

    // Where the player's language comes from (the progress store's language
    // setting); until one is set, the string table's current language, which
    // the boot wires to the same setting.
    void SetLanguageSource(std::function<Languages()> source) { m_languageSource = std::move(source); }
    Languages CurrentLanguage() const;

    // The font name of a language; DefaultFont for a language the table does
    // not list (ESP, CNS, NONE).
    std::string_view GetFontName(Languages language) const;

    // Swaps the whole UI to the current language's font, unless that font is
    // already applied: the trees of the three tagged scene objects, then the
    // services that joined with JoinFontSwap.
    void ChangeAllFonts();
    // A component that keeps fonts of its own outside the tagged trees (the
    // popup services on the managers' object) and must still follow every
    // swap: it gets the current font now and at each swap while it
    // lives (at once only when a swap happened already: until then the
    // authored fonts stand). `part` implements IChangeFont.
    void JoinFontSwap(orin::Component* part);
    // Swaps the texts under `root` (inactive ones included), then lets every
    // IChangeFont component under it swap its own. Nothing for nullptr.
    void ChangeFont(orin::GameObject* root);
    // Sets the current font on every text under `root`, inactive ones
    // included, except texts whose object is tagged "NotUpdate".
    void ChangeTextFont(orin::GameObject* root);
    // The same with a given font: for services that keep the font of their
    // templates and give it to every instance they make.
    static void ApplyFont(orin::GameObject* root, const orin::text::Font& font);

    // The font of that name, found once and then kept. An unknown name gets
    // the manifest's default font (the library reports it once).
    const orin::text::Font& GetFont(std::string_view name);
    const orin::text::Font& CurrentFont() { return GetFont(_currentFontName); }
    const std::string& CurrentFontName() const { return _currentFontName; }

    const std::map<Languages, std::string>& LanguageAndFontContainer() const { return _languageAndFontContainer; }

private:
    std::map<Languages, std::string> _languageAndFontContainer;
    std::unordered_map<std::string, const orin::text::Font*> _fontContainer;
    // The font the UI is authored with until the first swap.
    std::string _currentFontName{NotoSansKR};
    std::function<Languages()> m_languageSource;
    std::vector<orin::Ref<orin::Component>> m_swapParts;
    bool m_swapped = false;
};

}  // namespace vela
