/*
 * Splits CSV text into rows of cells while tracking the line and column of each cell. The
 * constructor steps over a BOM and validates the encoding of the whole text; Next then yields
 * rows, calling ReadCell, which passes quoted cells on to ReadQuoted. All of them move one shared
 * position forward, and line ends go through SkipLineEnd so that the line number and line start
 * stay in step with it. CsvQuote is the writing side of the same quoting rules.
 */
#include "tools/vela-content/csv_reader.h"

#include <cstddef>
#include <cstdint>

#include "game/util/format.h"

namespace vela::tool {
namespace {

using util::Format;

// Keeps a file in another encoding from flooding the report; errors past this number are only
// counted and summed up in one closing message.
constexpr std::size_t kMaxEncodingErrors = 20;

// Length of the valid UTF-8 sequence at text[i], 0 if it is not one.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms, and bytes from 0x80
    // to 0xBF only continue a sequence.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3Fu);
    }
    // The bytes E0 80 80 have a valid shape but decode to 0, which is below 0x800, so they are
    // rejected.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;   // overlong, too large
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;                                            // surrogates
    return n;
}

std::string Hex(std::uint8_t b) {
    const char* digits = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 0xF]};
}

}  // namespace

CsvReader::CsvReader(std::string_view text) : m_text(text) {
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
    m_lineStart = m_pos;
    // The column cache starts behind the BOM as well, so the first visible character is column 1.
    m_columnAt = m_pos;
    m_encodingOk = CheckEncoding();
}

bool CsvReader::CheckEncoding() {
    std::size_t line = 1, lineStart = m_pos, errors = 0;
    for (std::size_t i = m_pos; i < m_text.size();) {
        // In a CRLF pair only the LF counts as the line end, so the pair adds one line; a CR on
        // its own counts too.
        const bool lineEnd = m_text[i] == '\n' || (m_text[i] == '\r' && (i + 1 >= m_text.size() || m_text[i + 1] != '\n'));
        if (lineEnd) {
            ++line;
            lineStart = i + 1;
        }
        const std::size_t n = Utf8SequenceAt(m_text, i);
        if (n == 0) {
            if (errors++ < kMaxEncodingErrors) {
                m_errors.push_back({static_cast<int>(line), ColumnOf(lineStart, i),
                                    Format("invalid UTF-8 byte 0x{0}", Hex(static_cast<std::uint8_t>(m_text[i])))});
            }
            // Moves on by one byte only, so a valid sequence right after a bad byte is still
            // recognised.
            ++i;
            continue;
        }
        i += n;
    }
    if (errors > kMaxEncodingErrors) {
        m_errors.push_back({static_cast<int>(line), 1,
                            Format("{0} more invalid UTF-8 bytes are not shown", errors - kMaxEncodingErrors)});
    }
    return errors == 0;
}

int CsvReader::ColumnOf(std::size_t lineStart, std::size_t pos) const {
    int column = 1;
    for (std::size_t i = lineStart; i < pos; ++i) {
        // Continuation bytes are not counted, so columns are characters: in "éa," the comma is in
        // column 3 although it is the fourth byte.
        if ((static_cast<std::uint8_t>(m_text[i]) & 0xC0u) != 0x80u) ++column;
    }
    return column;
}

int CsvReader::Column() const {
    // The cached column holds only on the current line; once SkipLineEnd has moved the line start
    // past it, counting restarts at 1.
    if (m_columnAt < m_lineStart || m_columnAt > m_pos) {
        m_columnAt = m_lineStart;
        m_column = 1;
    }
    // In "ab,cd" the second cell starts at offset 3: ColumnOf gives 4, less 1 is 3, and added to
    // the cached 1 makes column 4.
    m_column += ColumnOf(m_columnAt, m_pos) - 1;
    m_columnAt = m_pos;
    return m_column;
}

bool CsvReader::AtLineEnd() const {
    // The end of the text counts as a line end, so the last row needs no line break.
    return m_pos >= m_text.size() || m_text[m_pos] == '\n' || m_text[m_pos] == '\r';
}

// Consumes one line end if there is one.
void CsvReader::SkipLineEnd() {
    if (m_pos >= m_text.size()) return;
    if (m_text[m_pos] == '\r') {
        ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
    } else if (m_text[m_pos] == '\n') {
        ++m_pos;
    } else {
        return;
    }
    ++m_line;
    m_lineStart = m_pos;
}

void CsvReader::Error(int line, int column, std::string message) {
    m_errors.push_back({line, column, std::move(message)});
}

bool CsvReader::Next(CsvRow& row, std::size_t keepCells) {
    if (!m_encodingOk) return false;
    while (m_pos < m_text.size() && AtLineEnd()) SkipLineEnd();   // empty lines
    if (m_pos >= m_text.size()) return false;
    row.line = m_line;
    std::size_t used = 0;
    row.cellCount = 0;
    while (true) {
        ++row.cellCount;
        // Cells beyond the limit are parsed into a scratch cell, so their quoting errors are still
        // reported and line breaks inside them still counted.
        CsvCell* cell = &m_dropped;
        if (used < keepCells) {
            if (used == row.cells.size()) row.cells.emplace_back();
            cell = &row.cells[used++];
        }
        ReadCell(*cell);
        row.lastLine = cell->line;
        row.lastColumn = cell->column;
        // Both ways of reading a cell stop at a comma, a line end or the end of the text. A comma
        // always starts another cell, so "a," has two, the second empty.
        if (m_pos < m_text.size() && m_text[m_pos] == ',') {
            ++m_pos;
            continue;
        }
        SkipLineEnd();
        break;
    }
    // Drops cells left over from a longer earlier row held in the same object.
    row.cells.resize(used);
    return true;
}

void CsvReader::ReadCell(CsvCell& cell) {
    cell.line = m_line;
    cell.column = Column();
    cell.text.clear();
    if (m_pos < m_text.size() && m_text[m_pos] == '"') {
        ReadQuoted(cell);
        return;
    }
    const std::size_t begin = m_pos;
    bool reported = false;
    while (m_pos < m_text.size() && m_text[m_pos] != ',' && !AtLineEnd()) {
        if (m_text[m_pos] == '"' && !reported) {
            Error(m_line, Column(), "a quote inside an unquoted cell (quote the whole cell and double the quote)");
            // One report per cell is enough; the stray quotes stay in the text as they are.
            reported = true;
        }
        ++m_pos;
    }
    cell.text.assign(m_text.substr(begin, m_pos - begin));
}

void CsvReader::ReadQuoted(CsvCell& cell) {
    ++m_pos;   // the opening quote
    while (true) {
        if (m_pos >= m_text.size()) {
            // Points at the cell's start, since an unclosed quote can swallow the rest of the file
            // and its end would say little.
            Error(cell.line, cell.column, "a quoted cell is not closed before the end of the file");
            return;
        }
        // The run up to the next quote or line break goes in at once.
        const std::size_t stop = m_text.find_first_of("\"\r\n", m_pos);
        if (stop != m_pos) {
            const std::size_t end = stop == std::string_view::npos ? m_text.size() : stop;
            cell.text.append(m_text.substr(m_pos, end - m_pos));
            m_pos = end;
            continue;
        }
        const char c = m_text[m_pos];
        if (c == '"') {
            // A doubled quote stands for one, so the source cell "a""b" becomes a"b.
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                cell.text += '"';
                m_pos += 2;
                continue;
            }
            ++m_pos;   // the closing quote
            break;
        }
        // A line break inside the cell is part of its text.
        const std::size_t before = m_pos;
        SkipLineEnd();
        // Copies the line break as it was written, so a CRLF in a cell stays a CRLF.
        cell.text.append(m_text.substr(before, m_pos - before));
    }
    if (m_pos < m_text.size() && m_text[m_pos] != ',' && !AtLineEnd()) {
        // The stray text is reported once and skipped up to the next comma or line end, so the
        // cells after it keep their places.
        Error(m_line, Column(), "text after the closing quote of a cell");
        while (m_pos < m_text.size() && m_text[m_pos] != ',' && !AtLineEnd()) ++m_pos;
    }
}

CsvDocument ReadCsv(std::string_view text) {
    CsvReader reader(text);
    CsvDocument doc;
    CsvRow row;
    while (reader.Next(row)) doc.rows.push_back(row);
    // Rows can come back together with errors, so callers need to look at both.
    doc.errors = std::move(reader.errors());
    return doc;
}

std::string CsvQuote(std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(cell);
    std::string out;
    out.reserve(cell.size() + 2);
    out += '"';
    for (char c : cell) {
        // Doubles each quote, which ReadQuoted undoes when the cell is read again.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace vela::tool
