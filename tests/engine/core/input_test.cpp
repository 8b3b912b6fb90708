// The keys a front end queues, as the frame hands them to its readers: each
// press shows in the frame that takes it and in no later one.

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace orin {
namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(Input, TheDeveloperKeyGoesDownInOneFrameApartFromTheBackKey) {
    World world;
    world.MakeCurrent();
    Input& input = world.input();
    EXPECT_FALSE(input.HasDeveloperKey()) << "a device has only the back key unless its front end says so";

    input.PushDeveloperKey(true);
    world.Step(kFrame);
    EXPECT_TRUE(input.GetDeveloperKeyDown());
    EXPECT_FALSE(input.GetBackKeyDown());
    EXPECT_FALSE(input.GetBackKeyUp());

    input.PushDeveloperKey(false);
    world.Step(kFrame);
    EXPECT_FALSE(input.GetDeveloperKeyDown()) << "the release is no press";

    input.PushBackKey(true);
    world.Step(kFrame);
    EXPECT_TRUE(input.GetBackKeyDown());
    EXPECT_FALSE(input.GetDeveloperKeyDown());

    // A press and release in one frame is one press; the next frame has none.
    input.PushDeveloperKey(true);
    input.PushDeveloperKey(false);
    world.Step(kFrame);
    EXPECT_TRUE(input.GetDeveloperKeyDown());
    world.Step(kFrame);
    EXPECT_FALSE(input.GetDeveloperKeyDown());
}

}  // namespace
}  // namespace orin
