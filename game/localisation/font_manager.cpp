/*
 * Maps the current language to a font name and carries a change of that font through the UI.
 * ChangeAllFonts must record the new name before it walks the trees, since ChangeTextFont reads it
 * back through CurrentFont. GetFont resolves a name once through the text engine's library and
 * keeps a pointer it does not own, so the library's fonts must outlive this cache.
 */
#include "game/localisation/font_manager.h"

#include <filesystem>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "engine/text/font_library.h"
#include "engine/text/text_engine.h"
#include "engine/ui/text.h"
#include "game/localisation/i_change_font.h"
#include "game/localisation/string_table.h"

namespace vela {

FontManager::FontManager() {
    for (Languages l : {Languages::KOR, Languages::ENG, Languages::CNT, Languages::PRT, Languages::GER,
                        Languages::FRE, Languages::RUS, Languages::IDN}) {
        _languageAndFontContainer[l] = std::string(NotoSansKR);
    }
    _languageAndFontContainer[Languages::JPN] = std::string(Boku2);
    _languageAndFontContainer[Languages::THA] = std::string(NotoSansThai);
    _languageAndFontContainer[Languages::VNM] = std::string(RobotoCondensed);
    _languageAndFontContainer[Languages::TUR] = std::string(OpenSans);
}

FontManager& FontManager::Get() { return orin::World::Get().services().Get<FontManager>(); }

Languages FontManager::CurrentLanguage() const {
    return m_languageSource ? m_languageSource() : StringTable::Get().CurrentLanguage();
}

std::string_view FontManager::GetFontName(Languages language) const {
    auto it = _languageAndFontContainer.find(language);
    return it == _languageAndFontContainer.end() ? DefaultFont : std::string_view(it->second);
}

void FontManager::ChangeAllFonts() {
    const std::string_view name = GetFontName(CurrentLanguage());
    // Languages that share a font need no walk: going from KOR to ENG keeps "NotoSansKR-Medium"
    // and returns here. The name starts out as that font, so a first call in Korean also leaves
    // m_swapped false.
    if (name == _currentFontName) return;
    _currentFontName = std::string(name);
    // Set before any part is called, so that one joining during the swap gets the new font at once
    // from JoinFontSwap; the loop over the copy below would miss it.
    m_swapped = true;
    orin::World& world = orin::World::Get();
    for (std::string_view tag : {TagMainCanvas, TagSubCanvas, TagObjectPool}) {
        ChangeFont(world.FindWithTag(tag, true));
    }
    std::erase_if(m_swapParts, [](const orin::Ref<orin::Component>& part) { return !part; });
    // A copy: a part may make another join while it swaps.
    const std::vector<orin::Ref<orin::Component>> parts = m_swapParts;
    for (const orin::Ref<orin::Component>& ref : parts) {
        if (auto* part = dynamic_cast<IChangeFont*>(ref.Get())) part->ChangeFont(*this);
    }
}

// A null part, or one without IChangeFont, fails the cast and is ignored. Joining twice adds no
// second entry and triggers no second swap.
void FontManager::JoinFontSwap(orin::Component* part) {
    auto* changer = dynamic_cast<IChangeFont*>(part);
    if (!changer) return;
    for (const orin::Ref<orin::Component>& ref : m_swapParts) {
        if (ref.Get() == part) return;
    }
    m_swapParts.emplace_back(part);
    if (m_swapped) changer->ChangeFont(*this);
}

void FontManager::ChangeFont(orin::GameObject* root) {
    if (!root) return;
    ChangeTextFont(root);
    for (IChangeFont* part : root->GetComponentsInChildren<IChangeFont>(true)) part->ChangeFont(*this);
}

void FontManager::ChangeTextFont(orin::GameObject* root) {
    if (!root) return;
    ApplyFont(root, CurrentFont());
}

void FontManager::ApplyFont(orin::GameObject* root, const orin::text::Font& font) {
    if (!root) return;
    for (orin::ui::Text* text : root->GetComponentsInChildren<orin::ui::Text>(true)) {
        // Only the text's own object is tested, so a text below a tagged object still changes
        // unless it carries the tag too.
        if (text->gameObject()->CompareTag(TagNotUpdate)) continue;
        text->SetFont(font);
    }
}

const orin::text::Font& FontManager::GetFont(std::string_view name) {
    const std::string key(name);
    if (auto it = _fontContainer.find(key); it != _fontContainer.end()) return *it->second;
    orin::text::FontLibrary& fonts = orin::text::TextEngine::Current().fonts();
    if (fonts.manifest().entries().empty()) {
        // The fonts come with the resources; a boot that did not read the
        // manifest yet still gets the game's fonts rather than bare families.
        fonts.LoadManifest((orin::Resources::Get().root() / "Fonts" / "fonts.json").string());
    }
    // The answer is kept under the name asked for, so a fallback for an unknown name is also
    // reused without asking the library again.
    const orin::text::Font* font = &fonts.GetFont(name);
    _fontContainer.emplace(key, font);
    return *font;
}

}  // namespace vela
