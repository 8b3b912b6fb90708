#pragma once
// One row of the content's setting table, held masked in memory so the
// values a player might look for (ticket amounts) are not plain in RAM.
// Built from a SettingValue record with its key trimmed; owned by Setting.

#include <string>

#include "game/content/content_records.h"
#include "game/util/obscured_value.h"

namespace vela {

class SecuredSettingValue {
public:
    SecuredSettingValue() = default;
    explicit SecuredSettingValue(const SettingValue& record);

    std::string ToKey() const { return _key.Get(); }
    int ToInt() const { return _intValue.Get(); }
    float ToFloat() const { return _floatValue.Get(); }
    std::string ToString() const { return _stringValue.Get(); }

private:
    util::ObscuredString _key;
    util::ObscuredInt _intValue;
    util::ObscuredFloat _floatValue;
    util::ObscuredString _stringValue;
};

}  // namespace vela
