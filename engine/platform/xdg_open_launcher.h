#pragma once
// Opens an address with the desktop's opener (xdg-open): posix_spawn with an
// argument list, never a shell, stdin from /dev/null, in a process group of
// its own so the game's terminal signals do not reach the browser. A
// detached thread reaps the child so no zombie is left.

#include <string>

#include "engine/platform/url_launcher.h"

namespace orin::platform {

class XdgOpenLauncher final : public UrlLauncher {
public:
    // A program name is looked up in $PATH; a path is run as it stands.
    explicit XdgOpenLauncher(std::string program = "xdg-open");

    bool Launch(const std::string& url) override;

private:
    std::string m_program;
};

}  // namespace orin::platform
