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
    // How many cells the row has; more than cells.size() when the reader
    // was asked to keep fewer.
    std::size_t cellCount = 0;
    // Where the row's last cell starts, kept or not.
    int lastLine = 0;
    int lastColumn = 0;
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

// Reads rows one at a time, so a table of a million rows is compiled
// without holding a million rows. The encoding of the whole text is checked
// first: with invalid UTF-8 there are no rows, only its errors. Errors found
// while reading a row are added to errors() as it is read.
class CsvReader {
public:
    explicit CsvReader(std::string_view text);

    // The next non-empty row into `row` (its cells reuse their storage);
    // false at the end of the text. Cells after the first `keepCells` are
    // read, checked and counted but not kept, so a line of a million cells
    // costs no million cells of memory.
    bool Next(CsvRow& row, std::size_t keepCells = static_cast<std::size_t>(-1));

    // The errors so far, in text order; the caller may take them away.
    std::vector<CsvDiagnostic>& errors() { return m_errors; }

private:
    bool CheckEncoding();
    int ColumnOf(std::size_t lineStart, std::size_t pos) const;
    int Column() const;
    bool AtLineEnd() const;
    void SkipLineEnd();
    void Error(int line, int column, std::string message);
    void ReadCell(CsvCell& cell);
    void ReadQuoted(CsvCell& cell);

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    std::size_t m_lineStart = 0;
    // The last column counted on the current line, where counting goes on
    // from, so a line of a million cells is read in one pass rather than
    // rescanned for every cell.
    mutable std::size_t m_columnAt = 0;
    mutable int m_column = 1;
    bool m_encodingOk = true;
    std::vector<CsvDiagnostic> m_errors;
    CsvCell m_dropped;
};

// The whole text at once.
CsvDocument ReadCsv(std::string_view text);

// A cell as the dump writes it: quoted (quotes doubled) only when it holds a
// comma, a quote or a line break.
std::string CsvQuote(std::string_view cell);

}  // namespace vela::tool
