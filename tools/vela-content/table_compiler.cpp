/*
 * Turns CSV text into binary records and back, both led by the field list of the record type. The
 * public functions use VisitKind to get from a kind known at run time to that type, then call
 * Compile or Dump for it. Compile encodes each row into a scratch record and adds it to the output
 * only while the table has no errors. The output is returned whole or handed to a sink in pieces.
 * Errors in the CSV text take the place of errors in its cells. Dump writes the same header row
 * that Compile demands.
 */
#include "tools/vela-content/table_compiler.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "game/content/b_reader.h"
#include "game/content/binary_writer.h"
#include "game/util/format.h"
#include "game/util/text.h"
#include "tools/vela-content/csv_reader.h"

namespace vela::tool {
namespace {

using util::Format;

// Only spaces and tabs go. A line break inside a quoted cell stays and makes a number invalid.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Parses a whole decimal integer of type T; the reason on failure.
template <class T>
std::optional<T> ParseInteger(std::string_view text, std::string& why) {
    std::string_view s = TrimBlanks(text);
    if (s.empty()) {
        why = "empty";
        return std::nullopt;
    }
    // from_chars takes no leading '+', so it is removed by hand. A lone "+" leaves nothing to read
    // and fails below as not a number.
    const bool plus = s.front() == '+';
    if (plus) s.remove_prefix(1);
    // from_chars reads a sign of its own after the '+' just removed: "+-1"
    // would read as -1.
    if (plus && !s.empty() && (s.front() == '+' || s.front() == '-')) {
        why = "not a number";
        return std::nullopt;
    }
    // from_chars would refuse the '-' as well, but only as not a number. "-0" is refused here too.
    if (std::is_unsigned_v<T> && !s.empty() && s.front() == '-') {
        why = "negative";
        return std::nullopt;
    }
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        why = "out of range";
        return std::nullopt;
    }
    // The read has to reach the end of the text: "12a" gives 12 with `end` at the 'a', and is
    // refused.
    if (ec != std::errc() || end != s.data() + s.size()) {
        why = "not a number";
        return std::nullopt;
    }
    return value;
}

// Works like ParseInteger, with the same blanks, sign and whole-text rules, and does not depend on
// the locale.
std::optional<float> ParseFloat(std::string_view text, std::string& why) {
    const std::string_view s = TrimBlanks(text);
    if (s.empty()) {
        why = "empty";
        return std::nullopt;
    }
    std::string_view digits = s;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        // "+-1" and "++1" are not numbers, though from_chars reads what follows the '+'.
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            why = "not a number";
            return std::nullopt;
        }
    }
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                           std::chars_format::general);
    // "1e40" is a proper number but too large for a float, so it gets its own reason.
    if (ec == std::errc::result_out_of_range) {
        why = "out of range";
        return std::nullopt;
    }
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        why = "not a number";
        return std::nullopt;
    }
    // from_chars reads "inf" and "nan" without an error; neither may get into a table.
    if (!std::isfinite(value)) {
        why = "not finite";
        return std::nullopt;
    }
    return value;
}

// Gives no reason on failure, so the caller's message lists the accepted words instead. Case does
// not matter.
std::optional<bool> ParseBool(std::string_view text) {
    const std::string_view s = TrimBlanks(text);
    if (s == "1" || util::EqualsIgnoreCase(s, "true")) return true;
    if (s == "0" || util::EqualsIgnoreCase(s, "false")) return false;
    return std::nullopt;
}

// Quotes a cell for a message, cut to about 40 bytes so that a long text does not fill the line.
std::string Shown(std::string_view cell) {
    constexpr std::size_t kMax = 40;
    if (cell.size() <= kMax) return Format("\"{0}\"", cell);
    // The cut moves back over UTF-8 continuation bytes to the start of a character. With
    // three-byte letters, byte 40 is inside the fourteenth, so the cut goes to 39 and thirteen
    // whole letters are shown.
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(cell[cut]) & 0xC0u) == 0x80u) --cut;
    return Format("\"{0}...\"", cell.substr(0, cut));
}

// Encodes one cell of a field into the writer; the error text on failure.
std::optional<std::string> EncodeCell(FieldKind kind, std::string_view name, std::string_view cell,
                                      BinaryWriter& out) {
    // Filled by the parsers only when they fail. Nullopt from this function means success, and a
    // cell that fails has written nothing to `out`.
    std::string why;
    switch (kind) {
        case FieldKind::Int:
            if (auto v = ParseInteger<std::int32_t>(cell, why)) {
                out.WriteInt32(*v);
                return std::nullopt;
            }
            return Format("{0}: expected an int, found {1} ({2})", name, Shown(cell), why);
        case FieldKind::UInt:
            if (auto v = ParseInteger<std::uint32_t>(cell, why)) {
                out.WriteUInt32(*v);
                return std::nullopt;
            }
            return Format("{0}: expected a uint, found {1} ({2})", name, Shown(cell), why);
        case FieldKind::Float:
            if (auto v = ParseFloat(cell, why)) {
                out.WriteSingle(*v);
                return std::nullopt;
            }
            return Format("{0}: expected a float, found {1} ({2})", name, Shown(cell), why);
        case FieldKind::Bool:
            if (auto v = ParseBool(cell)) {
                out.WriteBoolean(*v);
                return std::nullopt;
            }
            return Format("{0}: expected a bool (0, 1, true or false), found {1}", name, Shown(cell));
        case FieldKind::String:
            // A NUL would cut the text short wherever the game hands it on.
            if (const std::size_t nul = cell.find('\0'); nul != std::string_view::npos) {
                return Format("{0}: a NUL byte at byte {1} of the cell", name, nul + 1);
            }
            // Written untrimmed, unlike the other kinds: blanks around a text are part of it.
            out.WriteString(cell);
            return std::nullopt;
        case FieldKind::ListOfUInt:
        case FieldKind::ListOfInt: {
            // The elements are gathered first and written at the end, so a bad one leaves no half
            // list behind.
            std::vector<std::uint32_t> elements;
            const std::string_view all = TrimBlanks(cell);
            std::size_t start = 0, index = 1;
            // A blank cell skips the loop and gives an empty list. Otherwise the loop ends after
            // the last piece, so "1,2," has a third, empty element and is refused, as is "1,,2".
            while (!all.empty()) {
                const std::size_t comma = all.find(',', start);
                const std::string_view piece =
                    all.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
                if (kind == FieldKind::ListOfUInt) {
                    auto v = ParseInteger<std::uint32_t>(piece, why);
                    if (!v) return Format("{0}: element {1}: expected a uint, found {2} ({3})", name, index, Shown(piece), why);
                    elements.push_back(*v);
                } else {
                    auto v = ParseInteger<std::int32_t>(piece, why);
                    if (!v) return Format("{0}: element {1}: expected an int, found {2} ({3})", name, index, Shown(piece), why);
                    // Signed elements share the unsigned list writer. The cast keeps the bits, so
                    // -1 travels as 4294967295.
                    elements.push_back(static_cast<std::uint32_t>(*v));
                }
                if (comma == std::string_view::npos) break;
                start = comma + 1;
                ++index;
            }
            // Keeps the element count within a signed 32-bit integer.
            if (elements.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
                return Format("{0}: too many elements", name);
            }
            out.WriteList(std::span<const std::uint32_t>(elements));
            return std::nullopt;
        }
    }
    // Reached only by a value that is none of the kinds above.
    return Format("{0}: unknown field kind", name);
}

template <class T>
CompileResult Compile(std::string_view csvText, std::string_view file, const ByteSink* sink) {
    CompileResult result;
    // A table of a million bad rows reports the first kMaxErrors and then how
    // many more there were, instead of a million lines.
    struct Errors {
        // `shown` stops growing at the limit; after that only the count rises, with the place of
        // the first error left out.
        std::vector<Diagnostic> shown;
        std::size_t unshown = 0;
        int unshownLine = 0, unshownColumn = 0;
    };
    auto add = [&](Errors& to, int line, int column, std::string message) {
        if (to.shown.size() < CompileResult::kMaxErrors) {
            // The message is moved into the list, and the file name is copied into each entry so
            // that it stands alone.
            to.shown.push_back({std::string(file), line, column, std::move(message)});
        } else if (to.unshown++ == 0) {
            to.unshownLine = line;
            to.unshownColumn = column;
        }
    };
    // Ends the compile with one of the two lists. The count of hidden errors becomes one more
    // entry, so the list can be one longer than the limit.
    auto finish = [&](Errors& from) -> CompileResult& {
        result.errors = std::move(from.shown);
        if (from.unshown > 0) {
            result.errors.push_back({std::string(file), from.unshownLine, from.unshownColumn,
                                     Format("{0} more errors from here on are not shown", from.unshown)});
        }
        // Clears only the bytes held in the result; pieces a sink took earlier stay with it, so
        // the errors decide whether its output counts.
        if (!result.errors.empty()) result.bytes.clear();
        return result;
    };
    // The rows are compiled as they are read. Errors in the text itself
    // (quotes, encoding) stand alone: when there are any, the cells' own
    // errors, read from a text that was not what its author meant, are not shown.
    Errors csvErrors, cellErrors;
    CsvReader reader(csvText);
    // Called after each read. Clearing the reader's list keeps the same error from being added
    // twice.
    auto drainCsvErrors = [&] {
        for (CsvDiagnostic& d : reader.errors()) add(csvErrors, d.line, d.column, std::move(d.message));
        reader.errors().clear();
    };
    auto error = [&](int line, int column, std::string message) { add(cellErrors, line, column, std::move(message)); };

    constexpr auto fields = FieldInfos<T>();
    // One cell more than a record has is enough to point at the first extra one.
    const std::size_t keep = fields.size() + 1;
    CsvRow row;
    const bool any = reader.Next(row, keep);
    drainCsvErrors();
    // Tested before the missing header, since a broken text may be the reason no row came.
    if (!csvErrors.shown.empty()) return finish(csvErrors);
    if (!any) {
        error(1, 1, Format("no header row; {0} needs: {1}", T::kName, HeaderRow(*KindByName(T::kName))));
        return finish(cellErrors);
    }
    // Another name for `row`, so it holds the header only until the next read.
    const CsvRow& header = row;
    for (std::size_t i = 0; i < header.cells.size() && i < fields.size(); ++i) {
        // Compared exactly, with no trimming and with case, so that columns in another order
        // cannot fill the wrong fields.
        if (header.cells[i].text != fields[i].name) {
            error(header.cells[i].line, header.cells[i].column,
                  Format("header: column {0} must be \"{1}\", found {2}", i + 1, fields[i].name,
                         Shown(header.cells[i].text)));
        }
    }
    if (header.cellCount != fields.size()) {
        error(header.lastLine, header.lastColumn,
              Format("header: {0} columns, but {1} has {2} fields: {3}", header.cellCount, T::kName, fields.size(),
                     HeaderRow(*KindByName(T::kName))));
    }
    if (!cellErrors.shown.empty()) {
        // Only the text's own errors further on can change what is shown.
        while (reader.Next(row, keep)) drainCsvErrors();
        drainCsvErrors();
        return finish(csvErrors.shown.empty() ? cellErrors : csvErrors);
    }

    BinaryWriter writer;
    // Most tables write fewer bytes than their text has; a sink takes a piece at a time.
    constexpr std::size_t kPiece = 1 << 20;
    // A piece is handed on only once it has reached its size, so its last record can run past it;
    // the extra room is for that.
    writer.Reserve(sink ? kPiece + 4096 : csvText.size());
    bool sinkFailed = false;
    // After a failed write the sink is not called again. The rows are still checked, and the
    // failure is reported only when the table has no errors of its own.
    auto hand = [&] {
        if (sink && !sinkFailed && writer.size() > 0) {
            sinkFailed = !(*sink)(writer.bytes());
            writer.Clear();
        }
    };
    BinaryWriter record;
    // The line on which each id was first used.
    std::unordered_map<std::int64_t, int> idLines;
    while (reader.Next(row, keep)) {
        drainCsvErrors();
        if (row.cellCount != fields.size()) {
            // Points at the first extra cell, or at the last one of a row that is too short.
            const CsvCell& at = row.cells.size() > fields.size() ? row.cells[fields.size()] : row.cells.back();
            error(at.line, at.column, Format("row has {0} cells, {1} has {2} fields", row.cellCount, T::kName,
                                             fields.size()));
            // The cells are not read: with a wrong count they may stand under the wrong fields,
            // and each would bring an error of its own.
            continue;
        }
        // Both counts are needed: past the limit `shown` no longer grows, and a bad row would look
        // good.
        const std::size_t before = cellErrors.shown.size() + cellErrors.unshown;
        record.Clear();
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const CsvCell& cell = row.cells[c];
            // A bad cell does not end the row, so all of its errors come out in one run.
            if (auto message = EncodeCell(fields[c].kind, fields[c].name, cell.text, record)) {
                error(cell.line, cell.column, std::move(*message));
            }
        }
        // A bad row leaves its id unnoted, so a later row with that id is not called a duplicate.
        if (cellErrors.shown.size() + cellErrors.unshown != before) continue;
        // The first field of every record type is its id.
        std::string why;
        // Read without a test because EncodeCell has just accepted this same cell; that holds
        // while the first field is a signed int.
        const std::int64_t id = *ParseInteger<std::int32_t>(row.cells[0].text, why);
        // An id already there keeps its first line, so a third use also names the first.
        auto [it, added] = idLines.try_emplace(id, row.line);
        if (!added) {
            error(row.cells[0].line, row.cells[0].column,
                  Format("{0}: id {1} is already used on line {2}", fields[0].name, id, it->second));
            continue;
        }
        // Once there is an error no more bytes are gathered; the rest is read only to find further
        // errors.
        if (cellErrors.shown.empty()) {
            writer.WriteRaw(record.bytes());
            // Counted here because the writer is emptied at each piece and cannot give the total.
            result.size += record.size();
            if (writer.size() >= kPiece) hand();
        }
        ++result.records;
    }
    // The read that ended the loop can itself leave an error, such as a quote never closed.
    drainCsvErrors();
    if (!csvErrors.shown.empty()) return finish(csvErrors);
    if (!cellErrors.shown.empty()) return finish(cellErrors);
    // The last piece, or the only one of a small table, goes out after the error checks, so a
    // small bad table never reaches the sink.
    hand();
    if (sinkFailed) {
        error(1, 1, "the table's bytes could not be written");
        return finish(cellErrors);
    }
    if (!sink) result.bytes = writer.Take();
    return result;
}

// Gives the shortest text that reads back as the same float: 0.1f becomes "0.1", not its long
// decimal expansion.
std::string FormatFloat(float v) {
    char buf[48];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Joins with bare commas. An empty list gives an empty text, which EncodeCell reads back as an
// empty list.
template <class L>
std::string FormatList(const L& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(list[i]);
    }
    return out;
}

// One overload for each type a field can have; Dump picks by the member's type.
std::string CellText(std::int32_t v) { return std::to_string(v); }
[[maybe_unused]] std::string CellText(std::uint32_t v) { return std::to_string(v); }
std::string CellText(float v) { return FormatFloat(v); }
std::string CellText(bool v) { return v ? "1" : "0"; }
std::string CellText(std::string_view v) { return CsvQuote(v); }
// Lists are quoted because their commas would otherwise split them into several cells.
std::string CellText(const UIntList& v) { return CsvQuote(FormatList(v)); }
std::string CellText(const IntList& v) { return CsvQuote(FormatList(v)); }

template <class T>
DumpResult Dump(std::span<const std::uint8_t> bytes, std::string_view file) {
    DumpResult result;
    std::string csv = HeaderRow(*KindByName(T::kName));
    csv += '\n';
    BinaryReader reader(bytes);
    while (!reader.AtEnd()) {
        // Taken before the read, so that the message names where the record starts and not where
        // reading stopped.
        const std::size_t offset = reader.Position();
        T record;
        std::string_view failed;
        if (!ReadRecord(reader, record, &failed)) {
            result.errors.push_back(Format("{0}: the record at offset {1} is bad: {2}", file, offset,
                                           DescribeReadError(reader.Error(), failed)));
            // Records follow each other with nothing between them, so after a bad one the start of
            // the next is unknown. The rows read so far are dropped with `csv`.
            return result;
        }
        ForEachField<T>([&](const auto& f, std::size_t i) {
            if (i) csv += ',';
            csv += CellText(record.*(f.member));
            return true;
        });
        csv += '\n';
    }
    result.csv = std::move(csv);
    return result;
}

}  // namespace

std::string Diagnostic::ToString() const { return Format("{0}:{1}:{2}: {3}", file, line, column, message); }

// Compile checks against these names and Dump writes them, both in the order of the fields.
std::string HeaderRow(TableKind kind) {
    return VisitKind(kind, []<class T>(std::type_identity<T>) {
        std::string row;
        for (const FieldInfo& f : FieldInfos<T>()) {
            if (!row.empty()) row += ',';
            row += f.name;
        }
        return row;
    });
}

// Without a sink the whole table comes back in the result's bytes.
CompileResult CompileTable(TableKind kind, std::string_view csvText, std::string_view file) {
    return VisitKind(kind, [&]<class T>(std::type_identity<T>) { return Compile<T>(csvText, file, nullptr); });
}

// With a sink the result's bytes stay empty, and its size tells how much was written. The sink is
// used only during this call.
CompileResult CompileTable(TableKind kind, std::string_view csvText, std::string_view file, const ByteSink& sink) {
    return VisitKind(kind, [&]<class T>(std::type_identity<T>) { return Compile<T>(csvText, file, &sink); });
}

DumpResult DumpTable(TableKind kind, std::span<const std::uint8_t> bytes, std::string_view file) {
    return VisitKind(kind, [&]<class T>(std::type_identity<T>) { return Dump<T>(bytes, file); });
}

}  // namespace vela::tool
