/*
 * Compiles the source tables of one folder into .bytes files in another. BuildContentDirectory
 * lists the sources and gives each its own TableFileWriter, whose sink receives the bytes during
 * compilation. Commit must come after a successful compile, since it makes the new file visible; a
 * writer destroyed without it deletes its temporary file. A failed table is counted and reported,
 * and the loop goes on to the next one.
 */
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

// Writes one table's bytes into NAME.bytes.tmp as the compiler makes them,
// and puts it in place of NAME.bytes only when the whole table compiled and
// was written: a failed build leaves the last good file as it was.
class TableFileWriter {
public:
    explicit TableFileWriter(fs::path target) : m_target(std::move(target)) {
        // The suffix is added to the full target path, so both files share a folder and the rename
        // need not cross file systems.
        m_temp = m_target;
        m_temp += ".tmp";
        m_out.open(m_temp, std::ios::binary | std::ios::trunc);
    }
    ~TableFileWriter() {
        if (!m_done) Discard();
    }

    bool opened() const { return m_out.is_open(); }
    const fs::path& temp() const { return m_temp; }

    // The sink holds a pointer to this writer and must not outlive it. It returns false once a
    // write has failed.
    ByteSink Sink() {
        return [this](std::span<const std::uint8_t> bytes) {
            m_out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(m_out);
        };
    }

    bool Commit(std::string& why) {
        // Buffered bytes may fail only when flushed, so the stream is checked after this and
        // closed before the rename.
        m_out.flush();
        const bool written = static_cast<bool>(m_out);
        m_out.close();
        if (!written) {
            why = "cannot write " + m_temp.string();
            return false;
        }
        std::error_code ec;
        fs::rename(m_temp, m_target, ec);
        if (ec) {
            why = "cannot rename " + m_temp.string() + ": " + ec.message();
            return false;
        }
        m_done = true;
        return true;
    }

private:
    // Runs from the destructor, so a failed removal is ignored and not thrown.
    void Discard() {
        m_out.close();
        std::error_code ec;
        fs::remove(m_temp, ec);
    }

    fs::path m_target, m_temp;
    std::ofstream m_out;
    bool m_done = false;
};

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
        // Declared inside the loop, so each continue below destroys the writer and removes its
        // temporary file before the next table starts.
        TableFileWriter out(outputDir / (path.stem().string() + ".bytes"));
        if (!out.opened()) {
            report.errors.push_back(Format("{0}:1:1: cannot create {1}", path.string(), out.temp().string()));
            ++report.tablesFailed;
            continue;
        }
        const ByteSink sink = out.Sink();
        const std::optional<CompiledSource> source = CompileContentSource(path, kTableNameHint, report.errors, &sink);
        if (!source) {
            ++report.tablesFailed;
            continue;
        }
        std::string why;
        if (!out.Commit(why)) {
            report.errors.push_back(Format("{0}:1:1: {1}", source->file, why));
            ++report.tablesFailed;
            continue;
        }
        ++report.tablesWritten;
    }
    return report;
}

}  // namespace vela::tool
