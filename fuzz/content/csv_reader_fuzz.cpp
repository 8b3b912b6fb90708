// CSV sources from arbitrary text. The first byte picks the record type.
// Checks: the reader and the compiler never crash, a table that compiles
// dumps cleanly, and that dump builds back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/vela-content/csv_reader.h"
#include "tools/vela-content/table_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto kind = static_cast<vela::TableKind>(data[0] % vela::kTableKindCount);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const vela::tool::CsvDocument doc = vela::tool::ReadCsv(text);
    for (const auto& row : doc.rows) {
        if (row.cells.empty()) std::abort();
    }

    const vela::tool::CompileResult built = vela::tool::CompileTable(kind, text, "fuzz.csv");
    if (!built.ok()) {
        if (!built.bytes.empty()) std::abort();
        return 0;
    }
    const vela::tool::DumpResult dumped = vela::tool::DumpTable(kind, built.bytes, "fuzz.bytes");
    if (!dumped.ok()) std::abort();
    const vela::tool::CompileResult again = vela::tool::CompileTable(kind, dumped.csv, "fuzz.csv");
    if (!again.ok() || again.bytes != built.bytes) std::abort();
    // A dump is already in its final form.
    const vela::tool::DumpResult twice = vela::tool::DumpTable(kind, again.bytes, "fuzz.bytes");
    if (twice.csv != dumped.csv) std::abort();
    return 0;
}
