#include "engine/transition/transition_shader.h"

#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orin::transition {
namespace {

constexpr Vec2 kScreen{1080.0f, 1920.0f};
constexpr int kGrid = 48;  // sample points per axis

float At(int i) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(kGrid); }

// The share of the sample grid the shader covers at `t`.
float CoveredShare(const TransitionShader& s, const ShaderParameters& p, float t) {
    double sum = 0.0;
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) sum += static_cast<double>(s.Coverage(p, At(x), At(y), t, kScreen));
    }
    return static_cast<float>(sum / (kGrid * kGrid));
}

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
        EXPECT_EQ(info.kind == ParameterKind::Float, info.floatMember != nullptr) << info.name;
        EXPECT_EQ(info.kind == ParameterKind::Int, info.intMember != nullptr) << info.name;
    }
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
    p.Set(*FindShaderParameter("squares"), 1e12);
    EXPECT_EQ(p.squares, 2147483647) << "saturates instead of overflowing";
}

TEST(TransitionShaderList, HoldsAPlainFadeADissolveAndBlindsInIndexOrder) {
    const auto list = TransitionShaderList();
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Fade");
    EXPECT_EQ(TransitionShaderAt(1)->name, "Dissolve");
    EXPECT_EQ(TransitionShaderAt(2)->name, "Blinds");
    EXPECT_EQ(TransitionShaderAt(-1), nullptr);
    EXPECT_EQ(TransitionShaderAt(static_cast<int>(list.size())), nullptr);
    EXPECT_EQ(FindTransitionShader("Blinds"), TransitionShaderAt(2));
    EXPECT_EQ(FindTransitionShader("blinds"), nullptr);
    EXPECT_TRUE(FindTransitionShader("Blinds")->Uses(*FindShaderParameter("numberOfBlinds")));
    EXPECT_FALSE(FindTransitionShader("Fade")->Uses(*FindShaderParameter("numberOfBlinds")));
}

// Every shader, with typical and with degenerate parameters: nothing covered
// at 0, everything at 1, values in 0..1, and no point uncovered as t grows.
TEST(TransitionShaderList, EveryShaderCoversMonotonicallyFromNothingToEverything) {
    ShaderParameters degenerate;
    degenerate.spread = -2.0f;
    degenerate.numberOfBlinds = -4;
    for (const TransitionShader& s : TransitionShaderList()) {
        for (const ShaderParameters& p : {Typical(), ShaderParameters{}, degenerate}) {
            for (int y = 0; y < kGrid; y += 3) {
                for (int x = 0; x < kGrid; x += 3) {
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
    EXPECT_EQ(blinds.Coverage(p, 0.1f, 0.80f, 0.5f, kScreen), 1.0f);

    const TransitionShader& stripes = *FindTransitionShader("Stripes");
    EXPECT_EQ(stripes.Coverage(p, 0.1f, 0.2f, 0.3f, kScreen), 1.0f) << "the first stripe comes from the top";
    EXPECT_EQ(stripes.Coverage(p, 0.1f, 0.9f, 0.3f, kScreen), 0.0f);
    EXPECT_EQ(stripes.Coverage(p, 0.3f, 0.2f, 0.3f, kScreen), 0.0f) << "the second from the bottom";
    EXPECT_EQ(stripes.Coverage(p, 0.3f, 0.9f, 0.3f, kScreen), 1.0f);

    const TransitionShader& squares = *FindTransitionShader("Squares");
    // 4 columns of 270 units; 1920 / 270 gives 7 rows. A cell's centre goes
    // before its corner.
    const float cu = 0.125f;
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
    ShaderParameters hard;
    hard.gridSize = 16;
    ShaderParameters soft = hard;
    soft.spread = 0.5f;
    int partial = 0;
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const float a = dissolve.Coverage(hard, At(x), At(y), 0.6f, kScreen);
            EXPECT_TRUE(a == 0.0f || a == 1.0f);
            EXPECT_EQ(a, dissolve.Coverage(hard, At(x), At(y), 0.6f, kScreen)) << "the same on every frame";
            const float b = dissolve.Coverage(soft, At(x), At(y), 0.6f, kScreen);
            partial += (b > 0.0f && b < 1.0f) ? 1 : 0;
        }
    }
    EXPECT_GT(partial, 0) << "a spread gives soft edges";
}

}  // namespace
}  // namespace orin::transition
