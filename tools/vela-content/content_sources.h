#pragma once
// The folder of content sources the build and the lint both read: one
// NAME.csv per table file, taken in name order, each compiled to its table
// bytes. Reports what keeps a source from compiling as
// "file:line:column: message"; what is done with the bytes is the caller's.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/table_kind.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::tool {

// One source that compiled.
struct CompiledSource {
    std::string file;         // the path as the diagnostics name it
    std::string name;         // the table file's name: the file name without ".csv"
    TableKind kind;
    CompileResult compiled;   // ok()
};

// The NAME.csv files of `sourceDir`, sorted; none (and "dir: not a folder" in
// `errors`) when it is not a folder.
std::optional<std::vector<std::filesystem::path>> ListContentSources(const std::filesystem::path& sourceDir,
                                                                     std::vector<std::string>& errors);

// Compiles one source; none when its name is no table file (the message ends
// with `nameHint`), it cannot be read or a cell is bad, each reported in
// `errors`. With a sink the bytes go to it as they are made (see CompileTable).
std::optional<CompiledSource> CompileContentSource(const std::filesystem::path& source, std::string_view nameHint,
                                                   std::vector<std::string>& errors, const ByteSink* sink = nullptr);

// The whole file, or none when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace vela::tool
