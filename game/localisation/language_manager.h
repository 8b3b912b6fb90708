#pragma once
// The languages the player can choose and the settings screen's language
// drop-down: which languages are enabled, the usable-language table of
// display names, and the conversions between a drop-down index and a
// language. One, held by the core system; its lists are built once when it
// is made and never change.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/localisation/languages.h"

namespace vela {

class LanguageManager {
public:
    struct UsableLanguage {
        std::string displayName;
        bool choosable;
    };

    LanguageManager();

    // KOR 0 ... TUR 12: every language except CNS.
    const std::vector<Languages>& ENABLE_LANGUAGES() const { return m_enableLanguages; }
    // Display name and choosable flag of each language, KOR 0 ... CNS 13.
    const std::vector<UsableLanguage>& UsableLanguages() const { return m_usable; }
    // The choosable languages' display names in table order: the drop-down's options.
    const std::vector<std::string>& DropListLanguageNames() const { return m_dropListNames; }

    bool CheckEnableLanguages(Languages language) const;
    // The language whose display name the drop-down shows at `index`; ENG for
    // a name not in the table. An index outside the drop-down is a caller error.
    Languages ConvertDropListIndexToLanguage(int index) const;
    // The drop-down index of a language: -1 for CNS (not listed), 1 for a
    // value outside 0 to 13.
    int GetDropListIndex(Languages language) const;

private:
    std::vector<Languages> m_enableLanguages;
    std::vector<UsableLanguage> m_usable;
    std::vector<std::string> m_dropListNames;
};

}  // namespace vela
