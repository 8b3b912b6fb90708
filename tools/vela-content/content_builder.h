#pragma once
// Builds a folder of content sources (one NAME.csv per table file) into a
// data folder of NAME.bytes tables: the work of `vela-content build`, also
// run as a build step. A table with any bad cell is reported and not
// written; the others are. Writes go to a temporary file renamed into place,
// so a data folder never holds half a table.

#include <filesystem>
#include <string>
#include <vector>

namespace vela::tool {

struct BuildReport {
    int tablesWritten = 0;
    int tablesFailed = 0;
    std::vector<std::string> errors;   // "file:line:column: message"
    bool ok() const { return tablesFailed == 0 && errors.empty(); }
};

BuildReport BuildContentDirectory(const std::filesystem::path& sourceDir, const std::filesystem::path& outputDir);

}  // namespace vela::tool
