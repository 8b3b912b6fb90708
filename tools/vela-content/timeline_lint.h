#pragma once
// The route map's files in the lint: the story map's cells
// (resources/TimelineData.json) and its node-data file
// (resources/Timeline/StoryMap.txt) read as the game reads them, then every
// route, chapter, story node, text code and picture they name looked up in
// the content. A resources folder without the files has nothing to check.

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "tools/vela-content/content_lint.h"
#include "tools/vela-content/content_set.h"

namespace vela::tool {

std::vector<LintFinding> LintTimeline(const ContentSet& content, const std::unordered_set<std::string>& spriteNames,
                                      const std::filesystem::path& resourcesDir);

}  // namespace vela::tool
