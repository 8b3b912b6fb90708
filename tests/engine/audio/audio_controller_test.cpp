/*
 * Checks how the JSON of an audio asset becomes an AudioController, using short texts for Parse
 * and a missing path for LoadFile. A result carries the controller, a list of error messages and a
 * fatal flag. The tests divide along that flag: a bad or repeated entry costs only itself and one
 * message, while an asset without a usable category list is fatal as a whole.
 */
#include "engine/audio/audio_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sound_files.h"

namespace orin::audio {
namespace {

using ::testing::HasSubstr;

TEST(AudioController, ReadsCategoriesAndIdsWithDefaults) {
    const auto r = AudioController::Parse(R"({
        "categories": [ {"name": "Music_Category", "volume": 0.5}, {"name": "Sound_Category"} ],
        "audioIds": [
            {"id": "bgm_title", "category": "Music_Category", "files": ["Sounds/a.ogg", "Sounds/b.ogg"],
             "volume": 0.8, "loop": true},
            {"id": "efm_menu_click", "category": "Sound_Category", "file": "Sounds/click.wav"}
        ]})",
                                          "ctl.json");
    // A fatal result has to stop the test, since the checks below index into the lists.
    ASSERT_FALSE(r.fatal);
    EXPECT_TRUE(r.errors.empty());
    ASSERT_EQ(r.controller.categories().size(), 2u);
    EXPECT_FLOAT_EQ(r.controller.categories()[0].volume, 0.5f);
    // This category gives no volume, so it gets the default of 1.
    EXPECT_FLOAT_EQ(r.controller.categories()[1].volume, 1.0f);
    ASSERT_EQ(r.controller.items().size(), 2u);
    const AudioItem& bgm = r.controller.items()[0];
    EXPECT_EQ(bgm.files, (std::vector<std::string>{"Sounds/a.ogg", "Sounds/b.ogg"}));
    EXPECT_FLOAT_EQ(bgm.volume, 0.8f);
    EXPECT_TRUE(bgm.loop);
    const AudioItem& click = r.controller.items()[1];
    // The single "file" form ends up in the same list as "files", with one element.
    EXPECT_EQ(click.files, (std::vector<std::string>{"Sounds/click.wav"}));
    EXPECT_FLOAT_EQ(click.volume, 1.0f);
    EXPECT_FALSE(click.loop);
}

// One bad entry is left out with a message naming its JSON path; the rest of
// the asset stays usable.
TEST(AudioController, BadEntriesAreLeftOutAndNamed) {
    struct Case {
        const char* entry;
        const char* message;
    };
    // Each entry breaks one rule and must give exactly one message. A path given as "file" is
    // still reported as /files/0, because both forms share one list.
    const Case cases[] = {
        {R"({"id": "x", "category": "Nope", "file": "a.wav"})", "/audioIds/1/category"},
        {R"({"id": "ok", "category": "Sfx", "file": "b.wav"})", "/audioIds/1/id: audio id 'ok' appears twice"},
        {R"({"category": "Sfx", "file": "a.wav"})", "/audioIds/1/id"},
        {R"({"id": "x", "category": "Sfx"})", "/audioIds/1/files"},
        {R"({"id": "x", "category": "Sfx", "files": [1]})", "/audioIds/1/files"},
        {R"({"id": "x", "category": "Sfx", "file": "a.wav", "volume": 1.5})", "/audioIds/1/volume"},
        {R"({"id": "x", "category": "Sfx", "file": "a.wav", "volume": "loud"})", "/audioIds/1/volume"},
        {R"({"id": "x", "category": "Sfx", "file": "a.wav", "loop": 1})", "/audioIds/1/loop"},
        {R"({"id": "x", "category": "Sfx", "file": "../../etc/passwd"})", "/audioIds/1/files/0"},
        {R"({"id": "x", "category": "Sfx", "file": "/tmp/a.wav"})", "/audioIds/1/files/0"},
    };
    for (const Case& c : cases) {
        // The good entry comes first, so the one under test has index 1 in its JSON path. It also
        // holds the id "ok" that the second case repeats.
        const std::string text = std::string(R"({"categories": [{"name": "Sfx"}], "audioIds": [)") +
                                 R"({"id": "ok", "category": "Sfx", "file": "ok.wav"}, )" + c.entry + "]}";
        const auto r = AudioController::Parse(text, "ctl.json");
        // All cases run through the same checks, so a failure needs the entry's text to tell which
        // one broke.
        SCOPED_TRACE(c.entry);
        EXPECT_FALSE(r.fatal);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_THAT(r.errors[0], HasSubstr(std::string("ctl.json: ") + c.message));
        ASSERT_EQ(r.controller.items().size(), 1u);
        EXPECT_EQ(r.controller.items()[0].id, "ok");
    }
}

TEST(AudioController, UnusableAssetsAreFatal) {
    // In order: empty text, text that is not JSON, a root that is not an object, no categories,
    // and categories of the wrong type.
    const char* texts[] = {"", "not json", "[1, 2]", R"({"audioIds": []})", R"({"categories": 3})"};
    for (const char* text : texts) {
        const auto r = AudioController::Parse(text, "ctl.json");
        SCOPED_TRACE(text);
        EXPECT_TRUE(r.fatal);
        // Stops before errors[0] is read from an empty list.
        ASSERT_FALSE(r.errors.empty());
        EXPECT_THAT(r.errors[0], HasSubstr("ctl.json"));
    }
    // The folder exists and only the file is missing, so the error must come from reading the
    // file.
    vela_test::TempDir dir("audio_ctl");
    const auto missing = AudioController::LoadFile(dir.path() / "none.json");
    EXPECT_TRUE(missing.fatal);
    EXPECT_THAT(missing.errors.at(0), HasSubstr("none.json: cannot be read"));
}

TEST(AudioController, DuplicateCategoryIsReportedOnce) {
    // The volumes differ so that the test can tell which entry was kept: 1.0 is the first one's
    // default, 0.1 would be the second.
    const auto r = AudioController::Parse(R"({"categories": [{"name": "A"}, {"name": "A", "volume": 0.1}]})", "c");
    ASSERT_EQ(r.controller.categories().size(), 1u);
    EXPECT_FLOAT_EQ(r.controller.categories()[0].volume, 1.0f);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_THAT(r.errors[0], HasSubstr("/categories/1/name"));
}

}  // namespace
}  // namespace orin::audio
