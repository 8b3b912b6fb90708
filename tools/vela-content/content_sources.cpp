/*
 * Finds the table sources of a folder and turns one of them at a time into compiled table bytes.
 * The caller lists the folder first and then hands each path to CompileContentSource, which picks
 * the table kind from the file name, reads the whole text and runs the compiler. Failures are
 * appended to the shared error list and give an empty result, so a caller can go on with the next
 * source.
 */
#include "tools/vela-content/content_sources.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "game/util/format.h"

namespace vela::tool {

namespace fs = std::filesystem;
using util::Format;

std::optional<std::vector<fs::path>> ListContentSources(const fs::path& sourceDir, std::vector<std::string>& errors) {
    std::error_code ec;
    // With an error code the call returns false instead of throwing, so a path that does not exist
    // gets this message too.
    if (!fs::is_directory(sourceDir, ec)) {
        errors.push_back(Format("{0}: not a folder", sourceDir.string()));
        return std::nullopt;
    }
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceDir, ec)) {
        // Subfolders are not entered, and the extension must match exactly, so "Route.CSV" is
        // passed over.
        if (entry.is_regular_file() && entry.path().extension() == ".csv") sources.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the order of tables and messages the same from
    // run to run.
    std::sort(sources.begin(), sources.end());
    return sources;
}

std::optional<CompiledSource> CompileContentSource(const fs::path& source, std::string_view nameHint,
                                                   std::vector<std::string>& errors, const ByteSink* sink) {
    const std::string file = source.string();
    const std::string name = source.stem().string();
    const std::optional<TableKind> kind = KindOfTableFile(name);
    if (!kind) {
        errors.push_back(Format("{0}:1:1: \"{1}\" is not a table name{2}", file, name, nameHint));
        return std::nullopt;
    }
    const std::optional<std::string> text = ReadWholeFile(source);
    if (!text) {
        errors.push_back(Format("{0}:1:1: cannot read the file", file));
        return std::nullopt;
    }
    CompileResult compiled = sink ? CompileTable(*kind, *text, file, *sink) : CompileTable(*kind, *text, file);
    if (!compiled.ok()) {
        for (const Diagnostic& d : compiled.errors) errors.push_back(d.ToString());
        return std::nullopt;
    }
    return CompiledSource{file, name, *kind, std::move(compiled)};
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read in one piece at its size: growing a string a character at a time
    // holds up to twice a large table's text.
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that shrank after its size was taken gives fewer bytes: of 100 expected and 60 read,
    // 60 stay and the zero padding goes.
    text.resize(static_cast<std::size_t>(in.gcount()));
    // A file that grew while it was read keeps its rest.
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return text;
}

}  // namespace vela::tool
