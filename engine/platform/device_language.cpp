#include "engine/platform/device_language.h"

namespace orin::platform {

std::string DeviceLanguage::FromEnvironment(const EnvLookup& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = env(name);
        // An empty variable counts as unset, so the next one decides.
        if (value && *value) return FromLocaleName(value);
    }
    return {};
}

std::string DeviceLanguage::FromLocaleName(std::string_view locale) {
    const std::size_t end = locale.find_first_of(".@");
    std::string_view code = locale.substr(0, end);
    if (code == "C" || code == "POSIX") return {};
    // Only letters, digits, '_' and '-' make a language code; anything else
    // means the variable holds no locale name.
    for (char c : code) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return {};
    }
    return std::string(code);
}

}  // namespace orin::platform
