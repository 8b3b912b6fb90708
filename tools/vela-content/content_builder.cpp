#include "tools/vela-content/content_builder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "game/content/table_kind.h"
#include "game/util/format.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::tool {
namespace {

using util::Format;
namespace fs = std::filesystem;

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec)) {
        report.errors.push_back(Format("{0}: not a folder", sourceDir.string()));
        return report;
    }
    fs::create_directories(outputDir, ec);
    if (ec) {
        report.errors.push_back(Format("{0}: cannot create the folder: {1}", outputDir.string(), ec.message()));
        return report;
    }

    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceDir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".csv") sources.push_back(entry.path());
    }
    std::sort(sources.begin(), sources.end());

    for (const fs::path& source : sources) {
        const std::string file = source.string();
        const std::string name = source.stem().string();
        const std::optional<TableKind> kind = KindOfTableFile(name);
        if (!kind) {
            report.errors.push_back(Format("{0}:1:1: \"{1}\" is not a table name (a record type such as Achievement, "
                                           "or ChatData1..16, Chat1KOR..Chat16KOR, Chat1ENG..Chat7ENG, LanguageKOR, "
                                           "LanguageENG, Tag)",
                                           file, name));
            ++report.tablesFailed;
            continue;
        }
        const std::optional<std::string> text = ReadWholeFile(source);
        if (!text) {
            report.errors.push_back(Format("{0}:1:1: cannot read the file", file));
            ++report.tablesFailed;
            continue;
        }
        const CompileResult result = CompileTable(*kind, *text, file);
        if (!result.ok()) {
            for (const Diagnostic& d : result.errors) report.errors.push_back(d.ToString());
            ++report.tablesFailed;
            continue;
        }
        std::string why;
        if (!WriteAtomically(outputDir / (name + ".bytes"), result.bytes, why)) {
            report.errors.push_back(Format("{0}:1:1: {1}", file, why));
            ++report.tablesFailed;
            continue;
        }
        ++report.tablesWritten;
    }
    return report;
}

}  // namespace vela::tool
