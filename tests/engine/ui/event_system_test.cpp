// Pointer events: topmost-first hit tests, bubbling to the nearest handler,
// click versus drag, the raycaster switch, mask clipping, event data.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/mask.h"
#include "ui_fixture.h"

namespace orin::ui {
namespace {

using testing::UIFixture;

// Checks how pointer input becomes handler calls. The tests build panels, attach recorders that
// append "id:event" strings to one shared log, push pointer input and advance frames, then compare
// the log with the exact order expected. Some tests skip the input and ask the event system
// directly what lies under a point. Because the log is shared between objects, it shows the order
// of calls across them as well as which ones ran, and it has to be cleared between the phases of a
// test.
class Recorder : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    std::vector<std::string>* log = nullptr;
    std::string id;
    // A copy of the event, so a test can still read the click's data after the tap has finished.
    PointerEventData lastClick;
    bool throwOnClick = false;

    void OnPointerDown(PointerEventData&) override { log->push_back(id + ":down"); }
    void OnPointerUp(PointerEventData&) override { log->push_back(id + ":up"); }
    void OnPointerClick(PointerEventData& e) override {
        log->push_back(id + ":click");
        lastClick = e;
        // Thrown after the log entry and the copy, so a click that fails still leaves its record.
        if (throwOnClick) throw std::runtime_error("broken handler");
    }
};

// Takes drag events but no pointer down, up or click, so a test can put the press and the drag on
// different objects. Like Recorder, it needs its log set before the first event.
class DragRecorder : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    std::string id;
    bool sawDragging = false;
    Vec2 lastPressPosition;

    void OnBeginDrag(PointerEventData& e) override {
        log->push_back(id + ":begin");
        lastPressPosition = e.pressPosition;
    }
    void OnDrag(PointerEventData& e) override {
        sawDragging = sawDragging || e.dragging;
        // Runs of drag events are folded into one entry, so the expected log does not depend on
        // how many moves a drag is split into: begin, drag, drag, drag, end is logged as begin,
        // drag, end.
        if (log->empty() || log->back() != id + ":drag") log->push_back(id + ":drag");
    }
    void OnEndDrag(PointerEventData&) override { log->push_back(id + ":end"); }
};

class EventSystemTest : public UIFixture {
protected:
    // Each call adds a new component, so calling it twice on one panel gives that object two
    // handlers.
    Recorder* Record(RectTransform* rt, const std::string& id) {
        auto* r = rt->gameObject()->AddComponent<Recorder>();
        r->log = &log;
        r->id = id;
        return r;
    }
    DragRecorder* RecordDrag(RectTransform* rt, const std::string& id) {
        auto* r = rt->gameObject()->AddComponent<DragRecorder>();
        r->log = &log;
        r->id = id;
        return r;
    }
    std::vector<std::string> log;
};

TEST_F(EventSystemTest, EventsBubbleToTheNearestAncestorThatHandlesThem) {
    RectTransform* row = Panel("Row", nullptr, {100, 100, 400, 100});
    // Child rectangles are relative to the parent: the label spans 110 to 310 across and the icon
    // 110 to 130, so (115, 115) lies in all three panels while (450, 150) lies in the row alone.
    RectTransform* label = Panel("Label", row->gameObject(), {10, 10, 200, 50});
    Panel("Icon", label->gameObject(), {0, 0, 20, 20});
    Record(row, "row");

    Tap({115, 115});  // on the icon, inside the label, inside the row
    EXPECT_EQ(log, (std::vector<std::string>{"row:down", "row:up", "row:click"}));

    log.clear();
    Record(label, "label");
    Tap({115, 115});
    EXPECT_EQ(log, (std::vector<std::string>{"label:down", "label:up", "label:click"}))
        << "the nearest handler takes the event; the row hears nothing";

    log.clear();
    Tap({450, 150});  // on the row only
    EXPECT_EQ(log, (std::vector<std::string>{"row:down", "row:up", "row:click"}));
}

TEST_F(EventSystemTest, TheTopmostRaycastTargetIsHitFirst) {
    RectTransform* a = Panel("A", nullptr, {100, 100, 200, 200});
    RectTransform* b = Panel("B", nullptr, {150, 150, 200, 200});
    Record(a, "a");
    Record(b, "b");
    EventSystem& events = UISystem::Of(world).eventSystem();
    const Vec2 overlap{200, 200};

    struct Case {
        const char* label;
        std::function<void()> change;
        const char* expected;
    };
    // The changes add up, so the order of the cases matters. "both inactive" switches off only A
    // and relies on the case before it having switched off B.
    const Case cases[] = {
        {"the later sibling is on top", [] {}, "B"},
        {"moved to the front", [&] { a->SetAsLastSibling(); }, "A"},
        {"moved back", [&] { a->SetAsFirstSibling(); }, "B"},
        {"not a raycast target", [&] { b->gameObject()->GetComponent<Image>()->SetRaycastTarget(false); }, "A"},
        {"a raycast target again", [&] { b->gameObject()->GetComponent<Image>()->SetRaycastTarget(true); }, "B"},
        {"graphic disabled", [&] { b->gameObject()->GetComponent<Image>()->SetEnabled(false); }, "A"},
        {"graphic enabled", [&] { b->gameObject()->GetComponent<Image>()->SetEnabled(true); }, "B"},
        {"object inactive", [&] { b->gameObject()->SetActive(false); }, "A"},
        {"both inactive", [&] { a->gameObject()->SetActive(false); }, "Canvas?"},
    };
    for (const Case& c : cases) {
        c.change();
        GameObject* hit = events.Raycast(overlap);
        // "Canvas?" stands for a null result, meaning that nothing was hit at the point.
        EXPECT_EQ(hit ? hit->name() : std::string("Canvas?"), c.expected) << c.label;
    }

    b->gameObject()->SetActive(true);
    a->gameObject()->SetActive(true);
    const auto all = events.RaycastAll(overlap);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name(), "B");
    EXPECT_EQ(all[1]->name(), "A");
}

TEST_F(EventSystemTest, AClickNeedsDownAndUpOnTheSameHandler) {
    RectTransform* a = Panel("A", nullptr, {0, 0, 100, 100});
    RectTransform* b = Panel("B", nullptr, {500, 0, 100, 100});
    Record(a, "a");
    Record(b, "b");
    UISystem::Of(world).eventSystem().SetDragThreshold(10000);  // no drag handler anyway
    world.input().PushPointerDown({50, 50});
    Step();
    world.input().PushPointerMove({550, 50});
    world.input().PushPointerUp({550, 50});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a:down", "a:up"})) << "up goes to the pressed object, no click";

    log.clear();
    world.input().PushPointerDown({50, 50});
    Step();
    // This frame is run with the pointer over B, so the press really leaves A before it comes back
    // for the release.
    world.input().PushPointerMove({550, 50});
    Step();
    world.input().PushPointerMove({60, 60});
    world.input().PushPointerUp({60, 60});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a:down", "a:up", "a:click"})) << "back on the pressed object";
}

TEST_F(EventSystemTest, ADragBeyondTheThresholdIsNotAClick) {
    RectTransform* list = Panel("List", nullptr, {0, 0, 500, 1000});
    RectTransform* button = Panel("Button", list->gameObject(), {0, 400, 500, 200});
    Record(button, "button");
    DragRecorder* drag = RecordDrag(list, "list");
    EventSystem& events = UISystem::Of(world).eventSystem();
    ASSERT_FLOAT_EQ(events.dragThreshold(), 10.0f);

    struct Case {
        float distance;
        std::vector<std::string> expected;
    };
    // The threshold itself already counts as a drag: 9.9 is still a click, 10 is not. Once the
    // drag begins, the button gets its up at once and no click, before the first drag event
    // reaches the list.
    const Case cases[] = {
        {5, {"button:down", "button:up", "button:click"}},
        {9.9f, {"button:down", "button:up", "button:click"}},
        {10, {"button:down", "list:begin", "button:up", "list:drag", "list:end"}},
        {300, {"button:down", "list:begin", "button:up", "list:drag", "list:end"}},
    };
    for (const Case& c : cases) {
        log.clear();
        Drag({250, 500}, {250, 500 + c.distance}, 4);
        EXPECT_EQ(log, c.expected) << "a drag of " << c.distance;
    }
    EXPECT_TRUE(drag->sawDragging);
    // The press position stays where the pointer went down, not where the threshold was crossed.
    EXPECT_EQ(drag->lastPressPosition, Vec2(250, 500));
}

TEST_F(EventSystemTest, ADisabledRaycasterHidesEverythingBelowIt) {
    RectTransform* background = Panel("Background", nullptr, {0, 0, 1080, 1920});
    RectTransform* panel = Panel("Panel", nullptr, {100, 100, 400, 400});
    RectTransform* button = Panel("Button", panel->gameObject(), {50, 50, 100, 100});
    // The raycaster sits on the panel, and the button, at 150 to 250 on both axes, is below it.
    // Switching it off takes both out of the hit test, so the tap at (200, 200) falls through to
    // the background.
    auto* raycaster = panel->gameObject()->AddComponent<GraphicRaycaster>();
    Record(background, "background");
    Record(button, "button");

    Tap({200, 200});
    EXPECT_EQ(log.back(), "button:click");

    log.clear();
    raycaster->SetEnabled(false);  // the panel slides: its input is off
    Tap({200, 200});
    EXPECT_EQ(log, (std::vector<std::string>{"background:down", "background:up", "background:click"}));

    log.clear();
    raycaster->SetEnabled(true);
    Tap({200, 200});
    EXPECT_EQ(log.back(), "button:click");
}

TEST_F(EventSystemTest, AMaskHidesWhatLiesOutsideItFromHits) {
    RectTransform* viewport = Panel("Viewport", nullptr, {100, 100, 300, 300});
    viewport->gameObject()->AddComponent<Mask>();
    // The item runs from 100 to 1000 along y but the viewport ends at 400, so (200, 600) is inside
    // the item and outside the mask.
    RectTransform* item = Panel("Item", viewport->gameObject(), {0, 0, 300, 900});
    Record(item, "item");
    Record(viewport, "viewport");
    EventSystem& events = UISystem::Of(world).eventSystem();

    EXPECT_EQ(events.Raycast({200, 200}), item->gameObject());
    EXPECT_EQ(events.Raycast({200, 600}), nullptr) << "the item reaches here, but outside the mask";
    viewport->gameObject()->GetComponent<Mask>()->SetEnabled(false);
    EXPECT_EQ(events.Raycast({200, 600}), item->gameObject()) << "without the mask nothing is clipped";
}

TEST_F(EventSystemTest, EventDataCarriesPositionsTimesAndDoubleTaps) {
    RectTransform* target = Panel("Target", nullptr, {0, 0, 200, 200});
    Recorder* r = Record(target, "t");
    Tap({10, 20});
    EXPECT_EQ(r->lastClick.position, Vec2(10, 20));
    EXPECT_EQ(r->lastClick.pressPosition, Vec2(10, 20));
    EXPECT_FALSE(r->lastClick.dragging);
    EXPECT_EQ(r->lastClick.clickCount, 1);
    EXPECT_NEAR(r->lastClick.clickTime, world.time().unscaledTime, 1e-9);

    Step(6);  // 0.1 s later: a double tap
    Tap({12, 22});
    EXPECT_EQ(r->lastClick.clickCount, 2);
    Step(30);  // 0.5 s later: a new single tap
    // Same position as the second tap, so only the longer wait can have reset the count.
    Tap({12, 22});
    EXPECT_EQ(r->lastClick.clickCount, 1);
}

TEST_F(EventSystemTest, AThrowingHandlerIsReportedAndTheFrameGoesOn) {
    RectTransform* target = Panel("Target", nullptr, {0, 0, 200, 200});
    Recorder* r = Record(target, "first");
    // Both recorders sit on the same object, and the one that throws was added first, so the
    // second runs only if the exception is caught between the two handlers.
    Recorder* second = Record(target, "second");
    r->throwOnClick = true;
    Tap({50, 50});
    EXPECT_EQ(log.back(), "second:click") << "the other handler of the object still runs";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken handler"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Canvas/Target"), std::string::npos) << errors[0];
    (void)second;
}

TEST_F(EventSystemTest, TurningInputOffEndsAPressWithoutAClick) {
    RectTransform* target = Panel("Target", nullptr, {0, 0, 200, 200});
    Record(target, "t");
    world.input().PushPointerDown({50, 50});
    Step();
    UISystem::Of(world).eventSystem().SetEnabled(false);
    world.input().PushPointerUp({50, 50});
    Step();
    Tap({50, 50});
    // Exactly two entries: the press was closed with one up, the real release did not add another,
    // and the tap made while the system was off left no trace.
    EXPECT_EQ(log, (std::vector<std::string>{"t:down", "t:up"}));
    UISystem::Of(world).eventSystem().SetEnabled(true);
    Tap({50, 50});
    EXPECT_EQ(log.back(), "t:click");
}

}  // namespace
}  // namespace orin::ui
