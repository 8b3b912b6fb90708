// The transition cover as the renderer draws it: one colour for the plain
// fade, otherwise cells that follow the kit's coverage exactly.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/transition_cover.h"
#include "engine/transition/transition_kit.h"

namespace orin::render {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class TransitionCoverTest : public ::testing::Test {
protected:
    transition::TransitionKit& kit() { return transition::TransitionKit::Of(world); }

    // Fades out over a second and stops halfway.
    void HalfCovered() {
        kit().SetDuration(1.0f);
        kit().FadeOut({});
        for (int i = 0; i < 30; ++i) world.Step(kFrame);
        ASSERT_NEAR(kit().progress(), 0.5f, 1e-4f);
    }

    World world;
    TransitionCover cover;
};

TEST_F(TransitionCoverTest, NothingIsDrawnWithoutAKitAtNoProgressOrWithoutLayers) {
    cover.Build(nullptr, {0, 0, 540, 960});
    EXPECT_FALSE(cover.visible());
    cover.Build(&kit(), {0, 0, 540, 960});
    EXPECT_FALSE(cover.visible()) << "an idle kit covers nothing";
    HalfCovered();
    kit().ClearLayer(0);
    cover.Build(&kit(), {0, 0, 540, 960});
    EXPECT_FALSE(cover.visible()) << "no layer has a material";
    kit().SetLayerShader(0, "Fade");
    cover.Build(&kit(), {0, 0, 0, 0});
    EXPECT_FALSE(cover.visible()) << "an empty target";
}

TEST_F(TransitionCoverTest, ThePlainFadeIsOneColourBlendedOrMultiplied) {
    HalfCovered();
    kit().SetFadeColor({0.2f, 0.4f, 0.6f, 1.0f});
    cover.Build(&kit(), {0, 0, 540, 960});
    ASSERT_TRUE(cover.visible());
    EXPECT_TRUE(cover.uniform());
    EXPECT_TRUE(cover.cells().empty());
    EXPECT_EQ(cover.blend(), CoverBlend::Blend);
    EXPECT_NEAR(cover.uniformColor().a, 0.5f, 1e-4f);
    EXPECT_NEAR(cover.uniformColor().b, 0.6f, 1e-4f);

    // Tint: white halfway to the fade colour, laid on by multiplying.
    kit().SetFadeType(transition::FadeType::Tint);
    cover.Build(&kit(), {0, 0, 540, 960});
    EXPECT_EQ(cover.blend(), CoverBlend::Multiply);
    EXPECT_NEAR(cover.uniformColor().r, 0.6f, 1e-4f);
    EXPECT_NEAR(cover.uniformColor().g, 0.7f, 1e-4f);
    EXPECT_NEAR(cover.uniformColor().b, 0.8f, 1e-4f);
}

TEST_F(TransitionCoverTest, ShaderCellsFollowTheKitsCoverageAtEachCellCentre) {
    HalfCovered();
    struct Row {
        const char* shader;
        const char* parameter;
        double value;
    };
    const Row rows[] = {
        {"Dissolve", "gridSize", 16},
        {"Blinds", "numberOfBlinds", 6},
        {"Squares", "squares", 5},
        {"Stripes", "numberOfStripes", 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shader);
        ASSERT_TRUE(kit().SetLayerShader(0, row.shader));
        kit().LayerParameters(0).Set(*transition::FindShaderParameter(row.parameter), row.value);
        cover.Build(&kit(), {0, 0, 540, 960});
        ASSERT_TRUE(cover.visible());
        ASSERT_FALSE(cover.uniform());
        ASSERT_EQ(cover.columns(), 135);
        ASSERT_EQ(cover.rows(), 240);
        int covered = 0;
        int mismatched = 0;
        for (int y = 0; y < cover.rows(); ++y) {
            for (int x = 0; x < cover.columns(); ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / 135.0f;
                const float v = (static_cast<float>(y) + 0.5f) / 240.0f;
                const int expected = static_cast<int>(std::lround(kit().CoverageAt(u, v) * 255.0f));
                const int alpha = cover.cells()[static_cast<std::size_t>((y * 135 + x) * 4 + 3)];
                mismatched += std::abs(alpha - expected) > 1;
                covered += alpha > 127;
            }
        }
        EXPECT_EQ(mismatched, 0);
        // Half the progress covers a fair share of the screen, never all of it.
        EXPECT_GT(covered, 135 * 240 / 5);
        EXPECT_LT(covered, 135 * 240 * 4 / 5);
    }
}

TEST_F(TransitionCoverTest, CellsAreFourPixelsUpToAFixedGrid) {
    HalfCovered();
    kit().SetLayerShader(1, "Blinds");  // the fade stays on layer 0
    struct Row {
        PixelRect area;
        int columns;
        int rows;
    };
    const Row rows[] = {
        {{0, 0, 100, 200}, 25, 50},
        {{0, 0, 101, 201}, 26, 51},
        {{0, 0, 540, 960}, 135, 240},
        {{0, 0, 1080, 1920}, TransitionCover::kMaxColumns, TransitionCover::kMaxRows},
        {{10, 10, 1, 1}, 1, 1},
    };
    for (const Row& row : rows) {
        cover.Build(&kit(), row.area);
        EXPECT_EQ(cover.columns(), row.columns);
        EXPECT_EQ(cover.rows(), row.rows);
        EXPECT_EQ(cover.cells().size(), static_cast<std::size_t>(row.columns * row.rows * 4));
    }
}

}  // namespace
}  // namespace orin::render
