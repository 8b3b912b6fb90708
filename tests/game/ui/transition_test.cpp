/*
 * Drives screen fades through a TransitionComponent and reads the outcome from its kit: layers,
 * colour, duration and progress. Time moves only when a test steps the world, in frames of a
 * sixtieth of a second, so durations can be checked as frame counts. Error messages collect in a
 * list that tests use to prove both what is reported and what is not. Presets come from the
 * shipped folder, from a list built in code or from a temporary folder, and the resource root or
 * the list must be in place before the component starts. The parsing tests need no world and work
 * on JSON text alone.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "engine/transition/transition_kit.h"
#include "game/ui/transition_component.h"
#include "game/ui/transition_preset_data.h"

namespace vela {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using orin::Color;
using orin::transition::FadeType;
using orin::transition::TransitionKit;

// Turns seconds into frame counts: 3 s is 180 frames, 0.5 s is 30 and 0.1 s is 6.
constexpr double kFrame = 1.0 / 60.0;

// Sets the shader of layer 0 and leaves useShader at its default. In these tests index 0 is Fade,
// 1 Dissolve, 2 Blinds and 3 Squares.
TransitionPresetData Preset(int shader, Color colour, float time = 1.0f) {
    TransitionPresetData p;
    p.selectedShaders = {shader, 0, 0};
    p.fadeColor = colour;
    p.transitionTime = time;
    return p;
}

class TransitionTest : public ::testing::Test {
protected:
    TransitionTest() {
        // Copies each message, because a string_view does not own its text and the tests read it
        // later.
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
        orin::Resources::Get().SetRoot(std::filesystem::path(VELA_SOURCE_DIR) / "assets/resources");
    }

    // A component with these presets instead of the shipped ones.
    TransitionComponent& WithPresets(std::vector<TransitionPresetData> presets) {
        // Created inactive so that the list is filled before the component starts; activating
        // first would let it start without these presets.
        orin::GameObject* object = world.CreateObject("Transition", nullptr, false);
        auto* c = object->AddComponent<TransitionComponent>();
        c->transitionPresets = std::move(presets);
        object->SetActive(true);
        return *c;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }

    // Takes the counter by reference because a fade's callback raises it during Step. At the limit
    // it gives up and returns 1000, so a callback that never comes fails the comparison instead of
    // hanging the test.
    int FramesUntil(const int& count, int target, int limit = 1000) {
        int n = 0;
        while (count < target && n < limit) {
            world.Step(kFrame);
            ++n;
        }
        return n;
    }

    orin::World world;
    std::vector<std::string> reports;
};

// Red blinds, green dissolve, blue squares.
std::vector<TransitionPresetData> ThreePresets() {
    TransitionPresetData blinds = Preset(2, Color(1, 0, 0, 1));
    blinds.shaderParameters[0].numberOfBlinds = 6;
    TransitionPresetData dissolve = Preset(1, Color(0, 1, 0, 1));
    dissolve.shaderParameters[0].gridSize = 20;
    // The one preset with all three layers on: Squares on layer 0, Blinds on layer 1 and Fade on
    // layer 2. The assignment below replaces the selection made by Preset.
    TransitionPresetData squares = Preset(3, Color(0, 0, 1, 1));
    squares.useShader = {true, true};
    squares.selectedShaders = {3, 2, 0};
    return {blinds, dissolve, squares};
}

TEST_F(TransitionTest, TheShippedPresetsLoadCleanlyAndStartWithThePlainFade) {
    TransitionComponent& t = TransitionComponent::Get();
    ASSERT_GE(t.transitionPresets.size(), 3u);
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(reports.empty()) << reports.front();
    const TransitionPresetData& standard = t.transitionPresets[0];
    EXPECT_EQ(standard.selectedShaders[0], 0) << "preset 0 is the plain fade";
    EXPECT_EQ(standard.useShader, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(standard.fadeColor, Color::Black());
    std::vector<std::string> shaders;
    for (const auto& p : t.transitionPresets) {
        shaders.emplace_back(orin::transition::TransitionShaderAt(p.selectedShaders[0])->name);
        std::vector<std::string> errors;
        // Each shipped preset has to survive being written and read again unchanged, which also
        // catches a field that the writer or the reader forgot.
        EXPECT_EQ(TransitionPresetData::Parse(p.ToJson(), "again", errors), p);
        EXPECT_TRUE(errors.empty());
    }
    // A superset, so presets can be added to the folder without touching this test.
    EXPECT_THAT(shaders, ::testing::IsSupersetOf({"Fade", "Dissolve", "Blinds"}));
}

TEST_F(TransitionTest, FadeOutOverThreeSecondsThenFadeInOverOneEachCompletingOnce) {
    TransitionComponent& t = TransitionComponent::Get();
    int outDone = 0;
    int inDone = 0;
    EXPECT_FLOAT_EQ(t.FadeOut(0, 3.0f, [&] { ++outDone; }), 3.0f);
    // The callback arrives in the frame that completes the fade, not one later: 3 s at 60 frames a
    // second is exactly 180.
    EXPECT_EQ(FramesUntil(outDone, 1), 180);
    EXPECT_EQ(t.kit().progress(), 1.0f);
    EXPECT_FLOAT_EQ(t.FadeIn(0, 1.0f, [&] { ++inDone; }), 1.0f);
    EXPECT_EQ(FramesUntil(inDone, 1), 60);
    EXPECT_EQ(t.kit().progress(), 0.0f);
    // As long as both fades together (180 + 60 frames), so a callback that repeated would have
    // time to show up in the counts.
    Frames(240);
    EXPECT_EQ(outDone, 1);
    EXPECT_EQ(inDone, 1);
}

TEST_F(TransitionTest, AFadeWithoutActionStillRuns) {
    TransitionComponent& t = TransitionComponent::Get();
    t.FadeOut(0, 0.5f, nullptr);
    Frames(30);
    EXPECT_EQ(t.kit().progress(), 1.0f);
    EXPECT_EQ(t.kit().state(), orin::transition::TransitionState::Idle);
}

TEST_F(TransitionTest, AnIndexOutOfRangeAppliesPresetZeroWithoutAReport) {
    TransitionComponent& t = WithPresets(ThreePresets());
    TransitionKit& kit = t.kit();
    // 3 is the first index past the three presets and -2 the first negative one that counts as out
    // of range, since -1 has a meaning of its own.
    for (int id : {5, 3, -2, 1000}) {
        // Puts Dissolve and green in the kit at the start of each round, so finding Blinds
        // afterwards proves that preset 0 was applied and not merely left over.
        t.FadeOut(1, 0.1f);  // green dissolve first
        // More than the 6 frames that 0.1 s takes, so the fade-out is over before the fade-in
        // starts.
        Frames(10);
        t.FadeIn(id, 0.1f);
        ASSERT_NE(kit.LayerShader(0), nullptr);
        EXPECT_EQ(kit.LayerShader(0)->name, "Blinds") << id;
        EXPECT_EQ(kit.LayerParameters(0).numberOfBlinds, 6) << id;
        EXPECT_EQ(kit.fadeColor(), Color(0, 1, 0, 1)) << "a fade-in keeps the colour";
        Frames(10);
    }
    t.FadeOut(-7, 0.1f);
    EXPECT_EQ(kit.fadeColor(), Color(1, 0, 0, 1)) << "a fade-out takes preset 0's colour";
    EXPECT_TRUE(reports.empty());
}

TEST_F(TransitionTest, AFadeInUncoversFromTheFadeOutsColourWithItsOwnShaders) {
    TransitionComponent& t = WithPresets(ThreePresets());
    TransitionKit& kit = t.kit();
    t.FadeOut(0, 0.2f);
    // 0.2 s is 12 frames, so the screen is fully covered when the colour is sampled.
    Frames(12);
    EXPECT_EQ(kit.SampleAt(0.5f, 0.5f), Color(1, 0, 0, 1));
    t.FadeIn(2, 0.2f);
    // Preset 2 is blue, yet red stays: a fade-in takes the layers of its preset but not the
    // colour, or the covered screen would jump from one colour to another.
    EXPECT_EQ(kit.fadeColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(kit.LayerShader(0)->name, "Squares");
    ASSERT_NE(kit.LayerShader(1), nullptr);
    EXPECT_EQ(kit.LayerShader(1)->name, "Blinds");
    ASSERT_NE(kit.LayerShader(2), nullptr);
    EXPECT_EQ(kit.LayerShader(2)->name, "Fade");
    EXPECT_EQ(kit.useShader(), (std::array<bool, 2>{true, true}));
    EXPECT_EQ(kit.selectedShaders(), (std::array<int, 3>{3, 2, 0}));
}

TEST_F(TransitionTest, MinusOneKeepsWhatTheLastCallSet) {
    TransitionComponent& t = WithPresets(ThreePresets());
    TransitionKit& kit = t.kit();
    t.FadeOut(1, 0.1f);
    Frames(10);
    // Unlike other indices outside the list, -1 does not fall back to preset 0, which would have
    // brought Blinds here and red in the fade-out below.
    t.FadeIn(-1, 0.1f);
    EXPECT_EQ(kit.LayerShader(0)->name, "Dissolve");
    EXPECT_EQ(kit.fadeColor(), Color(0, 1, 0, 1));
    t.FadeOut(-1, 0.1f);
    EXPECT_EQ(kit.fadeColor(), Color(0, 1, 0, 1)) << "-1 applies nothing, not even a colour";
}

TEST_F(TransitionTest, ApplyingAPresetSetsItsLayersAndKeepsWhatItsShadersDoNotUse) {
    TransitionPresetData a = Preset(2, Color::Black(), 2.5f);
    // Layer 0 has no switch. The first flag turns on layer 1 and the second layer 2, so here layer
    // 2 stays off although a shader is selected for it.
    a.useShader = {true, false};
    a.selectedShaders = {2, 1, 4};
    a.fadeType = FadeType::Tint;
    a.shaderParameters[0].numberOfBlinds = 4;
    a.shaderParameters[0].gridSize = 99;  // Blinds does not read it
    a.shaderParameters[1].gridSize = 16;
    a.shaderParameters[2].numberOfStripes = 3;  // layer 2 is off
    TransitionComponent& t = WithPresets({a});
    TransitionKit& kit = t.kit();
    // Planted before the preset is applied, to tell "kept" from "overwritten": gridSize must stay
    // 7 and not become 99, and numberOfStripes must stay 11 and not become 3.
    kit.LayerParameters(0).gridSize = 7;
    kit.LayerParameters(2).numberOfStripes = 11;

    t.SetTransitionShader(0, false);
    EXPECT_FLOAT_EQ(kit.duration(), 2.5f) << "the preset's own duration until a fade sets one";
    EXPECT_EQ(kit.fadeType(), FadeType::Tint);
    EXPECT_EQ(kit.LayerShader(0)->name, "Blinds");
    EXPECT_EQ(kit.LayerParameters(0).numberOfBlinds, 4);
    EXPECT_EQ(kit.LayerParameters(0).gridSize, 7);
    EXPECT_EQ(kit.LayerShader(1)->name, "Dissolve");
    // The same field that was ignored on layer 0 is copied here, because Dissolve does read
    // gridSize. What is copied depends on the shader of each layer.
    EXPECT_EQ(kit.LayerParameters(1).gridSize, 16);
    EXPECT_EQ(kit.LayerShader(2), nullptr);
    EXPECT_EQ(kit.LayerParameters(2).numberOfStripes, 11);

    t.FadeOut(0, 0.75f);
    EXPECT_FLOAT_EQ(kit.duration(), 0.75f) << "the caller's duration wins";
}

TEST_F(TransitionTest, AShaderTheKitLacksIsReportedOnceAndLayerZeroStillCovers) {
    TransitionPresetData bad = Preset(42, Color::Black());
    bad.useShader = {true, false};
    // Layer 1 is switched on with an index below the range, layer 0 has one above it, and layer 2
    // is off with a valid one. That makes two faulty layers to report.
    bad.selectedShaders = {42, -1, 0};
    TransitionComponent& t = WithPresets({bad});
    // Applied three times on purpose: a report for each use would give six messages, while one for
    // each faulty layer gives the two expected below.
    t.FadeOut(0, 0.1f);
    t.FadeIn(0, 0.1f);
    t.FadeOut(0, 0.1f);
    // The two layers recover differently. Layer 0 falls back to the plain fade, since something
    // has to cover the screen, while layer 1 is simply left empty.
    EXPECT_EQ(t.kit().LayerShader(0)->name, "Fade");
    EXPECT_EQ(t.kit().LayerShader(1), nullptr);
    // An assertion, because the lines below index into the list.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_THAT(reports[0], HasSubstr("layer 0 names shader 42"));
    EXPECT_THAT(reports[1], HasSubstr("layer 1 names shader -1"));
    Frames(6);
    EXPECT_EQ(t.kit().CoverageAt(0.3f, 0.3f), 1.0f);
}

TEST_F(TransitionTest, GetFindsTheScenesInstanceOrMakesOne) {
    TransitionComponent& mine = WithPresets(ThreePresets());
    EXPECT_EQ(&TransitionComponent::Get(), &mine);
    EXPECT_EQ(&TransitionComponent::Get(), &mine);

    // From here on Get has to answer for the newer world, although the first one and its component
    // still exist.
    orin::World other;
    other.SetErrorSink([](std::string_view) {});
    orin::Resources::Get().SetRoot(std::filesystem::path(VELA_SOURCE_DIR) / "assets/resources");
    TransitionComponent& made = TransitionComponent::Get();
    EXPECT_NE(&made, &mine);
    EXPECT_EQ(&made.world(), &other);
    EXPECT_FALSE(made.transitionPresets.empty()) << "a made one reads the presets";
}

// ---- presets -------------------------------------------------------------------

TEST(TransitionPresetData, ReadsEveryField) {
    std::vector<std::string> errors;
    // The suffix of a parameter names its layer, 0 to 2, so "spread_1" lands in
    // shaderParameters[1]. Fields without a suffix belong to the whole preset.
    const TransitionPresetData p = TransitionPresetData::Parse(R"({
        "transitionTime": 0.5, "fadeType": 1, "fadeColor": {"r": 1, "g": 0.5, "b": 0.25, "a": 0.75},
        "useShader": [true, false], "selectedShaders": [2, 1, 0],
        "amount_0": 0.3, "numberOfBlinds_0": 12, "spread_1": 0.2, "verticalCells_2": 4, "wavelength2_2": 1.5 })",
                                                               "test", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_FLOAT_EQ(p.transitionTime, 0.5f);
    EXPECT_EQ(p.fadeType, FadeType::Tint);
    EXPECT_EQ(p.fadeColor, Color(1.0f, 0.5f, 0.25f, 0.75f));
    EXPECT_EQ(p.useShader, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(p.selectedShaders, (std::array<int, 3>{2, 1, 0}));
    EXPECT_FLOAT_EQ(p.shaderParameters[0].amount, 0.3f);
    EXPECT_EQ(p.shaderParameters[0].numberOfBlinds, 12);
    EXPECT_FLOAT_EQ(p.shaderParameters[1].spread, 0.2f);
    EXPECT_EQ(p.shaderParameters[2].verticalCells, 4);
    EXPECT_EQ(p.GetParameter("wavelength2_2"), 1.5);
    // A known parameter that the text left out reads as 0, while a layer that does not exist or a
    // missing suffix gives no value at all. Callers can thus tell "not set" from "no such field".
    EXPECT_EQ(p.GetParameter("numberOfBlinds_1"), 0.0);
    EXPECT_EQ(p.GetParameter("numberOfBlinds_3"), std::nullopt);
    EXPECT_EQ(p.GetParameter("numberOfBlinds"), std::nullopt);

    // The colour may also be an array of four numbers. The same error list is passed on, so it has
    // to be empty after both calls.
    const TransitionPresetData array = TransitionPresetData::Parse(R"({"fadeColor": [0, 0, 1, 1]})", "test", errors);
    EXPECT_EQ(array.fadeColor, Color(0, 0, 1, 1));
    EXPECT_TRUE(errors.empty());
}

TEST(TransitionPresetData, ABadValueCostsOnlyItself) {
    // Each object also holds a good "spread_0": 0.5, which must still be read.
    struct Case {
        const char* field;
        const char* error;
    };
    // Each error gives the source name and the path of the value, down to the element where there
    // is one, as in /fadeColor/b. Names are case-sensitive, and 1e20 is refused because it does
    // not fit an int even though it has no fraction.
    const Case cases[] = {
        {R"("transitionTime": "1")", "test: /transitionTime: expected a number"},
        {R"("fadeType": 7)", "test: /fadeType: unknown fade type 7"},
        {R"("fadeType": 0.5)", "test: /fadeType: expected a whole number"},
        {R"("fadeColor": [1, 1, 1])", "test: /fadeColor: expected a colour"},
        {R"("fadeColor": {"r": 1, "g": 1, "b": "x", "a": 1})", "test: /fadeColor/b: expected a number"},
        {R"("useShader": [true])", "test: /useShader: expected an array of 2 booleans"},
        {R"("useShader": [1, 0])", "test: /useShader: expected an array of 2 booleans"},
        {R"("selectedShaders": [0, 1.5, 2])", "test: /selectedShaders/1: expected a whole number"},
        {R"("numberOfBlinds_0": 2.5)", "test: /numberOfBlinds_0: expected a whole number"},
        {R"("squares_1": 1e20)", "test: /squares_1: expected a whole number"},
        {R"("amount_2": null)", "test: /amount_2: expected a number"},
        {R"("amount_3": 1)", "test: /amount_3: unknown field"},
        {R"("ripple_0": 1)", "test: /ripple_0: unknown field"},
        {R"("transitiontime": 1)", "test: /transitiontime: unknown field"},
    };
    TransitionPresetData expected;
    expected.shaderParameters[0].spread = 0.5f;
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        // Gives for example {"fadeType": 7, "spread_0": 0.5}. The good field comes second, so a
        // parser that stopped at the first error would miss it.
        const std::string json = std::string("{") + c.field + R"(, "spread_0": 0.5})";
        const TransitionPresetData p = TransitionPresetData::Parse(json, "test", errors);
        ASSERT_EQ(errors.size(), 1u) << json;
        EXPECT_THAT(errors[0], HasSubstr(c.error)) << json;
        // Comparing the whole preset also shows that a colour or an array is taken in full or not
        // at all: one bad element leaves the entire field at its default.
        EXPECT_EQ(p, expected) << "the bad field keeps its default, the good one is read: " << json;
    }
    // An array, a cut-off object, empty text and a bare number all end the same way: a default
    // preset and a single error.
    for (const char* notAnObject : {"[1, 2]", R"({"transitionTime": )", "", "12"}) {
        std::vector<std::string> errors;
        EXPECT_EQ(TransitionPresetData::Parse(notAnObject, "test", errors), TransitionPresetData{});
        ASSERT_EQ(errors.size(), 1u) << notAnObject;
        EXPECT_THAT(errors[0], HasSubstr("test: not a JSON object")) << notAnObject;
    }
}

TEST(TransitionPresetData, WritesEveryFieldAndReadsBackTheSame) {
    TransitionPresetData p = Preset(1, Color(0.1f, 0.2f, 0.3f, 0.4f), 0.3f);
    p.useShader = {false, true};
    p.selectedShaders = {1, 4, 2};
    p.fadeType = FadeType::Tint;
    // Values the selected shaders never read are kept all the same.
    ASSERT_TRUE(p.SetParameter("turns_0", 2.25));
    ASSERT_TRUE(p.SetParameter("bounces_1", 3));
    ASSERT_TRUE(p.SetParameter("horizontalCells_2", 17));
    // There are three layers, so the suffix 9 matches nothing; the call says so through its
    // result.
    EXPECT_FALSE(p.SetParameter("turns_9", 1));

    const std::string json = p.ToJson();
    EXPECT_THAT(json, HasSubstr("\"turns_0\": 2.25"));
    // 0.3f turned into a double would print as 0.30000001 and further digits, so the float has to
    // be written in its own short form.
    EXPECT_THAT(json, HasSubstr("\"transitionTime\": 0.3,")) << "floats as written, not widened";
    EXPECT_THAT(json, HasSubstr("\"verticalCells_2\": 0"));
    std::vector<std::string> errors;
    const TransitionPresetData back = TransitionPresetData::Parse(json, "again", errors);
    EXPECT_TRUE(errors.empty());
    // Exact equality, so the short form must still carry enough digits to give back the same float
    // for 0.1f, 0.2f and the rest.
    EXPECT_EQ(back, p);
    EXPECT_EQ(back.GetParameter("horizontalCells_2"), 17.0);
}

// ---- the preset folder ----------------------------------------------------------

class PresetFolderTest : public TransitionTest {
protected:
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders. The base constructor has already pointed the resources at the shipped assets, so
    // the root is set again here, before any test asks for the component.
    PresetFolderTest()
        : root(std::filesystem::temp_directory_path() / ("vela_transition_" + std::to_string(::getpid()) + "_" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // Clears what an interrupted run with the same name may have left, since a stray file
        // would shift the preset indices.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Transition Data");
        orin::Resources::Get().SetRoot(root);
    }
    ~PresetFolderTest() override { std::filesystem::remove_all(root); }

    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed by the end of the statement
        // and complete when the component loads it.
        std::ofstream(root / "Transition Data" / name) << text;
    }

    std::filesystem::path root;
};

TEST_F(PresetFolderTest, PresetsComeInFileNameOrderAndABrokenOneKeepsItsPlace) {
    // Written out of order, so the result cannot come from the order in which the files were
    // created.
    Write("02_Blue.json", R"({"fadeColor": [0, 0, 1, 1]})");
    Write("00_Red.json", R"({"fadeColor": [1, 0, 0, 1]})");
    Write("01_Broken.json", R"({"fadeColor": [0, 1, )");
    TransitionComponent& t = TransitionComponent::Get();
    ASSERT_EQ(t.transitionPresets.size(), 3u);
    EXPECT_EQ(t.transitionPresets[0].fadeColor, Color(1, 0, 0, 1));
    // The broken file becomes a default preset. Dropping it would move the blue one from index 2
    // to 1, and callers that choose by number would get the wrong preset.
    EXPECT_EQ(t.transitionPresets[1], TransitionPresetData{});
    EXPECT_EQ(t.transitionPresets[2].fadeColor, Color(0, 0, 1, 1)) << "index 2 is still the blue one";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("Transition Data/01_Broken: not a JSON object"));
}

TEST_F(PresetFolderTest, WithNoPresetsEveryTransitionIsAPlainBlackFade) {
    TransitionComponent& t = TransitionComponent::Get();
    EXPECT_TRUE(t.transitionPresets.empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("holds no presets"));
    int done = 0;
    // Makes the kit white first, so that black at the end must have been set by the fade and is
    // not just a colour the kit already had.
    t.kit().SetFadeColor(Color::White());
    t.FadeOut(3, 0.5f, [&] { ++done; });
    EXPECT_EQ(FramesUntil(done, 1), 30);
    EXPECT_EQ(t.kit().LayerShader(0)->name, "Fade");
    EXPECT_EQ(t.kit().SampleAt(0.5f, 0.5f), Color::Black());
    // The empty folder was reported when the component loaded; asking for index 3, with not even a
    // preset 0 to fall back to, adds no second message.
    EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
}  // namespace vela
