#pragma once
// Hands an address that OpenURL has checked to the desktop. Owned by the
// world's Platform; the desktop one starts xdg-open, tests put a recording
// one in its place.

#include <string>

namespace orin::platform {

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // True when the opener was started; the address reaches it as one
    // argument, byte for byte.
    virtual bool Launch(const std::string& url) = 0;
};

}  // namespace orin::platform
