#pragma once
// Shared by the content, localisation and core tests: a world whose error
// sink records reports, and tables made from CSV text with the real content
// compiler and parsed into that world's registry.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "game/content/b_reader.h"
#include "game/content/table_parser.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::testing {

// The fixture content set, built by the compiler when the tests are built.
inline std::string FixtureDataDir() { return std::string(VELA_BINARY_DIR) + "/fixtures/content"; }

// How many records a fixture table holds (read from its built file), so
// tests keep passing as the fixture set grows.
inline std::size_t FixtureRecords(std::string_view tableName) {
    const std::string path = FixtureDataDir() + "/" + std::string(tableName) + ".bytes";
    std::ifstream in(path, std::ios::binary);
    const std::optional<TableKind> kind = KindOfTableFile(tableName);
    if (!in || !kind) {
        ADD_FAILURE() << "no fixture table " << path;
        return 0;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return VisitKind(*kind, [&]<class T>(std::type_identity<T>) {
        BinaryReader reader(bytes);
        std::size_t count = 0;
        T record;
        while (!reader.AtEnd() && ReadRecord(reader, record)) ++count;
        return count;
    });
}

inline std::vector<std::uint8_t> CompileCsv(TableKind kind, std::string_view csv) {
    const tool::CompileResult compiled = tool::CompileTable(kind, csv, "test.csv");
    for (const tool::Diagnostic& d : compiled.errors) ADD_FAILURE() << d.ToString();
    return compiled.bytes;
}

// Compiles `csv` and parses it into the current world's registry.
inline ParseSummary LoadCsv(TableKind kind, std::string_view csv, std::string_view fileName = "Test.bytes") {
    return ParseTable(kind, TableBuffer::Own(CompileCsv(kind, csv)), fileName);
}

struct WorldWithErrors : ::testing::Test {
    orin::World world;
    std::vector<std::string> errors;

    WorldWithErrors() {
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0 / 60);
    }
    // Steps frames until `done` holds or `maxFrames` have passed; the frames used.
    template <class Pred>
    int StepUntil(Pred done, int maxFrames) {
        int n = 0;
        while (!done() && n < maxFrames) {
            world.Step(1.0 / 60);
            ++n;
        }
        return n;
    }
};

}  // namespace vela::testing
