/*
 * Gives the text tests a World, the loaded fonts and short helpers for settings, layouts and line
 * texts. Each test gets a fresh fixture, whose error sink copies messages into reports, where
 * tests count them or check that there are none.
 */
#pragma once
// A world with the game's fonts manifest loaded and its reports recorded.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/text/text_engine.h"

namespace orin::text::testing {

inline constexpr const char* kManifest = VELA_SOURCE_DIR "/assets/resources/Fonts/fonts.json";

class TextTest : public ::testing::Test {
protected:
    TextTest() {
        // Set before the manifest loads, so that problems in loading are recorded too.
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
        engine().fonts().LoadManifest(kManifest);
    }

    TextEngine& engine() { return TextEngine::Current(); }
    const Font& font(std::string_view name) { return engine().fonts().GetFont(name); }

    // The default height is large so that tests about width don't run out of vertical room.
    TextSettings Settings(std::string_view fontName, float width, float height = 10000.0f, float size = 40.0f) {
        TextSettings s;
        s.font = &font(fontName);
        s.fontSize = size;
        s.extents = {width, height};
        return s;
    }

    std::shared_ptr<const TextLayout> Layout(std::string_view text, const TextSettings& s) {
        return engine().layouter().Layout(text, s);
    }

    std::vector<std::string> Lines(const TextLayout& layout) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < layout.lines.size(); ++i) out.push_back(layout.LineText(i));
        return out;
    }

    std::size_t ReportsContaining(std::string_view what) const {
        std::size_t n = 0;
        // Adds one per matching message, however often the phrase occurs in it.
        for (const std::string& r : reports) n += r.find(what) != std::string::npos;
        return n;
    }

    World world;
    std::vector<std::string> reports;
};

}  // namespace orin::text::testing
