// The title screen's pieces on their own: the loading text's dot cycle, the
// hourglass animations and the fit of the title picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/boot/game_components.h"
#include "game/boot/loading_text.h"
#include "game/boot/loading_ui_component.h"
#include "game/boot/sand_glass.h"

namespace vela {
namespace {

// Steps the title screen's parts by a sixtieth of a second at a time, so half a second is 30
// frames and an animation can be checked by counting them. The loading text and the hourglass are
// built by hand on bare objects, and the field naming what they animate is set before they are
// started. The cover size is checked as a plain calculation, and the last test loads the whole
// title template and checks the parts working together after one frame.
constexpr double kFrame = 1.0 / 60.0;

struct TitlePieces : ::testing::Test {
    orin::World world;
    std::vector<std::string> errors;

    TitlePieces() {
        world.MakeCurrent();
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
};

TEST_F(TitlePieces, LoadingTextCyclesZeroToThreeDotsEveryHalfSecond) {
    orin::GameObject* go = orin::ui::RectTransform::Create("LoadingText", nullptr)->gameObject();
    auto* text = go->AddComponent<orin::ui::Text>();
    auto* loading = go->AddComponent<LoadingText>();
    loading->loadingText = text;

    loading->SetEnable(true);
    // Starts from the text as it stands right after enabling, with frame 0 as its time, so the
    // first interval measured below runs from the enable itself.
    std::vector<std::string> shown{text->text()};
    std::vector<int> changedAtFrame{0};
    for (int frame = 1; frame <= 60 * 4; ++frame) {
        world.Step(kFrame);
        if (text->text() != shown.back()) {
            shown.push_back(text->text());
            changedAtFrame.push_back(frame);
        }
    }
    // After the start the cycle does not come back to no dot: three dots are followed by one, so
    // it repeats every three changes, or 1.5 s. The 240 frames stepped above leave room for about
    // eight changes, and seven are needed to reach the end of this list.
    const std::vector<std::string> expected = {"Loading",   "Loading.", "Loading..", "Loading...",
                                               "Loading.",  "Loading..", "Loading...", "Loading."};
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + static_cast<long>(expected.size())), expected);
    for (const std::string& s : shown) EXPECT_NE(s, "Loading....");
    // One change every 0.5 s (30 frames), the first half a second after the start.
    for (std::size_t i = 1; i < changedAtFrame.size(); ++i) {
        // One frame of slack takes up the rounding when sixtieths of a second are added up to half
        // a second.
        EXPECT_NEAR(changedAtFrame[i] - changedAtFrame[i - 1], 30, 1) << "change " << i;
    }

    loading->SetEnable(false);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(text->text(), "Loading");
    EXPECT_FALSE(loading->isLoop());

    // On again, the cycle starts over from no dot.
    loading->SetEnable(true);
    EXPECT_EQ(text->text(), "Loading");
    Frames(30);
    EXPECT_EQ(text->text(), "Loading.");
}

TEST_F(TitlePieces, HourglassSpinsThenPulsesAndResetsWhenStopped) {
    orin::GameObject* go = orin::ui::RectTransform::Create("SandGlass", nullptr)->gameObject();
    auto* icon = go->AddComponent<orin::ui::Image>();
    auto* glass = go->AddComponent<SandGlass>();
    glass->icon = icon;

    glass->Begin();
    Frames(30);
    // After half a second the icon only has to be well away from upright. The wide band around 180
    // degrees holds for a turn in either direction.
    const float halfway = icon->rectTransform()->localEulerZ();
    EXPECT_GT(halfway, 90.0f);
    EXPECT_LT(halfway, 270.0f);
    Frames(60);
    EXPECT_TRUE(glass->IsSpinning()) << "the turns repeat without end";

    glass->End();
    EXPECT_FALSE(glass->IsSpinning());
    EXPECT_FLOAT_EQ(icon->rectTransform()->localEulerZ(), 0.0f);
    // Half of the one-second fade from 1 to 0.5. In-cubic progress is 0.5 * 0.5 * 0.5 = 0.125, so
    // alpha should be near 0.9375; a linear fade would stand at 0.75, far outside the 0.03
    // allowed.
    Frames(30);
    // In-cubic: after half the time only an eighth of the way.
    EXPECT_NEAR(icon->color().a, 1.0f - 0.5f * 0.125f, 0.03f);
    Frames(30);
    EXPECT_NEAR(icon->color().a, 0.5f, 0.03f) << "at half opacity after one second";
    Frames(60);
    EXPECT_NEAR(icon->color().a, 1.0f, 0.03f) << "and back";
    EXPECT_TRUE(glass->IsPulsing());

    // The pulse can be stopped through the icon, without going through the hourglass. Afterwards
    // the colour must be exactly white, not merely within the 0.03 allowed while it pulses.
    orin::tween::DOKill(orin::Ref<orin::Object>(icon));
    EXPECT_FALSE(glass->IsPulsing());
    EXPECT_EQ(icon->color().a, 1.0f);
    EXPECT_EQ(icon->color().r, 1.0f);
}

TEST_F(TitlePieces, CoverSizeFillsTheScreenKeepingProportions) {
    struct Case {
        orin::Vec2 picture, screen, expected;
    };
    // Each expected size is the picture times the larger of the two ratios of screen to picture.
    // For 2000 by 1000 on 1080 by 1920 the ratios are 0.54 and 1.92, and 1.92 gives 3840 by 1920;
    // taking the smaller would leave part of the screen bare.
    const Case cases[] = {
        {{1080, 1920}, {1080, 1920}, {1080, 1920}},   // the same proportions
        {{2000, 1000}, {1080, 1920}, {3840, 1920}},   // wider: fills the height, overflows the width
        {{500, 2000}, {1080, 1920}, {1080, 4320}},    // narrower: fills the width, overflows the height
        {{1080, 1920}, {1440, 1920}, {1440, 2560}},   // a wider screen than the picture
        {{1920, 1080}, {1080, 1920}, {3413.333f, 1920}},
    };
    for (const Case& c : cases) {
        const orin::Vec2 size = LoadingUIComponent::CoverSize(c.picture, c.screen);
        EXPECT_NEAR(size.x, c.expected.x, 0.01f) << c.picture.x << "x" << c.picture.y;
        EXPECT_NEAR(size.y, c.expected.y, 0.01f) << c.picture.x << "x" << c.picture.y;
        // The covering rule itself, checked apart from the listed sizes, with 0.01 left for float
        // rounding.
        EXPECT_GE(size.x, c.screen.x - 0.01f);
        EXPECT_GE(size.y, c.screen.y - 0.01f);
    }
}

TEST_F(TitlePieces, TitleTemplateFitsItsPictureWhenFirstShown) {
    // This fixture sets neither a resource folder nor the game's components, so both are put in
    // place before the template is loaded and instantiated.
    orin::Resources::Of(world).SetRoot(std::string(VELA_SOURCE_DIR) + "/assets/resources");
    RegisterGameComponents(orin::ComponentRegistry::Of(world));
    orin::GameObject* canvasObject = world.CreateObject("Canvas");
    auto* canvas = canvasObject->AddComponent<orin::ui::Canvas>();
    // The canvas is wider in proportion than the 1080 by 1920 picture, so the fit has to change
    // its size: the factor 1200 / 1080 gives 1200 by about 2133.33. With a canvas of 1080 by 1920,
    // a picture that was never fitted would pass too.
    canvas->SetReferenceResolution({1200, 1920});
    auto tpl = orin::Resources::Get().Load<orin::Template>("Prefabs/Main/LoadingUI");
    ASSERT_NE(tpl, nullptr) << (errors.empty() ? "" : errors.front());
    auto* title = tpl->InstantiateAs<LoadingUIComponent>(canvasObject);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->titleImage->sprite(), nullptr);
    ASSERT_EQ(title->titleImage->sprite()->size(), (orin::Vec2{1080, 1920}));
    Frames(1);
    const orin::Vec2 size = title->titleImage->rectTransform()->rect().size();
    EXPECT_NEAR(size.x, 1200.0f, 0.01f);
    EXPECT_NEAR(size.y, 1920.0f * 1200.0f / 1080.0f, 0.01f);
    // First shown: spinning, loading, the message box hidden, not tappable.
    EXPECT_TRUE(title->loadingIcon->IsSpinning());
    EXPECT_TRUE(title->loadingText->isLoop());
    EXPECT_FALSE(title->continueText->enabled());
    EXPECT_FALSE(title->loadingDescText->enabled());
    EXPECT_FALSE(title->interactable());
}

}  // namespace
}  // namespace vela
