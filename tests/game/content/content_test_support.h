#pragma once
// Shared by the content, localisation and core tests: a world whose error
// sink records reports, and tables made from CSV text with the real content
// compiler and parsed into that world's registry.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "game/content/table_parser.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::testing {

// The fixture content set, built by the compiler when the tests are built.
inline std::string FixtureDataDir() { return std::string(VELA_BINARY_DIR) + "/fixtures/content"; }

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
