// Buttons, selectables, sliders, dropdowns and grids, driven by taps and
// drags the way a player uses them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/slider.h"
#include "ui_fixture.h"

namespace orin::ui {
namespace {

using testing::UIFixture;

// A minimal text element, so captions and option rows can be read back.
class Label : public Component, public ITextElement {
public:
    const std::string& text() const override { return m_text; }
    void SetText(std::string value) override { m_text = std::move(value); }

private:
    std::string m_text;
};

// Tap queues the down and the up in one frame, at a point inside the button's rect (x 100..300, y
// 100..180). `calls` is not cleared between the phases, so the later expectations include the
// earlier clicks.
TEST_F(UIFixture, ButtonListenersRunInOrderOnlyWhileInteractable) {
    RectTransform* rt = Panel("Button", nullptr, {100, 100, 200, 80});
    auto* button = rt->gameObject()->AddComponent<Button>();
    std::vector<int> calls;
    button->onClick.AddListener([&] { calls.push_back(1); });
    // AddListener returns the handle that RemoveListener needs; this one is kept because the
    // middle listener is taken out below.
    const auto second = button->onClick.AddListener([&] { calls.push_back(2); });
    button->onClick.AddListener([&] { calls.push_back(3); });

    Tap({150, 140});
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    button->onClick.RemoveListener(second);
    Tap({150, 140});
    // The second tap adds 1 and 3, so removing a listener from the middle keeps the order of the
    // others.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 1, 3}));

    button->SetInteractable(false);
    Tap({150, 140});
    // Press() goes round the pointer input, so the flag has to be honoured by the button itself
    // and not just by the hit test.
    button->Press();
    EXPECT_EQ(calls.size(), 5u) << "no click while not interactable";

    // Interactable is restored first, so the disabled component is the one thing left that can
    // stop the next tap.
    button->SetInteractable(true);
    button->SetEnabled(false);
    Tap({150, 140});
    EXPECT_EQ(calls.size(), 5u) << "no click while disabled";
}

TEST_F(UIFixture, SelectableTintsItsTargetGraphicByState) {
    RectTransform* rt = Panel("Button", nullptr, {0, 0, 200, 200});
    auto* button = rt->gameObject()->AddComponent<Button>();
    Image* image = rt->gameObject()->GetComponent<Image>();
    // Panel has added the Image before the Button is added, so there is a graphic on the object
    // for the button to find.
    ASSERT_EQ(button->targetGraphic(), image) << "the graphic of the same object by default";
    // Pure red makes the graphic's own colour easy to tell from a tint. Its red channel is 1, so
    // multiplying by the pressed tint gives exactly pressedColor.r, which is what the drawColor
    // check expects.
    image->SetColor({1, 0, 0, 1});
    const auto& colors = button->colors();

    EXPECT_EQ(image->tint(), colors.normalColor);
    // Down and up are pushed in separate frames here, unlike in Tap, so that the pressed state can
    // be looked at in between.
    world.input().PushPointerDown({50, 50});
    Step();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(image->tint(), colors.pressedColor);
    EXPECT_EQ(image->color(), Color(1, 0, 0, 1)) << "the graphic's own colour is left alone";
    EXPECT_FLOAT_EQ(image->drawColor().r, colors.pressedColor.r);
    world.input().PushPointerUp({50, 50});
    Step();
    EXPECT_EQ(image->tint(), colors.normalColor);
    button->SetInteractable(false);
    // No frame is stepped after SetInteractable, so the setter has to update the tint itself.
    EXPECT_EQ(image->tint(), colors.disabledColor);

    button->SetInteractable(true);
    button->SetTransition(Selectable::Transition::None);
    // Turning the transition off need not clear a tint already applied, so white is set by hand;
    // the press that follows must then leave it as it is.
    image->SetTint(Color::White());
    world.input().PushPointerDown({50, 50});
    Step();
    EXPECT_EQ(image->tint(), Color::White()) << "no tint without a transition";
}

class SliderTest : public UIFixture {
protected:
    // A 400-wide slider at x 100..500 with a fill and a 20-wide handle.
    SliderTest() {
        RectTransform* rt = Panel("Slider", nullptr, {100, 100, 400, 40});
        slider = rt->gameObject()->AddComponent<Slider>();
        // The area is stretched over the whole slider, so an anchor fraction inside it equals the
        // fraction of the track: 0.7 lies 280 units from the left end, at x 380.
        RectTransform* fillArea = RectTransform::Create("Fill Area", rt->gameObject());
        fillArea->SetAnchors({0, 0}, {1, 1});
        fillArea->SetSizeDelta({0, 0});
        fill = RectTransform::Create("Fill", fillArea->gameObject());
        fill->SetSizeDelta({0, 0});
        handle = RectTransform::Create("Handle", fillArea->gameObject());
        handle->SetAnchors({0, 0}, {0, 1});
        handle->SetSizeDelta({20, 0});
        // The handle gets an image of its own and the fill gets none, so a press on the handle can
        // be told from a press on the track.
        handle->gameObject()->AddComponent<Image>();
        slider->SetFillRect(fill);
        slider->SetHandleRect(handle);
        // With a range of 0 to 10 over 400 units, one unit of value is 40 units of travel.
        slider->SetMinValue(0);
        slider->SetMaxValue(10);
        // The listener is added last, so nothing that the setup above might report ends up in
        // `changes`.
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, ValuesAreClampedRoundedAndNotifiedUnlessAskedNotTo) {
    struct Case {
        float set;
        bool whole;
        float expected;
    };
    // The cases share one slider and run in order. Each result differs from the value before it,
    // since setting an equal value notifies nobody. Whole numbers are switched on while the value
    // is 10, so the switch itself has nothing to round and `changes` gets one entry per case.
    const Case cases[] = {{3.25f, false, 3.25f}, {-4, false, 0}, {12, false, 10}, {3.6f, true, 4}, {2.4f, true, 2}};
    for (const Case& c : cases) {
        slider->SetWholeNumbers(c.whole);
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.set;
    }
    EXPECT_EQ(changes, (std::vector<float>{3.25f, 0, 10, 4, 2}));

    changes.clear();
    // Whole numbers are still on from the last case; 7 passes through unrounded.
    slider->SetValueWithoutNotify(7);
    EXPECT_FLOAT_EQ(slider->value(), 7);
    EXPECT_TRUE(changes.empty());
    // The anchor is the value's share of the range: (7 - 0) / (10 - 0) = 0.7.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.7f) << "the fill follows without notification too";
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.7f);
    slider->SetValue(7);
    EXPECT_TRUE(changes.empty()) << "the same value is no change";
}

TEST_F(SliderTest, TappingTheTrackJumpsAndDraggingFollows) {
    // (400 - 100) / 400 = 0.75 of the range, so 7.5.
    Tap({400, 120});  // three quarters along
    EXPECT_FLOAT_EQ(slider->value(), 7.5f);
    // The tap left the handle around x 400, so this press lands on the bare track: the value jumps
    // to 2.5 and then follows the pointer up to x 300.
    Drag({200, 120}, {300, 120}, 5);  // starts at a quarter, ends at half
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);
    // This drag starts on the handle's centre, so there is no grab offset. The pointer passes the
    // track's end at x 500 and the value stays clamped at 10.
    Drag({300, 120}, {900, 120}, 3);  // beyond the end
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    slider->SetInteractable(false);
    // x 100 is the start of the track, so a tap that got through would show up as 0.
    Tap({100, 120});
    EXPECT_FLOAT_EQ(slider->value(), 10.0f) << "not interactable: taps change nothing";
}

TEST_F(SliderTest, GrabbingTheHandleKeepsWhereItWasGrabbed) {
    slider->SetValue(5);  // handle centre at x 300
    changes.clear();
    // Treated as a track press, x 305 would give 5.125, so the check for exactly 5 tells the two
    // apart.
    world.input().PushPointerDown({305, 120});  // on the handle, 5 right of its centre
    Step();
    EXPECT_FLOAT_EQ(slider->value(), 5.0f) << "pressing the handle does not jump";
    world.input().PushPointerMove({345, 120});
    Step();
    world.input().PushPointerUp({345, 120});
    Step();
    // The grab offset of 5 is taken off the pointer: 345 - 5 = 340, and (340 - 100) / 40 = 6.
    // Without the offset the result would be 6.125.
    EXPECT_FLOAT_EQ(slider->value(), 6.0f);
}

TEST_F(UIFixture, DropdownOpensOverTheScreenAndClosesOnAChoiceOrAnOutsideTap) {
    Resources& resources = Resources::Of(world);
    std::string error;
    // An option row whose label path leads to no text element fails to load.
    const TemplateRef unlabelled = Template::Parse(R"({
        "name": "Item",
        "components": [{"type": "Image"}, {"type": "DropdownItem", "fields": {"text": ""}}]
    })", "Item.json", "Item", resources, error);
    EXPECT_FALSE(unlabelled);
    // The message gives the file and the path within it; index 1 is the second component, the
    // DropdownItem.
    EXPECT_NE(error.find("Item.json: /components/1/fields/text: no orin::ui::ITextElement"), std::string::npos) << error;

    // The type name has to be registered before a template that mentions "Label" is parsed.
    ComponentRegistry::Of(world).Register<Label>("Label");
    const TemplateRef labelled = Template::Parse(R"({
        "name": "Item",
        "components": [{"type": "Image"}, {"type": "Label"}, {"type": "DropdownItem", "fields": {"text": ""}}]
    })", "Item.json", "Item", resources, error);
    ASSERT_TRUE(labelled) << error;

    RectTransform* rt = Panel("Language", nullptr, {100, 1500, 400, 80});
    auto* dropdown = rt->gameObject()->AddComponent<Dropdown>();
    auto* caption = rt->gameObject()->AddComponent<Label>();
    // The caption is linked before the options are added, so that adding them can show the first
    // one at once; the check below runs without a frame in between.
    dropdown->captionText = InterfaceRef<ITextElement>(caption);
    dropdown->itemTemplate = labelled;
    dropdown->AddOptions({"English", "Deutsch", "Español"});
    std::vector<int> changes;
    dropdown->onValueChanged.AddListener([&](int v) { changes.push_back(v); });
    EXPECT_EQ(caption->text(), "English");

    Tap({300, 1540});
    ASSERT_TRUE(dropdown->IsExpanded());
    auto rows = dropdown->itemObjects();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]->GetComponent<Label>()->text(), "Deutsch");
    // The control's lower edge is at y 1500 and the first row takes 80, so the top of the second
    // row is at 1420.
    const Rect second = RectTransform::Of(rows[1])->worldBounds();
    EXPECT_FLOAT_EQ(second.yMax(), 1500 - 80) << "rows hang below the control";

    Tap(second.center());
    // Tap has already stepped one frame; one more passes before the list is expected to be closed.
    Step();
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(caption->text(), "Deutsch");
    EXPECT_EQ(changes, (std::vector<int>{1}));

    Tap({300, 1540});
    ASSERT_TRUE(dropdown->IsExpanded());
    Tap({900, 200});  // outside the list
    Step();
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(changes.size(), 1u) << "an outside tap chooses nothing";
    EXPECT_TRUE(world.Find("Canvas/Blocker") == nullptr) << "the blocker is gone";

    // The caption has to follow a silent change as well, while the count of notifications stays at
    // 1.
    dropdown->SetValueWithoutNotify(2);
    EXPECT_EQ(caption->text(), "Español");
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(UIFixture, GridPlacesCellsFromItsCornerInRowsOrColumns) {
    // The grid needs only a rect, so the panel is made without a raycast image.
    RectTransform* rt = Panel("Grid", nullptr, {0, 0, 500, 500}, false);
    auto* grid = rt->gameObject()->AddComponent<GridLayout>();
    grid->SetCellSize({100, 50});
    grid->SetSpacing({10, 20});
    grid->SetPadding({5, 0, 7, 0});
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(RectTransform::Create("Cell" + std::to_string(i), rt->gameObject()));

    struct Case {
        const char* label;
        GridLayout::Constraint constraint;
        int count;
        GridLayout::StartAxis axis;
        GridLayout::Corner corner;
        int cols, rows;
        Vec2 cell4;  // bottom-left corner of the fifth cell
    };
    // One cell plus spacing is 110 across and 70 down, measured from 5 at the left and 7 at the
    // top. In the flexible case four cells need 430 of the 495 left over and five would need 540,
    // so there are four columns. From the upper right, the first cell of a row sits at x 115: the
    // block of two columns stays at the left padding and just its filling order is mirrored.
    const Case cases[] = {
        {"two columns", GridLayout::Constraint::FixedColumnCount, 2, GridLayout::StartAxis::Horizontal,
         GridLayout::Corner::UpperLeft, 2, 3, {5, 500 - 7 - 2 * 70 - 50}},
        {"as many as fit", GridLayout::Constraint::Flexible, 0, GridLayout::StartAxis::Horizontal,
         GridLayout::Corner::UpperLeft, 4, 2, {5, 500 - 7 - 70 - 50}},
        {"two rows, filling columns", GridLayout::Constraint::FixedRowCount, 2, GridLayout::StartAxis::Vertical,
         GridLayout::Corner::UpperLeft, 3, 2, {5 + 2 * 110, 500 - 7 - 50}},
        {"from the upper right", GridLayout::Constraint::FixedColumnCount, 2, GridLayout::StartAxis::Horizontal,
         GridLayout::Corner::UpperRight, 2, 3, {5 + 110, 500 - 7 - 2 * 70 - 50}},
    };
    for (const Case& c : cases) {
        grid->SetConstraint(c.constraint);
        // A count of 0 marks the flexible case, which has no count to set.
        if (c.count > 0) grid->SetConstraintCount(c.count);
        grid->SetStartAxis(c.axis);
        grid->SetStartCorner(c.corner);
        Step();  // the layout phase places them
        EXPECT_EQ(grid->columns(), c.cols) << c.label;
        EXPECT_EQ(grid->rows(), c.rows) << c.label;
        const Rect r = cells[4]->worldBounds();
        EXPECT_FLOAT_EQ(r.x, c.cell4.x) << c.label;
        EXPECT_FLOAT_EQ(r.y, c.cell4.y) << c.label;
        EXPECT_FLOAT_EQ(r.width, 100) << c.label;
    }

    grid->SetConstraint(GridLayout::Constraint::FixedColumnCount);
    grid->SetConstraintCount(2);
    // The last case left the corner at the upper right, where the second cell of a row would be at
    // x 5 and not at 115.
    grid->SetStartCorner(GridLayout::Corner::UpperLeft);
    cells[1]->gameObject()->SetActive(false);  // inactive children take no cell
    // SetLayout places the cells right away, so no frame is stepped. Cell 2 moves up into the
    // second slot, and the four active cells make two rows, 127 high with padding and spacing.
    grid->SetLayout();
    EXPECT_FLOAT_EQ(cells[2]->worldBounds().x, 5 + 110);
    EXPECT_FLOAT_EQ(grid->preferredHeight(), 7 + 2 * 50 + 20);
    EXPECT_FLOAT_EQ(grid->preferredWidth(), 5 + 2 * 100 + 10);
}

}  // namespace
}  // namespace orin::ui
