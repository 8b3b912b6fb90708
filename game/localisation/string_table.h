#pragma once
// Text lookup by code in the current language: UI texts from Table.Language
// and story lines from Table.ChatLanguage. Holds no state of its own: the
// language is asked for on every call (from the progress store's language
// setting, installed with SetLanguageSource), so a text fetched after a
// language change is in the new language. One per world.
// The texts are views into the registry's table buffers: a story line stays
// valid until the chapter tables are cleared.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/content/content_records.h"
#include "game/localisation/languages.h"

namespace vela {

class StringTable {
public:
    static StringTable& Get();

    // Where the current language comes from; ENG until one is installed.
    void SetLanguageSource(std::function<Languages()> source) { m_languageSource = std::move(source); }
    Languages CurrentLanguage() const;

    // A copy of the UI text record of `code` with `content` set to the
    // current language's column; num 0 and an empty content when absent.
    Language Lang(int code) const { return Lang(code, CurrentLanguage()); }
    Language Lang(int code, Languages language) const;

    // The story line of node `code` in the current language; when absent its
    // content is "id:{0} / Not Contain in Table.ChatLanguage!!", shown where
    // the line would be.
    ChatLanguage ChatLang(int code) { return ChatLang(code, CurrentLanguage()); }
    ChatLanguage ChatLang(int code, Languages language);

    const ChatData* GetChatData(int id) const;

    // The column of a language: kor, jpn, cnt, prt, ger, fre, rus, esp, idn,
    // tha, vnm, tur, cns; eng for ENG, NONE and any unknown value.
    static std::string_view Column(const TextColumns& text, Languages language);

private:
    std::function<Languages()> m_languageSource;
    // Texts of missing story lines, kept so the views handed out stay valid.
    std::unordered_map<int, std::string> m_missingLines;
};

}  // namespace vela
