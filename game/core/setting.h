#pragma once
// The settings the content's setting table supplies (tunable without a new
// build), by trimmed key. One, held by the core system and built once by
// Init() after the common tables are loaded. The first row of a key wins;
// later rows of the same key are reported. Reading a key that is absent is
// reported and answers the built-in value where there is one
// (USER_TICKET_DEFAULT_AMOUNT 20, REWARDED_AD_REWARD_TICKET_AMOUNT 40,
// DEFAULT_GAME_SPEED 0.6), else 0, 0.0 or "".

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "game/core/secured_setting_value.h"

namespace vela {

class Setting {
public:
    // Builds the store from Table.SettingValue, in registry order.
    void Init();

    int ToInt(std::string_view key) const;
    float ToFloat(std::string_view key) const;
    std::string ToString(std::string_view key) const;

    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    std::size_t Count() const { return m_values.size(); }

private:
    const SecuredSettingValue* Find(std::string_view key) const;
    void ReportMissing(std::string_view key) const;

    std::map<std::string, SecuredSettingValue, std::less<>> m_values;
};

}  // namespace vela
