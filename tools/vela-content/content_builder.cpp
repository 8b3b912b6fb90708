#include "tools/vela-content/content_builder.h"

#include <fstream>
#include <optional>
#include <system_error>

#include "game/util/format.h"
#include "tools/vela-content/content_sources.h"

namespace vela::tool {
namespace {

using util::Format;
namespace fs = std::filesystem;

// The build names the table files an author may mean; the lint only says the name is wrong.
constexpr std::string_view kTableNameHint =
    " (a record type such as Achievement, or ChatData1..16, Chat1KOR..Chat16KOR, Chat1ENG..Chat7ENG, LanguageKOR, "
    "LanguageENG, Tag)";

bool WriteAtomically(const fs::path& target, const std::vector<std::uint8_t>& bytes, std::string& why) {
    fs::path temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            why = "cannot create " + temp.string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            why = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        why = "cannot rename " + temp.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

BuildReport BuildContentDirectory(const fs::path& sourceDir, const fs::path& outputDir) {
    BuildReport report;
    const std::optional<std::vector<fs::path>> sources = ListContentSources(sourceDir, report.errors);
    if (!sources) return report;
    std::error_code ec;
    fs::create_directories(outputDir, ec);
    if (ec) {
        report.errors.push_back(Format("{0}: cannot create the folder: {1}", outputDir.string(), ec.message()));
        return report;
    }

    for (const fs::path& path : *sources) {
        const std::optional<CompiledSource> source = CompileContentSource(path, kTableNameHint, report.errors);
        if (!source) {
            ++report.tablesFailed;
            continue;
        }
        std::string why;
        if (!WriteAtomically(outputDir / (source->name + ".bytes"), source->compiled.bytes, why)) {
            report.errors.push_back(Format("{0}:1:1: {1}", source->file, why));
            ++report.tablesFailed;
            continue;
        }
        ++report.tablesWritten;
    }
    return report;
}

}  // namespace vela::tool
