// The UI tween shortcuts as screens use them: each one moves exactly its
// property to the end value and nothing else, tweens of x and y share a rect,
// a relative rotation adds a full turn, scroll tweens go through the scroll
// view's own setter, and the UI component is the tween's target.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace orin::tween {
namespace {

// Runs the shortcuts on a real rect, image and scroll view and reads the results back through the
// components' own getters. The fixture builds a panel whose rect and image sit on one object, and
// the tests start tweens on them and step the world in sixtieths of a second, so 30 frames are
// half of a one-second tween. Most checks set a linear ease, which makes the halfway value the
// plain average of start and end. An error sink collects what the world reports, and several tests
// end by checking that it stayed empty.
constexpr double kFrame = 1.0 / 60.0;

class UIShortcuts : public ::testing::Test {
protected:
    UIShortcuts() {
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        rect = ui::RectTransform::Create("panel", nullptr);
        rect->SetAnchoredPosition({10.0f, 20.0f});
        rect->SetSizeDelta({100.0f, 50.0f});
        // The image goes on the rect's own object, so destroying that object takes both components
        // with it.
        image = rect->gameObject()->AddComponent<ui::Image>();
        // Red, green and blue all differ, so a tween that writes the wrong channel shows up in the
        // comparison.
        image->SetColor({1.0f, 0.5f, 0.25f, 1.0f});
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }

    // A 200-high viewport over 1,000 units of content, at the top.
    ui::ScrollRect* MakeScroll() {
        ui::RectTransform* view = ui::RectTransform::Create("view", nullptr);
        view->SetSizeDelta({300.0f, 200.0f});
        ui::RectTransform* content = ui::RectTransform::Create("content", view->gameObject());
        // With anchors and pivot at the top edge, the content's anchored y is 0 when scrolled to
        // the top and grows to 1000 - 200 = 800 at the bottom.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1.0f});
        content->SetSizeDelta({0.0f, 1000.0f});
        auto* scroll = view->gameObject()->AddComponent<ui::ScrollRect>();
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        scroll->SetMovementType(ui::ScrollRect::MovementType::Clamped);
        // A normalized position of 1 is the top and 0 the bottom, so scrolling down is a tween
        // towards 0.
        scroll->SetVerticalNormalizedPosition(1.0f);
        return scroll;
    }

    World world;
    std::vector<std::string> errors;
    ui::RectTransform* rect = nullptr;
    ui::Image* image = nullptr;
};

TEST_F(UIShortcuts, EachShortcutMovesOnlyItsPropertyToTheEnd) {
    struct Row {
        const char* name;
        std::function<Tween(ui::RectTransform*, ui::Image*)> start;
        // The watched values: half-way and at the end.
        std::function<std::vector<float>(ui::RectTransform*, ui::Image*)> read;
        // Expected values for a linear ease after 30 and 60 frames. DOAnchorPos starts at (10, 20)
        // and goes to (110, -80), so half is (60, -30). Each row must use a duration of 1 to fit
        // those frame counts.
        std::vector<float> half, end;
    };
    auto pos = [](ui::RectTransform* r, ui::Image*) {
        return std::vector<float>{r->anchoredPosition().x, r->anchoredPosition().y};
    };
    auto scale = [](ui::RectTransform* r, ui::Image*) {
        return std::vector<float>{r->localScale().x, r->localScale().y, r->localScale().z};
    };
    auto color = [](ui::RectTransform*, ui::Image* i) {
        return std::vector<float>{i->color().r, i->color().g, i->color().b, i->color().a};
    };
    const Row rows[] = {
        {"DOAnchorPos", [](auto* r, auto*) { return DOAnchorPos(r, {110, -80}, 1); }, pos, {60, -30}, {110, -80}},
        {"DOAnchorPosX", [](auto* r, auto*) { return DOAnchorPosX(r, 210, 1); }, pos, {110, 20}, {210, 20}},
        {"DOAnchorPosY", [](auto* r, auto*) { return DOAnchorPosY(r, -180, 1); }, pos, {10, -80}, {10, -180}},
        {"DOSizeDelta", [](auto* r, auto*) { return DOSizeDelta(r, {300, 150}, 1); },
         [](ui::RectTransform* r, ui::Image*) { return std::vector<float>{r->sizeDelta().x, r->sizeDelta().y}; },
         {200, 100}, {300, 150}},
        {"DOScale uniform", [](auto* r, auto*) { return DOScale(r, 0.5f, 1); }, scale, {0.75f, 0.75f, 0.75f},
         {0.5f, 0.5f, 0.5f}},
        {"DOScale per axis", [](auto* r, auto*) { return DOScale(r, Vec3{3, 2, 1}, 1); }, scale, {2, 1.5f, 1},
         {3, 2, 1}},
        {"DORotate", [](auto* r, auto*) { return DORotate(r, 90, 1); },
         [](ui::RectTransform* r, ui::Image*) { return std::vector<float>{r->localEulerZ()}; }, {45}, {90}},
        {"DOColor", [](auto*, auto* i) { return DOColor(i, {0, 0.5f, 0.75f, 0}, 1); }, color,
         {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0.5f, 0.75f, 0}},
        {"DOFade", [](auto*, auto* i) { return DOFade(i, 0, 1); }, color, {1, 0.5f, 0.25f, 0.5f},
         {1, 0.5f, 0.25f, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row leaves its property at the end value, so all of them are put back first. The
        // expected halves count on these exact start values.
        rect->SetAnchoredPosition({10, 20});
        rect->SetSizeDelta({100, 50});
        rect->SetLocalScale({1, 1, 1});
        rect->SetLocalEulerZ(0);
        image->SetColor({1, 0.5f, 0.25f, 1});
        image->SetTint(Color::White());
        // Samples each watched property by one or two components, taken before and after the tween
        // to count what moved.
        const auto others = [&] {
            return std::vector<float>{rect->anchoredPosition().x, rect->anchoredPosition().y, rect->sizeDelta().x,
                                      rect->sizeDelta().y, rect->localScale().x, rect->localEulerZ(),
                                      image->color().r, image->color().a};
        };
        const std::vector<float> before = others();

        Tween t = row.start(rect, image);
        // The ease can still be set here because no frame has run since the tween was made.
        t->SetEase(Ease::Linear);
        Frames(30);
        const std::vector<float> half = row.read(rect, image);
        // An ASSERT, since the loop below indexes both lists by the same counter.
        ASSERT_EQ(half.size(), row.half.size());
        for (std::size_t i = 0; i < half.size(); ++i) EXPECT_NEAR(half[i], row.half[i], 1e-3f) << i;
        Frames(30);
        EXPECT_FALSE(t.IsActive()) << "done after its duration";
        const std::vector<float> end = row.read(rect, image);
        // The end is compared far more tightly than the halfway point: 30 steps of 1/60 s may add
        // up slightly off, but the last write has to land on the end value.
        for (std::size_t i = 0; i < end.size(); ++i) EXPECT_FLOAT_EQ(end[i], row.end[i]) << i;

        // Everything the shortcut does not own is as it was.
        const std::vector<float> after = others();
        int changed = 0;
        // A row may change one or two samples: DOAnchorPos moves x and y, DOColor red and alpha,
        // DOScale only the sampled x scale. A third change would mean that some other property was
        // touched.
        for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i] ? 1 : 0;
        EXPECT_GE(changed, 1);
        EXPECT_LE(changed, 2) << "only the tweened property moved";
        EXPECT_EQ(image->tint(), Color::White()) << "a colour tween leaves the selectable tint alone";
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(UIShortcuts, TweensOfXAndYShareARect) {
    DOAnchorPosX(rect, 110, 1)->SetEase(Ease::Linear);
    DOAnchorPosY(rect, 120, 0.5f)->SetEase(Ease::Linear);
    // The y tween lasts 0.5 s and is done here, while x is halfway from 10 to 110. Both wrote to
    // the same position in these frames without undoing each other.
    Frames(30);
    EXPECT_NEAR(rect->anchoredPosition().x, 60, 1e-3f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 120);
    // Only the x tween is left. Y staying at 120 shows that it writes its own axis and does not
    // bring back the y from when it started.
    Frames(30);
    EXPECT_EQ(rect->anchoredPosition(), Vec2(110, 120));
}

TEST_F(UIShortcuts, ARelativeRotationAddsAFullTurnEveryLoop) {
    rect->SetLocalEulerZ(30);
    Tween spin = DORotate(rect, 360, 1)->SetRelative()->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Incremental);
    Frames(15);
    EXPECT_NEAR(rect->localEulerZ(), 120, 1e-3f);
    // 75 frames are 1.25 turns: 30 + 450 = 480. The angle is not wrapped at 360, and a loop that
    // restarted would read 120 again.
    Frames(60);
    EXPECT_NEAR(rect->localEulerZ(), 480, 1e-2f) << "the second turn continues from the first";
    // A plain kill leaves the angle where it is. Completing instead would finish the second turn,
    // at 750.
    spin->Kill();
    Frames(5);
    EXPECT_NEAR(rect->localEulerZ(), 480, 1e-2f);
}

TEST_F(UIShortcuts, TheUIComponentIsTheTarget) {
    Tween move = DOAnchorPosX(rect, 500, 1);
    Tween fade = DOFade(image, 0, 1);
    EXPECT_EQ(move->target().Get(), rect);
    EXPECT_EQ(fade->target().Get(), image);

    // Both components are on one object, so a count of 1 shows that tweens are matched by
    // component and not by the object that owns it.
    EXPECT_EQ(DOKill(Ref<Object>(image)), 1) << "killing the graphic's tweens leaves the rect's";
    EXPECT_FALSE(fade.IsActive());
    EXPECT_TRUE(move.IsActive());
    EXPECT_TRUE(IsTweening(Ref<Object>(rect)));

    Frames(10);
    const float x = rect->anchoredPosition().x;
    // Makes sure the tween is really under way, so that the destruction below interrupts a running
    // tween and not one that has yet to start.
    EXPECT_GT(x, 10);
    int completions = 0;
    move->OnComplete([&] { ++completions; });
    world.Destroy(rect->gameObject());
    // With the 10 frames before, this goes well past the tween's 60. A tween that outlived its
    // object would have completed and raised the counter.
    Frames(70);
    EXPECT_FALSE(move.IsActive()) << "the tween ends with its object";
    EXPECT_EQ(completions, 0) << "quietly";
    EXPECT_TRUE(errors.empty());
}

TEST_F(UIShortcuts, ScrollTweensGoThroughTheScrollViewsSetter) {
    ui::ScrollRect* scroll = MakeScroll();
    ASSERT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    std::vector<float> notices;
    // The view raises this event itself, so a tween that moved the content directly, past the
    // view's setter, would leave the list empty.
    scroll->onValueChanged.AddListener([&](Vec2 v) { notices.push_back(v.y); });

    DOVerticalNormalizedPos(scroll, 0.0f, 1)->SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-3f);
    EXPECT_NEAR(scroll->content()->anchoredPosition().y, 400.0f, 0.5f) << "half of the 800 units it can move";
    Frames(30);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
    EXPECT_FALSE(notices.empty()) << "the scroll view told its listeners";

    // A clamped view never goes past its ends, whatever the tween asks.
    DOVerticalNormalizedPos(scroll, 1.5f, 0.5f)->SetEase(Ease::Linear);
    // The tween takes 30 frames and asks for 1.5, passing 1 about two thirds of the way. The view
    // holds at 1, the top, where the content's y is 0.
    Frames(40);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    EXPECT_FLOAT_EQ(scroll->content()->anchoredPosition().y, 0.0f);
}

TEST_F(UIShortcuts, ANullTargetIsAProgrammerError) {
    ScopedThrowingAsserts asserts;
    // Returns the text of the assertion raised by the call, or a fixed text if there was none, so
    // that a missing check shows up as a readable mismatch.
    auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const AssertionError& e) {
            return std::string(e.what());
        }
        return std::string("no assertion");
    };
    EXPECT_EQ(message([] { DOAnchorPosX(nullptr, 1, 1); }), "DOAnchorPosX(): null rect");
    EXPECT_EQ(message([] { DOScale(nullptr, 1.0f, 1); }), "DOScale(): null rect");
    EXPECT_EQ(message([] { DOFade(nullptr, 1, 1); }), "DOFade(): null graphic");
    EXPECT_EQ(message([] { DOVerticalNormalizedPos(nullptr, 1, 1); }), "DOVerticalNormalizedPos(): null scroll rect");
    // The null check comes before a tween is registered, so the failed calls leave nothing behind
    // in the manager.
    EXPECT_EQ(TweenManager::Get().ActiveCount(), 0u);
}

}  // namespace
}  // namespace orin::tween
