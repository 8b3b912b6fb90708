// The one slide of a sliding panel: a new slide stops the running one
// without its completion, so a Show during a slide-out stays shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "game/ui/panel_slide.h"
#include "ui_kit_fixture.h"

namespace vela {
namespace {

// Drives one PanelSlide on a panel under the fixture's canvas and reads the result from the
// panel's position and from events, where the callbacks log their names. A slide with a length
// advances only as Frames steps the world. The tests replace a running slide, stop one halfway and
// start one of zero length.
class PanelSlideTest : public testing::UIKitFixture {
protected:
    orin::ui::RectTransform* panel = orin::ui::RectTransform::Create("Panel", canvasObject);
    PanelSlide slide;
    std::vector<std::string> events;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
};

TEST_F(PanelSlideTest, AShowDuringASlideOutIsNotHiddenByTheOldSlidesEnd) {
    panel->SetAnchoredPosition({0, 0});
    slide.ToX(panel, 1080, 0.3f, [&] {
        events.push_back("out done");
        panel->gameObject()->SetActive(false);
    });
    // Six frames are about 0.1 s of the 0.3 s slide, so it is still running when the next one
    // replaces it.
    Frames(6);
    EXPECT_TRUE(slide.IsSliding());
    slide.ToX(panel, 0, 0.3f, [&] { events.push_back("in done"); },
              [&] { events.push_back("in start"); });
    // Forty frames outlast both slides, so the completion of the first would have been logged and
    // would have hidden the panel by now.
    Frames(40);
    EXPECT_EQ(events, (std::vector<std::string>{"in start", "in done"}));
    EXPECT_TRUE(panel->gameObject()->activeSelf()) << "the stopped slide-out must not hide the panel";
    EXPECT_FLOAT_EQ(panel->anchoredPosition().x, 0.0f);
    EXPECT_FALSE(slide.IsSliding());
}

TEST_F(PanelSlideTest, StopLeavesThePanelWhereItIsAndAZeroLengthSlideJumps) {
    panel->SetAnchoredPosition({0, 0});
    slide.ToY(panel, 500, 0.5f, [&] { events.push_back("done"); });
    Frames(10);
    slide.Stop();
    const float y = panel->anchoredPosition().y;
    EXPECT_GT(y, 0.0f);
    EXPECT_LT(y, 500.0f);
    // A full second, twice the slide's whole length, shows that the stopped slide does not go on.
    Frames(60);
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, y);
    EXPECT_TRUE(events.empty());

    slide.To(panel, {10, 20}, 0.0f, [&] { events.push_back("done"); }, [&] { events.push_back("start"); });
    // No frame is stepped in between, so a zero-length slide runs both callbacks and sets the
    // position before To returns.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "done"}));
    EXPECT_FLOAT_EQ(panel->anchoredPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, 20.0f);
}

}  // namespace
}  // namespace vela
