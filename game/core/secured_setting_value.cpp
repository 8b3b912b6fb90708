/*
 * Copies a setting record into masked fields, trimming the key so that lookups by trimmed key
 * match.
 */
#include "game/core/secured_setting_value.h"

#include "game/util/text.h"

namespace vela {

SecuredSettingValue::SecuredSettingValue(const SettingValue& record)
    : _key(util::TrimWhiteSpace(record.key)),
      _intValue(record.intValue),
      _floatValue(record.floatValue),
      _stringValue(record.stringValue) {}

}  // namespace vela
