/*
 * Looks up a record by code, copies it and sets the copy's content to the requested language's
 * column, leaving the table's record unchanged. The overloads without a language ask
 * CurrentLanguage first, which calls the installed source each time. A missing UI text gives an
 * empty record, while a missing story line gives a visible message.
 */
#include "game/localisation/string_table.h"

#include "engine/core/world.h"
#include "game/content/table.h"
#include "game/util/format.h"

namespace vela {

StringTable& StringTable::Get() { return orin::World::Get().services().Get<StringTable>(); }

Languages StringTable::CurrentLanguage() const { return m_languageSource ? m_languageSource() : Languages::ENG; }

std::string_view StringTable::Column(const TextColumns& text, Languages language) {
    switch (language) {
        case Languages::KOR: return text.kor;
        case Languages::JPN: return text.jpn;
        case Languages::CNT: return text.cnt;
        case Languages::PRT: return text.prt;
        case Languages::GER: return text.ger;
        case Languages::FRE: return text.fre;
        case Languages::RUS: return text.rus;
        case Languages::ESP: return text.esp;
        case Languages::IDN: return text.idn;
        case Languages::THA: return text.tha;
        case Languages::VNM: return text.vnm;
        case Languages::TUR: return text.tur;
        case Languages::CNS: return text.cns;
        default: return text.eng;
    }
}

Language StringTable::Lang(int code, Languages language) const {
    const Language* record = Table::Get().Language.Find(code);
    if (!record) return Language{};
    Language result = *record;
    result.content = Column(*record, language);
    return result;
}

ChatLanguage StringTable::ChatLang(int code, Languages language) {
    const ChatLanguage* record = Table::Get().ChatLanguage.Find(code);
    if (!record) {
        ChatLanguage missing;
        // The message is formatted only on the first miss of a code; 42 gives "id:42 / Not Contain
        // in Table.ChatLanguage!!". Entries of an unordered_map keep their address when it grows,
        // so later misses do not disturb views handed out earlier.
        auto [it, added] = m_missingLines.try_emplace(code);
        if (added) it->second = util::Format("id:{0} / Not Contain in Table.ChatLanguage!!", code);
        missing.content = it->second;
        return missing;
    }
    ChatLanguage result = *record;
    result.content = Column(*record, language);
    return result;
}

// Passes on the table's own pointer, so the caller must test it for null, as Lang and ChatLang do
// with theirs.
const ChatData* StringTable::GetChatData(int id) const { return Table::Get().ChatData.Find(id); }

}  // namespace vela
