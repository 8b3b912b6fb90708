#pragma once
// The device language on a desktop: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty, as POSIX orders them. Answers the raw
// language and region ("ko_KR" for "ko_KR.UTF-8@euro"); the game maps it to
// one of its languages. "" when the locale names no language ("C", "POSIX").

#include <string>
#include <string_view>

#include "engine/platform/environment.h"

namespace orin::platform {

class DeviceLanguage {
public:
    static std::string FromEnvironment(const EnvLookup& env = ProcessEnvironment());
    // "ja_JP.eucJP" -> "ja_JP"; "C.UTF-8" -> "".
    static std::string FromLocaleName(std::string_view locale);
};

}  // namespace orin::platform
