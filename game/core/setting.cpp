/*
 * Indexes the content's setting rows by trimmed key and answers typed reads from that index. Each
 * getter tries the table first; on a miss it reports the key, then the numeric getters turn to the
 * built-in list and ToString gives an empty text. Init must run before the reads, or every key
 * counts as missing.
 */
#include "game/core/setting.h"

#include "engine/core/report.h"
#include "game/content/table.h"
#include "game/core/define.h"
#include "game/util/format.h"
#include "game/util/text.h"

namespace vela {
namespace {

using util::Format;

// The built-in answers for the keys the game reads, when the table lacks them.
struct BuiltIn {
    std::string_view key;
    int intValue;
    float floatValue;
};

// Each row fills just the column of its own type: with no table row, ToFloat of
// USER_TICKET_DEFAULT_AMOUNT gives 0.0, not 20.
constexpr BuiltIn kBuiltIns[] = {
    {"USER_TICKET_DEFAULT_AMOUNT", Define::INI_TICKET_VALUE, 0.0f},
    {"REWARDED_AD_REWARD_TICKET_AMOUNT", 40, 0.0f},
    {"DEFAULT_GAME_SPEED", 0, Define::DEFAULT_GAME_SPEED_INITIAL},
};

const BuiltIn* FindBuiltIn(std::string_view key) {
    for (const BuiltIn& b : kBuiltIns) {
        if (b.key == key) return &b;
    }
    return nullptr;
}

}  // namespace

void Setting::Init() {
    // Clearing first lets a repeated Init rebuild the index without reporting its own earlier rows
    // as duplicates.
    m_values.clear();
    for (const SettingValue& record : Table::Get().SettingValue) {
        SecuredSettingValue value(record);
        std::string key = value.ToKey();
        if (m_values.contains(key)) {
            orin::ReportError(Format("Setting: key \"{0}\" appears again (SettingValue num {1}); the first row is kept", key,
                                     record.num));
            continue;
        }
        m_values.emplace(std::move(key), std::move(value));
    }
}

const SecuredSettingValue* Setting::Find(std::string_view key) const {
    // The pointer returned refers into the map and is valid until the next Init.
    auto it = m_values.find(util::TrimWhiteSpace(key));
    return it == m_values.end() ? nullptr : &it->second;
}

void Setting::ReportMissing(std::string_view key) const {
    orin::ReportError(Format("Setting: key \"{0}\" is not in the setting table", key));
}

int Setting::ToInt(std::string_view key) const {
    if (const SecuredSettingValue* v = Find(key)) return v->ToInt();
    ReportMissing(key);
    const BuiltIn* b = FindBuiltIn(key);
    return b ? b->intValue : 0;
}

float Setting::ToFloat(std::string_view key) const {
    if (const SecuredSettingValue* v = Find(key)) return v->ToFloat();
    ReportMissing(key);
    const BuiltIn* b = FindBuiltIn(key);
    return b ? b->floatValue : 0.0f;
}

std::string Setting::ToString(std::string_view key) const {
    if (const SecuredSettingValue* v = Find(key)) return v->ToString();
    ReportMissing(key);
    return {};
}

}  // namespace vela
