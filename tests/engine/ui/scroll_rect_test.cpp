// Scroll views: normalized positions, clamping, the elastic edge, inertia and
// the once-per-frame change notice.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "ui_fixture.h"

namespace orin::ui {
namespace {

// Scrolls a tall content rect inside a masked view, by simulated drags and by direct calls, and
// checks where it comes to rest. The content hangs from the view's top, so its anchored y is 0 at
// the top and grows to 2000 - 600 = 1400 at the bottom. Steps advance the frames, and with them
// inertia, the elastic spring and the change notices, so a test has to step before it can see any
// of these. A listener records the vertical value of each notice.
class ScrollRectTest : public testing::UIFixture {
protected:
    // A 400 x 600 view at (100, 100) over a 2000-high content hung from its top.
    ScrollRectTest() {
        RectTransform* view = Panel("Scroll View", nullptr, {100, 100, 400, 600});
        view->gameObject()->AddComponent<Mask>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->SetHorizontal(false);
        content = RectTransform::Create("Content", view->gameObject());
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 2000});
        content->gameObject()->AddComponent<Image>();
        scroll->SetContent(content);
        scroll->onValueChanged.AddListener([this](Vec2 v) { notices.push_back(v.y); });
        // One frame lets the setup settle, and the notices are then emptied so that tests count
        // only their own moves.
        Step();
        notices.clear();
    }
    // Positive values mean that the content has moved up and later rows are showing.
    float y() const { return content->anchoredPosition().y; }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<float> notices;
};

TEST_F(ScrollRectTest, NormalizedPositionIsOneAtTheTopAndZeroAtTheBottom) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    struct Case {
        float normalized;
        float contentY;
    };
    // Content y is (1 - normalized) x 1400, so 0.25 gives 1050.
    for (const Case& c : {Case{0.0f, 1400}, Case{0.5f, 700}, Case{1.0f, 0}, Case{0.25f, 1050}}) {
        scroll->SetVerticalNormalizedPosition(c.normalized);
        EXPECT_NEAR(y(), c.contentY, 1e-3f) << c.normalized;
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.normalized, 1e-5f);
    }
    scroll->SetHorizontalNormalizedPosition(0.3f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0) << "content as wide as the view has nowhere to go";
}

TEST_F(ScrollRectTest, AnAxisLockedForThePlayerStillTakesTheProgramsMoves) {
    scroll->SetVertical(false);
    Drag({300, 400}, {300, 100}, 5);
    Step(30);
    EXPECT_FLOAT_EQ(y(), 0) << "the player cannot drag";
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(y(), 1400, 1e-3f);
    scroll->SetContentPosition({0, 300});
    EXPECT_FLOAT_EQ(y(), 300);
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    scroll->SetContentPosition({0, 5000});
    // The program's moves skip the player's lock but not the limits: 5000 is cut to the end of the
    // travel.
    EXPECT_FLOAT_EQ(y(), 1400) << "clamped on the locked axis too";
    notices.clear();
    Step(30);
    EXPECT_FLOAT_EQ(y(), 1400) << "and left where it was put";
    // The moves above were made before any frame ran, so their single notice arrives during these
    // 30 steps and carries only the final place, the bottom.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NEAR(notices[0], 0.0f, 1e-5f);
}

TEST_F(ScrollRectTest, ClampedMovementNeverLeavesTheContent) {
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    Drag({300, 400}, {300, 100}, 5);  // pulling the content down at its top
    EXPECT_FLOAT_EQ(y(), 0);
    // The last argument keeps the pointer down, so the position is read while the drag is still
    // held; the release is pushed separately below.
    Drag({300, 100}, {300, 1900}, 6, false);  // pushing far beyond the bottom
    EXPECT_FLOAT_EQ(y(), 1400);
    world.input().PushPointerUp({300, 1900});
    Step(60);
    EXPECT_FLOAT_EQ(y(), 1400) << "inertia stops at the edge";
    scroll->SetContentPosition({0, -500});
    EXPECT_FLOAT_EQ(y(), 0);
    scroll->SetVerticalNormalizedPosition(-1.0f);
    // Unclamped, -1 would mean (1 + 1) x 1400 = 2800, so it ends at the bottom like 0 does.
    EXPECT_FLOAT_EQ(y(), 1400);
}

TEST_F(ScrollRectTest, AnElasticEdgeGivesWayAndSpringsBack) {
    ASSERT_EQ(scroll->movementType(), ScrollRect::MovementType::Elastic);
    Drag({300, 400}, {300, 200}, 4, false);  // 200 past the top
    EXPECT_LT(y(), 0.0f);
    EXPECT_GT(y(), -200.0f) << "the overshoot is damped";
    world.input().PushPointerUp({300, 200});
    // Tracking starts at the release point, so the minimum covers the whole way back and would
    // catch a spring that first pulls further out.
    float lowest = y();
    for (int i = 0; i < 60; ++i) {
        Step();
        lowest = std::min(lowest, y());
    }
    EXPECT_GT(lowest, -200.0f) << "the spring never pulls further than the drag did";
    EXPECT_NEAR(y(), 0.0f, 0.5f) << "released, it springs back to the edge";
    // The comparison is exact: the spring has to finish and clear the velocity, not merely become
    // slow.
    EXPECT_EQ(scroll->velocity(), Vec2{});
}

TEST_F(ScrollRectTest, InertiaCarriesOnAfterAFlickAndDies) {
    Drag({300, 200}, {300, 500}, 5, false);  // 60 up per frame; the drag starts at the first move
    const float atRelease = y();
    // Five moves of 60 make 300, but the first one only starts the drag, so four of them scroll: 4
    // x 60 = 240.
    EXPECT_NEAR(atRelease, 240, 1e-3f);
    world.input().PushPointerUp({300, 500});
    Step(5);
    const float after = y();
    EXPECT_GT(after, atRelease + 20) << "the content keeps moving";
    const float speed = scroll->velocity().y;
    Step(10);
    EXPECT_LT(scroll->velocity().y, speed) << "and slows down";
    Step(600);
    // Slowing by a fraction each frame would never reach zero exactly, so this expects the speed
    // to be cut to zero once it is small.
    EXPECT_EQ(scroll->velocity().y, 0.0f);
    EXPECT_LE(y(), 1400.0f + 0.5f);
    const float rest = y();
    Step(10);
    // Once the speed is zero, further frames must not shift the content.
    EXPECT_FLOAT_EQ(y(), rest);

    scroll->SetInertia(false);
    Drag({300, 200}, {300, 300}, 5, true);
    const float noInertia = y();
    Step(10);
    EXPECT_NEAR(y(), noInertia, 0.5f) << "without inertia it stops at the release";
}

TEST_F(ScrollRectTest, MovesAreNoticedOncePerFrameHoweverTheyHappen) {
    scroll->SetVerticalNormalizedPosition(0.5f);
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_TRUE(notices.empty()) << "the notice comes at the end of the frame";
    Step();
    ASSERT_EQ(notices.size(), 1u);
    // The value is the one at the end of the frame; the stop at 0.5 along the way is not reported.
    EXPECT_FLOAT_EQ(notices[0], 0.0f);
    Step(3);
    EXPECT_EQ(notices.size(), 1u) << "nothing moved";

    content->SetAnchoredPositionY(700);  // a screen restoring a saved position
    Step();
    ASSERT_EQ(notices.size(), 2u);
    // The content was moved behind the scroll view's back and is noticed all the same: 1 - 700 /
    // 1400 = 0.5.
    EXPECT_NEAR(notices[1], 0.5f, 1e-5f);

    content->SetSizeDelta({0, 3400});  // more rows: the same place is higher up
    Step();
    ASSERT_EQ(notices.size(), 3u);
    // The content's position has not changed, but the travel is now 3400 - 600 = 2800, so the
    // normalized value becomes 0.75 and that alone brings a notice.
    EXPECT_NEAR(notices[2], 1.0f - 700.0f / 2800.0f, 1e-5f);
}

TEST_F(ScrollRectTest, ContentShorterThanTheViewStaysAtItsPivotEdge) {
    content->SetSizeDelta({0, 300});
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    Drag({300, 300}, {300, 500}, 4);
    Step(30);
    EXPECT_FLOAT_EQ(y(), 0) << "a short list keeps its top at the view's top";
    // Content of 300 in a view of 600 has no travel, so there is no fraction to work out, and 0 is
    // reported even though the top is showing.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
}

}  // namespace
}  // namespace orin::ui
