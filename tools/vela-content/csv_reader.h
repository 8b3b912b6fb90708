#pragma once
// Reads the content sources' CSV: UTF-8 with or without a BOM, CRLF, LF or
// CR line ends, RFC 4180 quoting (a quoted cell may hold commas, doubled
// quotes and line breaks). Every cell keeps the line and column where it
// starts (columns count characters, from 1) so the compiler can point at it.
// Empty lines are skipped. Malformed input is reported, never thrown.

#include <string>
#include <string_view>
#include <vector>

namespace vela::tool {

struct CsvCell {
    std::string text;
    int line = 0;
    int column = 0;
};

struct CsvRow {
    int line = 0;
    std::vector<CsvCell> cells;
};

struct CsvDiagnostic {
    int line = 0;
    int column = 0;
    std::string message;
};

struct CsvDocument {
    std::vector<CsvRow> rows;
    std::vector<CsvDiagnostic> errors;
};

CsvDocument ReadCsv(std::string_view text);

// A cell as the dump writes it: quoted (quotes doubled) only when it holds a
// comma, a quote or a line break.
std::string CsvQuote(std::string_view cell);

}  // namespace vela::tool
