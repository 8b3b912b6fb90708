/*
 * Builds the language lists once and converts between a drop-down position and a language by
 * display name. A row's position in m_usable is the language's value, so the rows must follow the
 * enumeration's order; the drop-down holds only the choosable rows and can number them
 * differently. The names must stay distinct, because they are the only link between the two lists.
 */
#include "game/localisation/language_manager.h"

#include <algorithm>

#include "engine/core/assert.h"

namespace vela {

LanguageManager::LanguageManager()
    : m_usable{{"한국어", true},
               {"English", true},
               {"日本語", true},
               {"中文(繁體)", true},
               {"Português(BR)", true},
               {"Deutsche", true},
               {"français", true},
               {"русский", true},
               {"español (Latinoamérica)", true},
               {"bahasa Indonesia", true},
               {"ไทย", true},
               {"Tiếng Việt", true},
               {"Türk", true},
               {"中文(简化版)", false}} {
    for (int v = static_cast<int>(Languages::KOR); v <= static_cast<int>(Languages::TUR); ++v) {
        m_enableLanguages.push_back(static_cast<Languages>(v));
    }
    for (const UsableLanguage& u : m_usable) {
        if (u.choosable) m_dropListNames.push_back(u.displayName);
    }
}

bool LanguageManager::CheckEnableLanguages(Languages language) const {
    return std::find(m_enableLanguages.begin(), m_enableLanguages.end(), language) != m_enableLanguages.end();
}

Languages LanguageManager::ConvertDropListIndexToLanguage(int index) const {
    ORIN_ASSERT(index >= 0 && index < static_cast<int>(m_dropListNames.size()),
                "LanguageManager::ConvertDropListIndexToLanguage(): index outside the drop-down list");
    const std::string& name = m_dropListNames[static_cast<std::size_t>(index)];
    // Index 8 reads "español (Latinoamérica)", found in row 8, which is ESP. An unlisted row
    // before it would shift the index but not the row.
    for (std::size_t i = 0; i < m_usable.size(); ++i) {
        if (m_usable[i].displayName == name) return static_cast<Languages>(static_cast<int>(i));
    }
    return Languages::ENG;
}

int LanguageManager::GetDropListIndex(Languages language) const {
    const int v = static_cast<int>(language);
    // NONE is -1 and gets 1, the English entry. CNS is 13, passes this check and ends as -1
    // because its name is not listed.
    if (v < 0 || v >= static_cast<int>(m_usable.size())) return 1;
    const std::string& name = m_usable[static_cast<std::size_t>(v)].displayName;
    int last = -1;
    for (std::size_t i = 0; i < m_dropListNames.size(); ++i) {
        if (m_dropListNames[i] == name) last = static_cast<int>(i);
    }
    return last;
}

}  // namespace vela
