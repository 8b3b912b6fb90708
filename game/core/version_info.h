#pragma once
// The application's version as shown on the title and settings screens and
// sent with cloud saves.

#include <string>
#include <string_view>

#include "game/core/define.h"

namespace vela {

struct VersionInfo {
    static constexpr std::string_view version = "1.0.21";
    static constexpr int versionCode = 92;
    static constexpr int revision = 0;
    static constexpr DeployMarket targetMarket = DeployMarket::GooglePlay;

    // "1.0.21 (92)"
    static std::string ToStr();
    // "1.0.21 (92) r0"
    static std::string ToFullStr();
};

}  // namespace vela
