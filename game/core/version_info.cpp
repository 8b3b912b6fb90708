/*
 * Formats the version constants for display, with the revision added in the full form.
 */
#include "game/core/version_info.h"

#include "game/util/format.h"

namespace vela {

std::string VersionInfo::ToStr() { return util::Format("{0} ({1})", version, versionCode); }

std::string VersionInfo::ToFullStr() { return util::Format("{0} ({1}) r{2}", version, versionCode, revision); }

}  // namespace vela
