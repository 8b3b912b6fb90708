// Table files of every record type from arbitrary bytes. The first byte
// picks the record type, the rest is the file. Checks: the registry's parse
// never reads outside the buffer, re-encoding what was read gives back the
// bytes it came from (up to bool bytes above 1 and string lengths written in
// more bytes than needed), and a dump of clean records builds back to the
// same bytes.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "game/content/b_reader.h"
#include "game/content/binary_writer.h"
#include "game/content/table.h"
#include "game/content/table_parser.h"
#include "tools/vela-content/table_compiler.h"

namespace {

using vela::TableKind;

bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        std::uint32_t cp = n == 1 ? c : (c & (0x7Fu >> n));
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += n;
    }
    return true;
}

struct Clean {
    bool canonical = true;   // every bool byte 0 or 1, every string length in the fewest bytes
    bool compilable = true;       // finite floats, UTF-8 strings
};

template <class T>
void Exercise(std::span<const std::uint8_t> file) {
    vela::BinaryReader reader(file);
    vela::BinaryWriter again;
    Clean clean;
    std::vector<int> ids;
    std::size_t consumed = 0;
    while (!reader.AtEnd()) {
        const std::size_t start = reader.Position();
        T record;
        if (!vela::ReadRecord(reader, record)) break;
        // Walk the record's fields again to look at the raw bool bytes and at
        // what the compiler would refuse (non-finite floats, bad UTF-8).
        std::size_t at = start;
        vela::BinaryReader probe(file.subspan(start));
        vela::ForEachField<T>([&](const auto& f, std::size_t) {
            using M = std::remove_cvref_t<decltype(record.*(f.member))>;
            M value{};
            const std::size_t before = probe.Position();
            vela::ReadField(probe, value);
            if constexpr (std::is_same_v<M, bool>) {
                if (file[start + before] > 1) clean.canonical = false;
            }
            if constexpr (std::is_same_v<M, float>) {
                if (!std::isfinite(value)) clean.compilable = false;
            }
            if constexpr (std::is_same_v<M, std::string_view>) {
                if (!ValidUtf8(value)) clean.compilable = false;
                // A length may be written with needless continuation bytes
                // (0x80 0x00 for 0); the writer always uses the fewest.
                std::size_t minimal = 1;
                for (std::size_t n = value.size(); n >= 0x80; n >>= 7) ++minimal;
                if (probe.Position() - before - value.size() != minimal) clean.canonical = false;
            }
            at = start + probe.Position();
            return true;
        });
        if (at != reader.Position()) std::abort();
        again.WriteRecord(record);
        ids.push_back(record.NUM());
        consumed = reader.Position();
    }
    // A failure leaves the reader where the failing field began, inside the file.
    if (reader.Failed() && (reader.Error().offset != reader.Position() || reader.Position() > file.size())) std::abort();
    if (clean.canonical) {
        if (again.size() != consumed) std::abort();
        for (std::size_t i = 0; i < consumed; ++i) {
            if (again.bytes()[i] != file[i]) std::abort();
        }
    }

    // Dump and build back: exact for clean records with distinct ids.
    std::sort(ids.begin(), ids.end());
    const bool distinct = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
    const auto kind = *vela::KindByName(T::kName);
    const vela::tool::DumpResult dumped = vela::tool::DumpTable(kind, again.bytes(), "fuzz.bytes");
    if (!dumped.ok()) std::abort();
    if (clean.compilable && distinct) {
        const vela::tool::CompileResult built = vela::tool::CompileTable(kind, dumped.csv, "fuzz.csv");
        if (!built.ok() || built.bytes != again.bytes()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto kind = static_cast<TableKind>(data[0] % vela::kTableKindCount);
    const std::span<const std::uint8_t> file(data + 1, size - 1);

    vela::VisitKind(kind, [&]<class T>(std::type_identity<T>) { Exercise<T>(file); });

    // The registry's parse, with reports going to a sink.
    orin::World world;
    std::size_t reports = 0;
    world.SetErrorSink([&](std::string_view) { ++reports; });
    const vela::ParseSummary summary =
        vela::ParseTable(kind, vela::TableBuffer::Copy(file), "Fuzz.bytes");
    if (summary.registered > summary.records) std::abort();
    return 0;
}
