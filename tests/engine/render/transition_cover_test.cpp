// The transition cover as the renderer draws it: one colour for the plain
// fade, otherwise parts on whole pixels that follow the kit's coverage at
// every pixel's centre exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/transition_cover.h"
#include "engine/transition/transition_kit.h"

namespace orin::render {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Build fills cover from the kit and an area, Paint turns the resulting runs back into pixels, and
// Mismatched holds those against the kit's own CoverageAt. The picture is worked out in Build, so
// the tests call it again after they change the kit or the area.
class TransitionCoverTest : public ::testing::Test {
protected:
    transition::TransitionKit& kit() { return transition::TransitionKit::Of(world); }

    // Fades out over a second and stops halfway.
    void HalfCovered() {
        kit().SetDuration(1.0f);
        kit().FadeOut({});
        for (int i = 0; i < 30; ++i) world.Step(kFrame);
        // An ASSERT in a helper returns from the helper only, so a test goes on after a failure
        // here. The tolerance takes up the rounding of thirty added steps.
        ASSERT_NEAR(kit().progress(), 0.5f, 1e-4f);
    }

    // The cover's alpha at every pixel of `area`, from its runs; counts
    // pixels drawn twice and runs outside the area.
    struct Painted {
        std::vector<int> alpha;
        int twice = 0;
        int outside = 0;
    };
    Painted Paint(PixelRect area) const {
        Painted p;
        p.alpha.assign(static_cast<std::size_t>(area.width * area.height), 0);
        std::vector<bool> drawn(p.alpha.size(), false);
        for (const CoverRun& run : cover.runs()) {
            // An empty run counts as outside too. Skipping it and the strays keeps the index below
            // within alpha.
            if (run.rect.empty() || run.rect.x < area.x || run.rect.y < area.y || run.rect.right() > area.right() ||
                run.rect.bottom() > area.bottom()) {
                ++p.outside;
                continue;
            }
            for (int y = run.rect.y; y < run.rect.bottom(); ++y) {
                for (int x = run.rect.x; x < run.rect.right(); ++x) {
                    // Row by row from the area's own corner: in the 333-wide area at (37, 11),
                    // pixel (38, 12) gives 1 * 333 + 1 = 334.
                    const std::size_t i = static_cast<std::size_t>((y - area.y) * area.width + (x - area.x));
                    p.twice += drawn[i] ? 1 : 0;
                    drawn[i] = true;
                    p.alpha[i] = run.rgba[3];
                }
            }
        }
        return p;
    }

    // Pixels of `area` whose alpha is off the kit's coverage at their centre.
    int Mismatched(PixelRect area, const Painted& painted, int* covered = nullptr) {
        int mismatched = 0;
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                // Half a pixel in gives the centre: x = 0 of 270 is u = 0.5 / 270, about 0.00185,
                // and x = 269 is about 0.998.
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(area.width);
                const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(area.height);
                const int expected = static_cast<int>(std::lround(kit().CoverageAt(u, v) * 255.0f));
                const int alpha = painted.alpha[static_cast<std::size_t>(y * area.width + x)];
                // One step of 255 is allowed, since the two sides may round differently: 127.5
                // becomes 128 here.
                mismatched += std::abs(alpha - expected) > 1;
                if (covered) *covered += alpha > 127;
            }
        }
        return mismatched;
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
    // Progress is already at half here, so only the missing layer can keep the cover away.
    kit().ClearLayer(0);
    cover.Build(&kit(), {0, 0, 540, 960});
    EXPECT_FALSE(cover.visible()) << "no layer has a material";
    // With a material back on layer 0 and progress still at half, the empty area is the one reason
    // left.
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
    EXPECT_TRUE(cover.runs().empty());
    EXPECT_EQ(cover.blend(), CoverBlend::Blend);
    // Progress goes into the alpha, 1.0 * 0.5 = 0.5, while the colour stays as set: blue is still
    // 0.6, not the 0.3 of a premultiplied colour.
    EXPECT_NEAR(cover.uniformColor().a, 0.5f, 1e-4f);
    EXPECT_NEAR(cover.uniformColor().b, 0.6f, 1e-4f);

    // Tint: white halfway to the fade colour, laid on by multiplying.
    kit().SetFadeType(transition::FadeType::Tint);
    cover.Build(&kit(), {0, 0, 540, 960});
    EXPECT_EQ(cover.blend(), CoverBlend::Multiply);
    // Halfway from white: red is 1 + (0.2 - 1) * 0.5 = 0.6, and green and blue give 0.7 and 0.8
    // from 0.4 and 0.6.
    EXPECT_NEAR(cover.uniformColor().r, 0.6f, 1e-4f);
    EXPECT_NEAR(cover.uniformColor().g, 0.7f, 1e-4f);
    EXPECT_NEAR(cover.uniformColor().b, 0.8f, 1e-4f);
}

TEST_F(TransitionCoverTest, ThePartsFollowTheKitsCoverageAtEveryPixelCentre) {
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
    const PixelRect area{0, 0, 270, 480};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shader);
        ASSERT_TRUE(kit().SetLayerShader(0, row.shader));
        kit().LayerParameters(0).Set(*transition::FindShaderParameter(row.parameter), row.value);
        cover.Build(&kit(), area);
        ASSERT_TRUE(cover.visible());
        ASSERT_FALSE(cover.uniform());
        const Painted painted = Paint(area);
        EXPECT_EQ(painted.twice, 0);
        EXPECT_EQ(painted.outside, 0);
        int covered = 0;
        EXPECT_EQ(Mismatched(area, painted, &covered), 0);
        // Half the progress covers a fair share of the screen, never all of it.
        EXPECT_GT(covered, 270 * 480 / 5);
        // Of 129600 pixels, more than 25920 and fewer than 103680 must be covered; this also
        // catches an all-or-nothing result on which both sides agree.
        EXPECT_LT(covered, 270 * 480 * 4 / 5);
    }
}

TEST_F(TransitionCoverTest, StackedLayersCoverTheMostAnyOfThemCoversOnAnyTarget) {
    // A soft dissolve under squares and stripes, with the plain fade on top:
    // shares of every size meet, and overlapping parts are drawn once.
    HalfCovered();
    kit().SetLayerShader(0, "Squares");
    kit().LayerParameters(0).squares = 7;
    kit().LayerParameters(0).spread = 0.5f;
    kit().SetLayerShader(1, "Dissolve");
    kit().LayerParameters(1).gridSize = 20;
    kit().LayerParameters(1).spread = 0.4f;
    kit().SetLayerShader(2, "Stripes");
    kit().LayerParameters(2).numberOfStripes = 5;
    kit().SetFadeColor({0.1f, 0.2f, 0.3f, 0.8f});
    for (const PixelRect area : {PixelRect{0, 0, 270, 480}, PixelRect{37, 11, 333, 517}, PixelRect{5, 5, 1, 1}}) {
        SCOPED_TRACE(std::to_string(area.width) + " x " + std::to_string(area.height));
        for (const char* top : {"", "Fade"}) {
            SCOPED_TRACE(top);
            if (*top) {
                kit().SetLayerShader(2, top);
            } else {
                // Layer 2 still holds Fade from the area before, so Stripes has to be put back.
                kit().SetLayerShader(2, "Stripes");
            }
            cover.Build(&kit(), area);
            const Painted painted = Paint(area);
            EXPECT_EQ(painted.twice, 0);
            EXPECT_EQ(painted.outside, 0);
            // The alpha is the fade colour's 0.8 times the coverage.
            int mismatched = 0;
            for (int y = 0; y < area.height; ++y) {
                for (int x = 0; x < area.width; ++x) {
                    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(area.width);
                    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(area.height);
                    // Full coverage gives 0.8 * 255 = 204; Mismatched leaves that factor out,
                    // hence the loop of its own.
                    const int expected = static_cast<int>(std::lround(kit().CoverageAt(u, v) * 0.8f * 255.0f));
                    mismatched += std::abs(painted.alpha[static_cast<std::size_t>(y * area.width + x)] - expected) > 1;
                }
            }
            EXPECT_EQ(mismatched, 0);
        }
    }
}

TEST_F(TransitionCoverTest, AnUnchangedFadeKeepsItsPartsAndAChangedOneWorksThemOutAgain) {
    HalfCovered();
    kit().SetLayerShader(0, "Blinds");
    kit().LayerParameters(0).numberOfBlinds = 4;
    const PixelRect area{0, 0, 400, 800};
    cover.Build(&kit(), area);
    // A copy, so that the next Build cannot change what it is compared with.
    const std::vector<CoverRun> before = cover.runs();
    ASSERT_EQ(before.size(), 4u) << "the four half-closed slats, one part each";
    cover.Build(&kit(), area);
    EXPECT_EQ(cover.runs(), before);

    // Each change of what the cover shows is seen.
    kit().LayerParameters(0).numberOfBlinds = 5;
    cover.Build(&kit(), area);
    EXPECT_EQ(cover.runs().size(), 5u);
    kit().SetFadeColor({1, 0, 0, 1});
    cover.Build(&kit(), area);
    // Five slats on 800 rows are 160 high and closed for 80, so pixel (10, 10) lies in the first
    // part.
    EXPECT_EQ(cover.ColorAt(10, 10)[0], 255);
    cover.Build(&kit(), {0, 0, 400, 400});
    // Slats are now 400 / 5 = 80 high and half closed: the last one starts at 320 and its part
    // ends at 360.
    EXPECT_EQ(cover.runs().back().rect.bottom(), 400 - 40);
    world.Step(kFrame);
    cover.Build(&kit(), {0, 0, 400, 400});
    // Progress is now about 0.517, so a slat closes 41.3 of its 80 rows and one more row centre is
    // covered: the end moves to 361.
    EXPECT_GT(cover.runs().back().rect.bottom(), 400 - 40) << "a step further closed";
}

}  // namespace
}  // namespace orin::render
