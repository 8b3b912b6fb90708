// Rect maths: anchors, pivots, offsets, nested and re-parented rects, scale
// and rotation, and the derived state following every change.

#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.h"

namespace orin::ui {
namespace {

using testing::UIFixture;

// Checks how anchors, pivot, anchored position and size delta resolve to world rects, and how
// those rects follow later changes. The tests build small trees under the fixture's 1080 x 1920
// canvas, change one property at a time and read the bounds back through this helper. No test asks
// for a recalculation, so each read has to reflect whatever changed before it, including changes
// made to an ancestor. Comparisons allow a thousandth of a unit for float rounding, and the label
// names the failing step.
void ExpectRect(const Rect& actual, const Rect& expected, const char* label) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << label;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << label;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << label;
}

class RectTransformTest : public UIFixture {
protected:
    // A 400 x 200 parent centred on the canvas: x 340..740, y 860..1060.
    RectTransform* Parent() {
        RectTransform* p = RectTransform::Create("Parent", canvasObject);
        // Only the size is set, so the rect stays centred on (540, 960): 540 - 200 = 340 and 960 -
        // 100 = 860. The expected numbers in the tests that use this parent start from these
        // edges.
        p->SetSizeDelta({400, 200});
        return p;
    }
};

TEST_F(RectTransformTest, TheCanvasIsTheDesignRectFromTheOrigin) {
    ExpectRect(canvas->rectTransform()->worldBounds(), {0, 0, 1080, 1920}, "canvas");
    // Changing the reference resolution resizes the canvas rect itself, and its origin stays at
    // (0, 0).
    canvas->SetReferenceResolution({720, 1280});
    ExpectRect(canvas->rectTransform()->worldBounds(), {0, 0, 720, 1280}, "resized canvas");
}

TEST_F(RectTransformTest, AnchorsPivotPositionAndSizeGiveTheRect) {
    struct Case {
        const char* label;
        // Anchors and pivot are fractions, of the parent and of the rect itself. The anchored
        // position and the size delta are in canvas units.
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect world;
    };
    // Size is the anchor span plus the size delta, and the anchored position places the pivot. For
    // the inset row the span is 400, so 400 - 20 = 380 centred gives x = 350. For the top bar the
    // anchor line is at 1060, the top edge sits 10 lower at 1050, and a height of 30 puts y at
    // 1020. For the moved pivot the left edge is 340 + 30 = 370 and the width 400 - 100 = 300.
    const Case cases[] = {
        {"centred point anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {490, 935, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {350, 880, 100, 50}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {340, 860, 400, 200}},
        {"stretch with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {350, 880, 380, 160}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 30}, {340, 1020, 400, 30}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 50}, {685, 865, 50, 50}},
        {"top-left pivot at the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 100}, {540, 860, 100, 100}},
        {"middle half stretch", {0.25f, 0}, {0.75f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {440, 860, 200, 200}},
        {"stretch with moved pivot", {0, 0}, {1, 1}, {0, 0}, {30, 0}, {-100, 0}, {370, 860, 300, 200}},
    };
    RectTransform* parent = Parent();
    for (const Case& c : cases) {
        RectTransform* child = RectTransform::Create(c.label, parent->gameObject());
        child->SetAnchors(c.anchorMin, c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetAnchoredPosition(c.anchoredPosition);
        child->SetSizeDelta(c.sizeDelta);
        ExpectRect(child->worldBounds(), c.world, c.label);
        // With no scale on the child or its ancestors, the local width equals the world width.
        EXPECT_NEAR(child->rect().width, c.world.width, 1e-3f) << c.label;
    }
}

TEST_F(RectTransformTest, OffsetsAreTheEdgesRelativeToTheAnchors) {
    RectTransform* parent = Parent();
    RectTransform* child = RectTransform::Create("child", parent->gameObject());
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({0, 0});
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-10, -20});
    ExpectRect(child->worldBounds(), {350, 880, 380, 160}, "offsets");
    // The size delta is the upper offset minus the lower one: -10 - 10 = -20 and -20 - 20 = -40.
    EXPECT_EQ(child->sizeDelta(), Vec2(-20, -40));
    // Equal insets on opposite sides leave a centred pivot where it was, so only the size has
    // changed.
    EXPECT_EQ(child->anchoredPosition(), Vec2(0, 0));
    EXPECT_EQ(child->offsetMin(), Vec2(10, 20));
    EXPECT_EQ(child->offsetMax(), Vec2(-10, -20));

    // A pivot away from the centre: offsets still name the edges.
    child->SetPivot({0, 1});
    child->SetOffsetMin({0, 0});
    child->SetOffsetMax({0, -100});
    // The upper offset lowers the top edge from 1060 to 960 and the other three edges lie on the
    // parent's, which leaves 400 x 100 from (340, 860).
    ExpectRect(child->worldBounds(), {340, 860, 400, 100}, "offsets with top-left pivot");
}

TEST_F(RectTransformTest, EdgeInsetsAndSizesAlongOneAxis) {
    RectTransform* parent = Parent();
    RectTransform* child = RectTransform::Create("child", parent->gameObject());
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({0, 0});
    child->SetInsetAndSizeFromParentEdge(Edge::Top, 10, 30);
    // The top edge is 1060 - 10 = 1050, so a height of 30 starts at 1020. The horizontal axis
    // keeps its full stretch.
    ExpectRect(child->worldBounds(), {340, 1020, 400, 30}, "top inset");
    child->SetInsetAndSizeFromParentEdge(Edge::Left, 20, 100);
    ExpectRect(child->worldBounds(), {360, 1020, 100, 30}, "left inset");
    child->SetInsetAndSizeFromParentEdge(Edge::Right, 0, 50);
    // The right edge is flush with the parent's at 740, so a width of 50 starts at 690. This
    // replaces the left inset, while the vertical placement from the first call is kept.
    ExpectRect(child->worldBounds(), {690, 1020, 50, 30}, "right inset");

    RectTransform* stretched = RectTransform::Create("stretched", parent->gameObject());
    stretched->SetAnchors({0, 0}, {1, 1});
    stretched->SetSizeWithCurrentAnchors(Axis::Horizontal, 300);
    // The anchors already span 400, so reaching a width of 300 takes a size delta of 300 - 400 =
    // -100.
    EXPECT_FLOAT_EQ(stretched->sizeDelta().x, -100);
    EXPECT_FLOAT_EQ(stretched->rect().width, 300);
}

TEST_F(RectTransformTest, NestedRectsFollowEveryAncestorChange) {
    RectTransform* parent = Parent();
    RectTransform* middle = RectTransform::Create("middle", parent->gameObject());
    middle->SetAnchors({0, 0}, {1, 1});
    middle->SetSizeDelta({-40, -40});
    RectTransform* leaf = RectTransform::Create("leaf", middle->gameObject());
    leaf->SetAnchors({1, 1}, {1, 1});
    leaf->SetPivot({1, 1});
    leaf->SetSizeDelta({10, 10});
    // The middle rect is the parent less 20 on each side, x 360..720 and y 880..1040. The leaf
    // hangs by its top-right corner from (720, 1040).
    ExpectRect(leaf->worldBounds(), {710, 1030, 10, 10}, "before");
    // The version is taken after a read of the bounds, so the leaf is already up to date and a
    // second read must give the same number.
    const std::uint64_t seen = leaf->version();
    EXPECT_EQ(leaf->version(), seen) << "nothing changed, nothing recomputed";

    parent->SetSizeDelta({600, 400});  // x 240..840, y 760..1160
    ExpectRect(leaf->worldBounds(), {810, 1130, 10, 10}, "after the grandparent grew");
    // Only the grandparent was touched, yet the leaf's version has moved on too.
    EXPECT_NE(leaf->version(), seen);

    parent->SetAnchoredPosition({100, 0});
    ExpectRect(leaf->worldBounds(), {910, 1130, 10, 10}, "after the grandparent moved");
}

TEST_F(RectTransformTest, ReparentingAndSiblingMovesAreNoticedWithoutNotice) {
    RectTransform* a = Panel("A", nullptr, {0, 0, 100, 100}, false);
    RectTransform* b = Panel("B", nullptr, {500, 500, 200, 200}, false);
    RectTransform* child = RectTransform::Create("child", a->gameObject());
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({0, 0});
    ExpectRect(child->worldBounds(), {0, 0, 100, 100}, "under A");
    child->gameObject()->SetParent(b->gameObject());
    // The child was given no new values. Its stretched anchors are simply resolved against the new
    // parent, so it takes on B's rect.
    ExpectRect(child->worldBounds(), {500, 500, 200, 200}, "under B");

    child->SetAsFirstSibling();
    EXPECT_EQ(child->GetSiblingIndex(), 0);
    RectTransform* other = RectTransform::Create("other", b->gameObject());
    EXPECT_EQ(other->GetSiblingIndex(), 1);
    other->SetAsFirstSibling();
    // Moving one sibling to the front pushes the others back, so the child's index changes without
    // a call on the child.
    EXPECT_EQ(child->GetSiblingIndex(), 1);
    child->SetSiblingIndex(0);
    EXPECT_EQ(b->GetChild(0), child);
}

TEST_F(RectTransformTest, ScaleAndRotationTransformCornersAndPoints) {
    RectTransform* rt = Panel("spin", nullptr, {100, 100, 100, 50}, false);
    rt->SetPivot({0.5f, 0.5f});
    // The anchored position says where the pivot sits, so with the pivot at the centre it must
    // name the centre: 100 + 50 and 100 + 25.
    rt->SetAnchoredPosition({150, 125});  // same place, centred pivot
    ExpectRect(rt->worldBounds(), {100, 100, 100, 50}, "unrotated");

    rt->SetLocalEulerZ(90);
    // A quarter turn counter-clockwise about the centre (150, 125).
    const auto corners = rt->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, 175, 1e-3f);  // bottom-left (-50, -25) -> (25, -50)
    EXPECT_NEAR(corners[0].y, 75, 1e-3f);
    ExpectRect(rt->worldBounds(), {125, 75, 50, 100}, "rotated bounds");
    // This point is above the unrotated rect, whose top is at 150, but inside the turned one,
    // which reaches 175. The next point is the reverse case: inside the old width and outside the
    // new one.
    EXPECT_TRUE(rt->ContainsWorldPoint({150, 170}));
    EXPECT_FALSE(rt->ContainsWorldPoint({190, 125}));

    rt->SetLocalEulerZ(0);
    rt->SetLocalScale({2, 2, 1});
    // Scaling works about the pivot, so the rect doubles around (150, 125) and its left edge moves
    // from 100 to 50.
    ExpectRect(rt->worldBounds(), {50, 75, 200, 100}, "scaled");
    const Vec2 local = rt->InverseTransformPoint({250, 175});
    // The offset from the pivot is divided by the scale: (250 - 150) / 2 = 50, and (175 - 125) / 2
    // = 25 on the next line.
    EXPECT_NEAR(local.x, 50, 1e-3f);
    EXPECT_NEAR(local.y, 25, 1e-3f);

    // A scale of zero cannot be inverted to bring a world point into local space, so the test uses
    // the rect's own centre, the point most likely to count as inside.
    rt->SetLocalScale({0, 0, 1});
    EXPECT_FALSE(rt->ContainsWorldPoint({150, 125})) << "a rect scaled to nothing covers nothing";
}

TEST_F(RectTransformTest, WorldAndLocalPositionsMoveTheAnchoredPosition) {
    RectTransform* parent = Parent();
    RectTransform* child = RectTransform::Create("child", parent->gameObject());
    child->SetAnchors({0, 0}, {0, 0});
    // Local position is measured from the parent's pivot at its centre, while the child is
    // anchored to the bottom-left corner, half of 400 x 200 away.
    EXPECT_EQ(child->localPosition().xy(), Vec2(-200, -100));
    child->SetPosition({600, 1000, 0});
    EXPECT_NEAR(child->position().x, 600, 1e-3f);
    EXPECT_NEAR(child->position().y, 1000, 1e-3f);
    // The anchored position counts from the anchor at (340, 860): 600 - 340 = 260 and 1000 - 860 =
    // 140.
    EXPECT_EQ(child->anchoredPosition(), Vec2(260, 140));
    parent->SetLocalScale({2, 2, 1});
    child->SetPosition({640, 1000, 0});
    EXPECT_NEAR(child->position().x, 640, 1e-3f);
    // The world offset from the parent's centre is 640 - 540 = 100, which is 50 in the doubled
    // parent's units; adding the 200 from the anchor to the centre gives 250.
    EXPECT_NEAR(child->anchoredPosition().x, 250, 1e-3f);
}

}  // namespace
}  // namespace orin::ui
