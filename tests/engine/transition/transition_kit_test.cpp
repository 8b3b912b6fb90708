/*
 * Drives a screen fade frame by frame through a World and checks when it covers, uncovers and
 * completes. A fade is set up with SetDuration and then FadeOut or FadeIn; the following
 * world.Step calls move progress between 0 (clear) and 1 (covered), and the completion action runs
 * from a Step, not from the call that asked for it. Later cases put shaders and their parameters
 * on the three layers and read the combined cover at points of the screen. Every case has a fresh
 * World with its own kit, and errors the World reports are collected as text.
 */
#include "engine/transition/transition_kit.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace orin::transition {
namespace {

using ::testing::HasSubstr;

// One step of a 60 Hz clock, in seconds. It turns durations into whole frame counts: 3 s is 180
// steps, 0.5 s is 30 and 0.25 s is 15.
constexpr double kFrame = 1.0 / 60.0;

class TransitionKitTest : public ::testing::Test {
protected:
    // The initializer uses world, so world has to stay declared above kit: members are built in
    // declaration order. The sink copies each message into a string because a string_view does not
    // keep its text alive.
    TransitionKitTest() : kit(TransitionKit::Of(world)) {
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }

    // Frames until `done` turns true (at most `limit`); the count.
    int FramesUntil(const bool& done, int limit = 1000) {
        int n = 0;
        // The flag is read through a reference, so a completion that sets it inside world.Step
        // ends the loop on that frame. The limit keeps a completion that never comes from hanging
        // the run.
        while (!done && n < limit) {
            world.Step(kFrame);
            ++n;
        }
        return n;
    }

    World world;
    TransitionKit& kit;
    std::vector<std::string> reports;
};

TEST_F(TransitionKitTest, IsOnePerWorld) {
    EXPECT_EQ(&TransitionKit::Of(world), &kit);
    EXPECT_EQ(TransitionKit::Find(), &kit);
    World other;  // becomes current
    // Find does not create a kit: it stays null for the new world until Of makes one, so this
    // check has to come before the Of call below.
    EXPECT_EQ(TransitionKit::Find(), nullptr);
    EXPECT_NE(&TransitionKit::Of(other), &kit);
}

TEST_F(TransitionKitTest, StartsUncoveredWithAPlainBlackFade) {
    EXPECT_EQ(kit.state(), TransitionState::Idle);
    EXPECT_EQ(kit.progress(), 0.0f);
    EXPECT_FALSE(kit.IsVisible());
    EXPECT_EQ(kit.fadeColor(), Color::Black());
    ASSERT_NE(kit.LayerShader(0), nullptr);
    EXPECT_EQ(kit.LayerShader(0)->name, "Fade");
    EXPECT_EQ(kit.LayerShader(1), nullptr);
    EXPECT_EQ(kit.LayerShader(2), nullptr);
    EXPECT_TRUE(kit.IsUniform());
}

TEST_F(TransitionKitTest, FadeOutThenFadeInTakeTheirDurationsAndCompleteOnce) {
    int outDone = 0;
    int inDone = 0;
    kit.SetDuration(3.0f);
    kit.FadeOut([&] { ++outDone; });
    EXPECT_EQ(kit.state(), TransitionState::FadingOut);
    // 90 of the 180 frames give 0.5; 89 more stop at frame 179, so the single frame after them is
    // the one that must complete the fade.
    Frames(90);
    EXPECT_NEAR(kit.progress(), 0.5f, 1e-3f);
    Frames(89);
    EXPECT_EQ(outDone, 0) << "one frame short of 3 s";
    EXPECT_LT(kit.progress(), 1.0f);
    Frames(1);
    EXPECT_EQ(outDone, 1);
    EXPECT_EQ(kit.progress(), 1.0f);
    EXPECT_EQ(kit.state(), TransitionState::Idle);
    // Half a second past the end shows that later frames do not run the action again.
    Frames(30);
    EXPECT_EQ(outDone, 1);
    EXPECT_EQ(kit.progress(), 1.0f) << "the screen stays covered until a fade-in";

    kit.SetDuration(1.0f);
    kit.FadeIn([&] { ++inDone; });
    Frames(59);
    EXPECT_EQ(inDone, 0);
    EXPECT_GT(kit.progress(), 0.0f);
    Frames(1);
    EXPECT_EQ(inDone, 1);
    EXPECT_EQ(kit.progress(), 0.0f);
    EXPECT_FALSE(kit.IsVisible());
    Frames(60);
    EXPECT_EQ(outDone, 1);
    EXPECT_EQ(inDone, 1);
}

TEST_F(TransitionKitTest, KeepsRunningWhileTheGameIsPaused) {
    // A time scale of 0 freezes scaled game time. The fade must still end after 0.5 * 60 = 30
    // steps, so it has to advance on unscaled time.
    world.time().timeScale = 0.0f;
    bool done = false;
    kit.SetDuration(0.5f);
    kit.FadeOut([&] { done = true; });
    EXPECT_EQ(FramesUntil(done), 30);
}

TEST_F(TransitionKitTest, ANewFadeReplacesTheRunningOneFromWhereItStands) {
    bool firstDone = false;
    bool secondDone = false;
    kit.SetDuration(2.0f);
    kit.FadeOut([&] { firstDone = true; });
    Frames(60);
    const float halfway = kit.progress();
    EXPECT_NEAR(halfway, 0.5f, 1e-3f);

    kit.SetDuration(1.0f);
    kit.FadeIn([&] { secondDone = true; });
    EXPECT_EQ(kit.progress(), halfway) << "no jump when the direction turns";
    // The new fade spreads the remaining way over its full duration: from 0.5 it reaches 0 in 60
    // frames, so after 30 it stands at 0.5 * (1 - 30 / 60) = 0.25.
    Frames(30);
    EXPECT_NEAR(kit.progress(), 0.25f, 1e-3f);
    EXPECT_EQ(FramesUntil(secondDone), 30) << "the new fade takes its own duration";
    // Two more seconds pass the frame where the first fade, 60 frames short when it was replaced,
    // would have ended.
    Frames(120);
    EXPECT_FALSE(firstDone) << "the replaced fade's action is dropped";
}

TEST_F(TransitionKitTest, AZeroDurationCoversAtOnceAndCompletesNextFrame) {
    int done = 0;
    kit.SetDuration(0.0f);
    kit.FadeOut([&] { ++done; });
    EXPECT_EQ(kit.progress(), 1.0f);
    EXPECT_EQ(done, 0) << "never from inside the call";
    Frames(1);
    EXPECT_EQ(done, 1);
    // A negative duration acts like zero. The second frame below would expose an action that runs
    // twice, because done would then go past 2.
    kit.SetDuration(-3.0f);
    kit.FadeIn([&] { ++done; });
    EXPECT_EQ(kit.progress(), 0.0f);
    Frames(2);
    EXPECT_EQ(done, 2);
}

// A fade asked for during a frame's update (a routine, a button) counts from
// the next frame, so it lasts exactly its duration in whole frames.
class StartsFadeInUpdate final : public Component {
public:
    std::function<void()> action;

protected:
    void Update() override {
        // The exchange empties action before calling it, so the function runs in one Update only,
        // although Update is called again on later frames.
        if (action) std::exchange(action, nullptr)();
    }
};

TEST_F(TransitionKitTest, AFadeStartedInsideAFrameCountsFromTheNext) {
    auto* starter = world.CreateObject("Starter")->AddComponent<StartsFadeInUpdate>();
    bool done = false;
    std::uint64_t startFrame = 0;
    // Runs in the middle of the next step. The frame number is read there so that the difference
    // below counts from the frame in which the fade was asked for.
    starter->action = [&] {
        startFrame = world.time().frameCount;
        kit.SetDuration(0.5f);
        kit.FadeOut([&] { done = true; });
    };
    Frames(1);
    EXPECT_EQ(kit.progress(), 0.0f) << "not advanced in the frame it began";
    FramesUntil(done);
    EXPECT_EQ(world.time().frameCount - startFrame, 30u);
}

TEST_F(TransitionKitTest, ACompletionMayStartTheNextFade) {
    std::vector<std::string> log;
    // A quarter second is 15 frames. The first fade ends in frame 15; the second starts inside
    // that completion, counts from frame 16 and ends in frame 30. Running 40 frames leaves room
    // for a stray third entry to show.
    kit.SetDuration(0.25f);
    kit.FadeOut([&] {
        log.push_back("out@" + std::to_string(world.time().frameCount));
        kit.FadeIn([&] { log.push_back("in@" + std::to_string(world.time().frameCount)); });
    });
    Frames(40);
    EXPECT_THAT(log, ::testing::ElementsAre("out@15", "in@30"));
}

TEST_F(TransitionKitTest, AFailingCompletionIsReportedAndTheFrameGoesOn) {
    kit.SetDuration(0.0f);
    kit.FadeOut([] { throw std::runtime_error("scene gone"); });
    // The first frame runs the action and catches what it throws. The second shows that a failed
    // action is not retried, since a retry would add another report.
    Frames(2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("scene gone"));
    EXPECT_EQ(kit.state(), TransitionState::Idle);
}

TEST_F(TransitionKitTest, LayersTakeOnlyTheParametersTheirShaderUses) {
    ShaderParameters preset;
    preset.numberOfBlinds = 9;
    preset.gridSize = 33;
    preset.spread = 0.4f;
    // Set before layer 1 has any shader: the values belong to the layer, not to the material put
    // on it later.
    kit.LayerParameters(1).gridSize = 5;

    ASSERT_TRUE(kit.SetLayerShader(1, "Blinds"));
    kit.CopyUsedParameters(1, preset);
    EXPECT_EQ(kit.LayerParameters(1).numberOfBlinds, 9);
    EXPECT_EQ(kit.LayerParameters(1).gridSize, 5) << "Blinds does not use gridSize: it keeps its value";
    EXPECT_EQ(kit.LayerParameters(1).spread, 0.0f);

    ASSERT_TRUE(kit.SetLayerShader(1, "Dissolve"));
    EXPECT_EQ(kit.LayerParameters(1).numberOfBlinds, 9) << "a new material keeps the layer's values";
    kit.CopyUsedParameters(1, preset);
    EXPECT_EQ(kit.LayerParameters(1).gridSize, 33);
    EXPECT_FLOAT_EQ(kit.LayerParameters(1).spread, 0.4f);

    EXPECT_FALSE(kit.SetLayerShader(1, "Ripple"));
    EXPECT_EQ(kit.LayerShader(1)->name, "Dissolve") << "an unknown shader leaves the layer";
    kit.ClearLayer(1);
    kit.CopyUsedParameters(1, ShaderParameters{});
    EXPECT_EQ(kit.LayerParameters(1).gridSize, 33) << "a layer without material copies nothing";
    EXPECT_EQ(kit.LayerShader(1), nullptr);
    EXPECT_EQ(kit.LayerParameters(0).numberOfBlinds, 0) << "layers are separate";
}

TEST_F(TransitionKitTest, TheCoverIsTheMostAnyLayerCoversInTheFadeColour) {
    kit.SetFadeColor(Color(1.0f, 0.5f, 0.0f, 0.8f));
    ASSERT_TRUE(kit.SetLayerShader(0, "Blinds"));
    // Two slats, each half the screen high. At progress 0.5, height 0.1 lies 0.2 into its slat and
    // is covered, while 0.4 lies 0.8 into it and is not.
    kit.LayerParameters(0).numberOfBlinds = 2;
    kit.SetDuration(1.0f);
    kit.FadeOut({});
    Frames(30);  // progress 0.5: the top half of each slat
    EXPECT_EQ(kit.CoverageAt(0.5f, 0.1f), 1.0f);
    EXPECT_EQ(kit.CoverageAt(0.5f, 0.4f), 0.0f);
    EXPECT_EQ(kit.SampleAt(0.5f, 0.1f), Color(1.0f, 0.5f, 0.0f, 0.8f));
    EXPECT_EQ(kit.SampleAt(0.5f, 0.4f).a, 0.0f);

    ASSERT_TRUE(kit.SetLayerShader(2, "Fade"));
    // Layers combine by maximum, not by sum: max(0, 0.5) in the gap here, max(1, 0.5) on the slat
    // below.
    EXPECT_NEAR(kit.CoverageAt(0.5f, 0.4f), 0.5f, 1e-3f) << "the fade layer shows through the gaps";
    EXPECT_EQ(kit.CoverageAt(0.5f, 0.1f), 1.0f);
    EXPECT_FALSE(kit.IsUniform());

    ASSERT_TRUE(kit.SetLayerShader(0, "Fade"));
    EXPECT_TRUE(kit.IsUniform()) << "two plain fades are one colour";
    EXPECT_NEAR(kit.CoverageAt(0.5f, 0.1f), 0.5f, 1e-3f);

    kit.ClearLayer(0);
    kit.ClearLayer(2);
    EXPECT_EQ(kit.CoverageAt(0.5f, 0.1f), 0.0f) << "no material, nothing drawn";
}

TEST_F(TransitionKitTest, HoldsItsSettingsBetweenFades) {
    kit.SetFadeColor(Color::White());
    kit.SetFadeType(FadeType::Tint);
    kit.SetUseShader({true, false});
    kit.SetSelectedShaders({2, 1, 0});
    kit.SetDuration(0.1f);
    kit.FadeOut({});
    // 0.1 s is 6 frames, so 10 are enough to end each fade before the settings are read back.
    Frames(10);
    kit.FadeIn({});
    Frames(10);
    EXPECT_EQ(kit.fadeColor(), Color::White());
    EXPECT_EQ(kit.fadeType(), FadeType::Tint);
    EXPECT_EQ(kit.useShader(), (std::array<bool, 2>{true, false}));
    EXPECT_EQ(kit.selectedShaders(), (std::array<int, 3>{2, 1, 0}));
    EXPECT_FLOAT_EQ(kit.duration(), 0.1f);
}

TEST_F(TransitionKitTest, LayerIndicesOutsideTheThreeAreProgrammerErrors) {
    // While this object lives, a failed assertion throws AssertionError, so both bad indices, 3
    // and -1, can be checked in one run.
    ScopedThrowingAsserts asserts;
    try {
        kit.SetLayerShader(3, "Fade");
        FAIL() << "no assertion";
    } catch (const AssertionError& e) {
        EXPECT_THAT(e.what(), HasSubstr("TransitionKit::SetLayerShader(): layer out of range"));
    }
    EXPECT_THROW(kit.LayerParameters(-1), AssertionError);
}

}  // namespace
}  // namespace orin::transition
