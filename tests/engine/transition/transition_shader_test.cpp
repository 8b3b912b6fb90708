/*
 * Checks the transition shaders as plain functions: Coverage takes parameters, a point in 0..1 on
 * both axes, a progress and a screen size, and answers how much of that point is covered. The
 * first cases cover the table that reaches shader parameters by name or index, and the list that
 * finds shaders by name or index. The others sample Coverage over a grid for its general rules and
 * for the shape some shaders draw. The last compares Regions, which lists covered rectangles for a
 * pixel grid, with Coverage at each pixel's centre.
 */
#include "engine/transition/transition_shader.h"

#include <set>
#include <string>
#include <vector>
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orin::transition {
namespace {

// A 9:16 portrait screen. Shaders with square cells need the size: the same cell takes a different
// share of the width than of the height.
constexpr Vec2 kScreen{1080.0f, 1920.0f};
constexpr int kGrid = 48;  // sample points per axis

float At(int i) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(kGrid); }

// The share of the sample grid the shader covers at `t`.
float CoveredShare(const TransitionShader& s, const ShaderParameters& p, float t) {
    // Summed in double because 2304 float values are added; the mean is narrowed only at the end.
    double sum = 0.0;
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) sum += static_cast<double>(s.Coverage(p, At(x), At(y), t, kScreen));
    }
    return static_cast<float>(sum / (kGrid * kGrid));
}

// Sets just the values that shape the patterns here; the other parameters keep their defaults. The
// spread of 0.3 gives soft or staggered edges, so cases that need hard ones set it back to 0.
ShaderParameters Typical() {
    ShaderParameters p;
    p.gridSize = 24;
    p.spread = 0.3f;
    p.numberOfBlinds = 6;
    p.squares = 5;
    p.numberOfStripes = 7;
    return p;
}

TEST(ShaderParameterTable, HasTheTwentyEightNamesOnceEachWithTheirKinds) {
    const auto table = ShaderParameterTable();
    ASSERT_EQ(table.size(), kShaderParameterCount);
    std::set<std::string_view> names;
    int floats = 0;
    for (const auto& info : table) {
        names.insert(info.name);
        floats += info.kind == ParameterKind::Float ? 1 : 0;
        // Together the two checks tie the kind to the pointers: a Float entry has only floatMember
        // set, an Int entry only intMember. Get and Set by index depend on such a match.
        EXPECT_EQ(info.kind == ParameterKind::Float, info.floatMember != nullptr) << info.name;
        EXPECT_EQ(info.kind == ParameterKind::Int, info.intMember != nullptr) << info.name;
    }
    // The set drops repeated names, so a size of 28 proves that none occurs twice.
    EXPECT_EQ(names.size(), 28u);
    EXPECT_EQ(floats, 19);
    for (std::string_view n : {"amount", "wavelength2", "dissolveRadius", "bounces", "squares", "verticalCells"}) {
        EXPECT_TRUE(FindShaderParameter(n).has_value()) << n;
    }
    EXPECT_FALSE(FindShaderParameter("amount_0").has_value());
    EXPECT_FALSE(FindShaderParameter("").has_value());
}

TEST(ShaderParameterTable, ReachesEachMemberByIndex) {
    ShaderParameters p;
    const auto table = ShaderParameterTable();
    // Every index gets its own value, so an entry pointing at the wrong member shows up. Index 0
    // holds 1.75 and index 18, wavelength2, holds 19.75; index 19, bounces, is given 20.75 and
    // keeps 20.
    for (std::size_t i = 0; i < table.size(); ++i) p.Set(i, static_cast<double>(i) + 1.75);
    EXPECT_FLOAT_EQ(p.amount, 1.75f);
    EXPECT_FLOAT_EQ(p.wavelength2, 19.75f);
    EXPECT_EQ(p.bounces, 20);  // ints drop the fraction
    EXPECT_EQ(p.verticalCells, 28);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double expected = table[i].kind == ParameterKind::Float ? static_cast<double>(i) + 1.75
                                                                      : static_cast<double>(i) + 1.0;
        EXPECT_NEAR(p.Get(i), expected, 1e-6) << table[i].name;
    }
    // 1e12 does not fit an int, and converting such a double directly is undefined in C++, so Set
    // has to clamp before it converts. The result is the largest 32-bit value.
    p.Set(*FindShaderParameter("squares"), 1e12);
    EXPECT_EQ(p.squares, 2147483647) << "saturates instead of overflowing";
}

TEST(TransitionShaderList, HoldsAPlainFadeADissolveAndBlindsInIndexOrder) {
    const auto list = TransitionShaderList();
    // Fatal on purpose: the lines below index the list and dereference its entries.
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Fade");
    EXPECT_EQ(TransitionShaderAt(1)->name, "Dissolve");
    EXPECT_EQ(TransitionShaderAt(2)->name, "Blinds");
    EXPECT_EQ(TransitionShaderAt(-1), nullptr);
    EXPECT_EQ(TransitionShaderAt(static_cast<int>(list.size())), nullptr);
    // Compares addresses: both lookups return the same entry of the list, not a copy. Names match
    // by exact case, as the next check shows.
    EXPECT_EQ(FindTransitionShader("Blinds"), TransitionShaderAt(2));
    EXPECT_EQ(FindTransitionShader("blinds"), nullptr);
    EXPECT_TRUE(FindTransitionShader("Blinds")->Uses(*FindShaderParameter("numberOfBlinds")));
    EXPECT_FALSE(FindTransitionShader("Fade")->Uses(*FindShaderParameter("numberOfBlinds")));
}

// Every shader, with typical and with degenerate parameters: nothing covered
// at 0, everything at 1, values in 0..1, and no point uncovered as t grows.
TEST(TransitionShaderList, EveryShaderCoversMonotonicallyFromNothingToEverything) {
    ShaderParameters degenerate;
    // Negative values stand for broken settings; the default set, also tried below, has zero
    // counts. A shader has to keep all the rules without dividing by such a count or leaving 0..1.
    degenerate.spread = -2.0f;
    degenerate.numberOfBlinds = -4;
    for (const TransitionShader& s : TransitionShaderList()) {
        for (const ShaderParameters& p : {Typical(), ShaderParameters{}, degenerate}) {
            // Every third sample is enough here: 16 by 16 points, each followed through 21
            // progress values.
            for (int y = 0; y < kGrid; y += 3) {
                for (int x = 0; x < kGrid; x += 3) {
                    // Reset for each point, because cover may only grow along t at one place, not
                    // from one place to the next.
                    float previous = 0.0f;
                    for (int step = 0; step <= 20; ++step) {
                        const float t = static_cast<float>(step) / 20.0f;
                        const float c = s.Coverage(p, At(x), At(y), t, kScreen);
                        ASSERT_GE(c, 0.0f) << s.name;
                        ASSERT_LE(c, 1.0f) << s.name;
                        ASSERT_GE(c, previous) << s.name << " uncovers (" << x << "," << y << ") at t=" << t;
                        previous = c;
                    }
                    EXPECT_EQ(s.Coverage(p, At(x), At(y), 0.0f, kScreen), 0.0f) << s.name;
                    EXPECT_EQ(s.Coverage(p, At(x), At(y), 1.0f, kScreen), 1.0f) << s.name;
                }
            }
        }
        // Progress outside 0..1 is clamped: -1 behaves like 0 and 7 like 1.
        EXPECT_EQ(s.Coverage(Typical(), 0.5f, 0.5f, -1.0f, kScreen), 0.0f) << s.name;
        EXPECT_EQ(s.Coverage(Typical(), 0.5f, 0.5f, 7.0f, kScreen), 1.0f) << s.name;
    }
}

TEST(TransitionShaderList, CoveredShareFollowsProgress) {
    struct Case {
        const char* shader;
        float t;
        float share;
        float tolerance;
    };
    const Case cases[] = {
        {"Fade", 0.25f, 0.25f, 1e-5f},
        {"Blinds", 0.5f, 0.5f, 0.03f},
        {"Stripes", 0.5f, 0.5f, 0.03f},
        {"Dissolve", 0.5f, 0.5f, 0.08f},
    };
    ShaderParameters p = Typical();
    // With hard edges the share is a count of points. Six blinds over 48 rows give 8 rows each,
    // and at 0.5 the upper 4 of each 8 are covered, which makes one half.
    p.spread = 0.0f;  // hard edges: each point is in or out
    for (const Case& c : cases) {
        EXPECT_NEAR(CoveredShare(*FindTransitionShader(c.shader), p, c.t), c.share, c.tolerance) << c.shader;
    }
}

TEST(TransitionShaderList, ShadersDrawTheirShapes) {
    ShaderParameters p;
    p.numberOfBlinds = 4;  // slats a quarter high
    p.numberOfStripes = 4;
    p.squares = 4;
    const TransitionShader& blinds = *FindTransitionShader("Blinds");
    // Each slat closes from its top: 0.30 is 0.2 into its slat, 0.45 is 0.8.
    EXPECT_EQ(blinds.Coverage(p, 0.5f, 0.30f, 0.5f, kScreen), 1.0f);
    EXPECT_EQ(blinds.Coverage(p, 0.5f, 0.45f, 0.5f, kScreen), 0.0f);
    // The fourth slat starts at 0.75, so 0.80 is again 0.2 into it. The other u shows that a slat
    // runs across the whole width.
    EXPECT_EQ(blinds.Coverage(p, 0.1f, 0.80f, 0.5f, kScreen), 1.0f);

    const TransitionShader& stripes = *FindTransitionShader("Stripes");
    // Stripes are a quarter wide, so u = 0.1 is in the first and 0.3 in the second. At 0.3 the
    // first covers heights 0 to 0.3, the second 0.7 to 1.
    EXPECT_EQ(stripes.Coverage(p, 0.1f, 0.2f, 0.3f, kScreen), 1.0f) << "the first stripe comes from the top";
    EXPECT_EQ(stripes.Coverage(p, 0.1f, 0.9f, 0.3f, kScreen), 0.0f);
    EXPECT_EQ(stripes.Coverage(p, 0.3f, 0.2f, 0.3f, kScreen), 0.0f) << "the second from the bottom";
    EXPECT_EQ(stripes.Coverage(p, 0.3f, 0.9f, 0.3f, kScreen), 1.0f);

    const TransitionShader& squares = *FindTransitionShader("Squares");
    // 4 columns of 270 units; 1920 / 270 gives 7 rows. A cell's centre goes
    // before its corner.
    const float cu = 0.125f;
    // Half of one of the seven rows, the height of the first row's centre; cu is likewise half of
    // a quarter.
    const float cv = 0.5f / 7.0f;
    EXPECT_EQ(squares.Coverage(p, cu, cv, 0.2f, kScreen), 1.0f);
    EXPECT_EQ(squares.Coverage(p, 0.01f, 0.005f, 0.2f, kScreen), 0.0f);

    // Fade has no shape: one value over the whole screen.
    const TransitionShader& fade = *FindTransitionShader("Fade");
    EXPECT_FLOAT_EQ(fade.Coverage(p, 0.0f, 0.0f, 0.4f, kScreen), 0.4f);
    EXPECT_FLOAT_EQ(fade.Coverage(p, 1.0f, 1.0f, 0.4f, kScreen), 0.4f);
}

TEST(TransitionShaderList, DissolveIsStableAndSoftensWithSpread) {
    const TransitionShader& dissolve = *FindTransitionShader("Dissolve");
    // The spread stays at its default of 0, so each point has to be fully in or out.
    ShaderParameters hard;
    hard.gridSize = 16;
    ShaderParameters soft = hard;
    soft.spread = 0.5f;
    int partial = 0;
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const float a = dissolve.Coverage(hard, At(x), At(y), 0.6f, kScreen);
            EXPECT_TRUE(a == 0.0f || a == 1.0f);
            // Equal answers for equal arguments mean the pattern may not draw on a running random
            // generator; otherwise the cover would flicker between frames.
            EXPECT_EQ(a, dissolve.Coverage(hard, At(x), At(y), 0.6f, kScreen)) << "the same on every frame";
            const float b = dissolve.Coverage(soft, At(x), At(y), 0.6f, kScreen);
            partial += (b > 0.0f && b < 1.0f) ? 1 : 0;
        }
    }
    EXPECT_GT(partial, 0) << "a spread gives soft edges";
}

// The covered parts a shader lists answer what Coverage answers at every
// pixel's centre, edges included: for each shader, at several progresses,
// with and without a spread or stagger, on grids whose pixels line up with
// the cells' edges (centres exactly on an edge) and grids whose pixels do not,
// and on a screen that is not 9:16.
TEST(TransitionShaderList, RegionsListExactlyWhatEachPixelIsCovered) {
    ShaderParameters staggered = Typical();
    staggered.spread = 0.6f;
    ShaderParameters hard = Typical();
    hard.spread = 0.0f;
    hard.squares = 4;
    hard.gridSize = 10;
    hard.numberOfBlinds = 5;
    hard.numberOfStripes = 4;
    struct Case {
        const char* what;
        ShaderParameters p;
        Vec2 screen;
        int width;
        int height;
    };
    // The edge case is chosen so that rows meet an edge exactly. Five blinds on 350 rows are 70
    // rows each; at 0.75 a slat is closed down to 52.5, which is the centre of row 52. Regions and
    // Coverage must then round the same way.
    const Case cases[] = {{"typical", Typical(), kScreen, 151, 233},
                          {"staggered", staggered, kScreen, 151, 233},
                          {"on the cell edges", hard, kScreen, 200, 350},
                          {"wide", hard, {800.0f, 600.0f}, 120, 90},
                          {"more cells than pixels", Typical(), kScreen, 7, 5}};
    for (const TransitionShader& s : TransitionShaderList()) {
        for (const Case& c : cases) {
            for (const float t : {0.0f, 0.05f, 0.37f, 0.5f, 0.75f, 0.93f, 1.0f}) {
                SCOPED_TRACE(std::string(s.name) + " " + c.what + " at " + std::to_string(t));
                std::vector<CoverRect> parts;
                s.Regions(c.p, t, c.screen, c.width, c.height, parts);
                // Pixels no rectangle names stay at 0, so a covered pixel that Regions leaves out
                // is caught by the comparison below.
                std::vector<float> listed(static_cast<std::size_t>(c.width * c.height), 0.0f);
                std::vector<int> times(listed.size(), 0);
                int outside = 0;
                for (const CoverRect& r : parts) {
                    // Uncovered areas may not be listed at all, so at progress 0 the list has to
                    // be empty.
                    EXPECT_GT(r.coverage, 0.0f);
                    EXPECT_LE(r.coverage, 1.0f);
                    // x1 and y1 are exclusive, so they may equal the width and height. A bad
                    // rectangle is counted and skipped, because filling it would write outside the
                    // vectors.
                    if (r.x0 < 0 || r.y0 < 0 || r.x1 > c.width || r.y1 > c.height || r.x0 >= r.x1 || r.y0 >= r.y1) {
                        ++outside;
                        continue;
                    }
                    for (int y = r.y0; y < r.y1; ++y) {
                        for (int x = r.x0; x < r.x1; ++x) {
                            listed[static_cast<std::size_t>(y * c.width + x)] = r.coverage;
                            ++times[static_cast<std::size_t>(y * c.width + x)];
                        }
                    }
                }
                EXPECT_EQ(outside, 0) << "parts empty or off the grid";
                int wrong = 0;
                int overlapping = 0;
                for (int y = 0; y < c.height; ++y) {
                    for (int x = 0; x < c.width; ++x) {
                        const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(c.width);
                        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(c.height);
                        const std::size_t i = static_cast<std::size_t>(y * c.width + x);
                        // Exact comparison without a tolerance: Regions has to give the very float
                        // that Coverage returns, not a close one.
                        wrong += listed[i] != s.Coverage(c.p, u, v, t, c.screen) ? 1 : 0;
                        overlapping += times[i] > 1 ? 1 : 0;
                    }
                }
                // Misses are counted and reported once per combination, since a check for each
                // pixel could print up to 70000 failures.
                EXPECT_EQ(wrong, 0) << "of " << c.width * c.height << " pixels";
                EXPECT_EQ(overlapping, 0);
            }
        }
    }
}

}  // namespace
}  // namespace orin::transition
