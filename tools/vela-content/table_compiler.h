#pragma once
// Turns one table's CSV source into its .bytes file and back. The header row
// names the record's fields in storage order; each cell is read by its
// field's kind (ints and uints in decimal, floats in the C locale, bools as
// 0/1 or true/false, lists as comma-separated numbers in one cell, strings as
// they stand). Both directions walk the record's one field list, so a build
// followed by a dump gives back the same rows and a dump followed by a build
// gives back the same bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/table_kind.h"

namespace vela::tool {

struct Diagnostic {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;

    // "file:line:column: message"
    std::string ToString() const;
};

struct CompileResult {
    // At most this many errors are listed a table, then one line with the
    // count of the rest.
    static constexpr std::size_t kMaxErrors = 100;

    std::vector<std::uint8_t> bytes;   // empty when there are errors or a sink took them
    std::size_t size = 0;              // the bytes of the table, held or handed to a sink
    std::size_t records = 0;
    std::vector<Diagnostic> errors;    // the bad cells, in file order (capped, see kMaxErrors)
    bool ok() const { return errors.empty(); }
};

// `file` names the source in diagnostics.
CompileResult CompileTable(TableKind kind, std::string_view csvText, std::string_view file);

// Takes the table's bytes piece by piece as they are made (false: they could
// not be kept, which ends the compile with an error). With errors the pieces
// given so far are not a table: the caller throws them away.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;

// The same, handing the bytes to `sink` instead of holding them, so a table
// far larger than memory likes is never held whole.
CompileResult CompileTable(TableKind kind, std::string_view csvText, std::string_view file, const ByteSink& sink);

struct DumpResult {
    std::string csv;                   // header and rows, LF line ends, no BOM
    std::vector<std::string> errors;   // "file: ..." when the bytes are bad
    bool ok() const { return errors.empty(); }
};

DumpResult DumpTable(TableKind kind, std::span<const std::uint8_t> bytes, std::string_view file);

// The header row of a kind: its field names in storage order, comma-separated.
std::string HeaderRow(TableKind kind);

}  // namespace vela::tool
