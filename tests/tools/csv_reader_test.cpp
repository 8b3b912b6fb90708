// The CSV the content sources are written in: encodings, line ends, quoting,
// and the positions errors point at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/vela-content/csv_reader.h"

namespace vela::tool {
namespace {

// Checks ReadCsv and CsvQuote against literal inputs and the results expected from them. Cells
// drops the positions and keeps the text, so a whole parsed document can be compared with a grid
// in one step, while the position tests read rows and cells directly. The malformed inputs must
// give at least one error, and the first is compared in full. The writing test ends by passing
// quoted cells back through ReadCsv, which ties the two functions together.
std::vector<std::vector<std::string>> Cells(const CsvDocument& doc) {
    std::vector<std::vector<std::string>> out;
    for (const CsvRow& row : doc.rows) {
        out.emplace_back();
        for (const CsvCell& c : row.cells) out.back().push_back(c.text);
    }
    return out;
}

using Grid = std::vector<std::vector<std::string>>;

struct ReadCase {
    const char* what;
    std::string text;
    Grid cells;
};

TEST(CsvReading, FormsThatReadTheSame) {
    const Grid ab = {{"a", "b"}, {"1", "2"}};
    // The BOM stands in a literal of its own because a hex escape takes in every hex digit after
    // it: written as one literal, the a of the first cell would become part of the last escape.
    const ReadCase cases[] = {
        {"LF", "a,b\n1,2\n", ab},
        {"CRLF", "a,b\r\n1,2\r\n", ab},
        {"CR", "a,b\r1,2\r", ab},
        {"no final line end", "a,b\n1,2", ab},
        {"BOM", "\xEF\xBB\xBF" "a,b\n1,2\n", ab},
        {"empty lines skipped", "\na,b\n\n\r\n1,2\n\n", ab},
        {"quoted plain cells", "\"a\",\"b\"\n\"1\",2\n", ab},
    };
    for (const ReadCase& c : cases) {
        const CsvDocument doc = ReadCsv(c.text);
        EXPECT_TRUE(doc.errors.empty()) << c.what;
        EXPECT_EQ(Cells(doc), c.cells) << c.what;
    }
}

TEST(CsvReading, QuotedCellsHoldCommasQuotesAndLineBreaks) {
    const CsvDocument doc = ReadCsv("n,text\n1,\"a, b\"\n2,\"say \"\"hi\"\"\"\n3,\"two\nlines\"\n4,\"\"\n5,\n");
    ASSERT_TRUE(doc.errors.empty());
    EXPECT_EQ(Cells(doc), (Grid{{"n", "text"},
                                {"1", "a, b"},
                                {"2", "say \"hi\""},
                                {"3", "two\nlines"},
                                {"4", ""},
                                {"5", ""}}));
    EXPECT_EQ(doc.rows[4].line, 6) << "the line after a two-line cell";
}

TEST(CsvReading, CellsKnowWhereTheyStart) {
    const CsvDocument doc = ReadCsv("\xEF\xBB\xBFnum,이름,x\n7,가나다,\"q\"\n");
    ASSERT_TRUE(doc.errors.empty());
    ASSERT_EQ(doc.rows.size(), 2u);
    EXPECT_EQ(doc.rows[0].cells[0].column, 1) << "the BOM is not a column";
    // The three letters, a comma, two Korean letters and a comma fill columns 1 to 7. Counted in
    // bytes after the BOM, x would be at 12.
    EXPECT_EQ(doc.rows[0].cells[2].column, 8) << "columns count characters, not bytes";
    EXPECT_EQ(doc.rows[1].cells[2].line, 2);
    // A quoted cell starts at its opening quote, not at its first character of text.
    EXPECT_EQ(doc.rows[1].cells[2].column, 7);
}

struct ErrorCase {
    const char* what;
    std::string text;
    int line, column;
    const char* message;
};

TEST(CsvReading, MalformedInputIsReportedWithItsPosition) {
    // An unclosed cell is reported where it opens, not where the input ends; a broken UTF-8
    // sequence is reported at its first byte.
    const ErrorCase cases[] = {
        {"unclosed quote", "a,b\n1,\"open\n", 2, 3, "a quoted cell is not closed before the end of the file"},
        {"text after a closing quote", "a,b\n1,\"x\"y\n", 2, 6, "text after the closing quote of a cell"},
        {"quote inside a plain cell", "a,b\n1,x\"y\n", 2, 4,
         "a quote inside an unquoted cell (quote the whole cell and double the quote)"},
        {"invalid UTF-8", "a,b\n1,\xC3(\n", 2, 3, "invalid UTF-8 byte 0xC3"},
        {"an overlong encoding", "a\n\xC0\xAF\n", 2, 1, "invalid UTF-8 byte 0xC0"},
        {"a surrogate", "a\n\xED\xA0\x80\n", 2, 1, "invalid UTF-8 byte 0xED"},
    };
    for (const ErrorCase& c : cases) {
        const CsvDocument doc = ReadCsv(c.text);
        ASSERT_FALSE(doc.errors.empty()) << c.what;
        EXPECT_EQ(doc.errors[0].line, c.line) << c.what;
        EXPECT_EQ(doc.errors[0].column, c.column) << c.what;
        EXPECT_EQ(doc.errors[0].message, c.message) << c.what;
    }
}

TEST(CsvWriting, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(CsvQuote("plain text"), "plain text");
    EXPECT_EQ(CsvQuote(" blanks kept "), " blanks kept ");
    EXPECT_EQ(CsvQuote("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvQuote("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvQuote("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(CsvQuote(""), "");
    // The empty string is not in this list: it is written as nothing, and the reader skips the
    // empty line that would leave.
    for (const char* cell : {"a,b", "say \"hi\"", "x\r\ny", "\"", ",", "안녕, 친구"}) {
        const CsvDocument doc = ReadCsv(std::string("h\n") + CsvQuote(cell) + "\n");
        ASSERT_EQ(doc.rows.size(), 2u) << cell;
        EXPECT_EQ(doc.rows[1].cells[0].text, cell);
    }
}

}  // namespace
}  // namespace vela::tool
