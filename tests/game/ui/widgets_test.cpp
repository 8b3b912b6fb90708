// The game's button with every combination of its transition flags, pressed
// by a finger while interactable and not; the pulse that draws the eye to a
// button; the safe-area fitter on screens with and without a notch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/button.h"
#include "game/ui/button_alpha_fade_effect.h"
#include "game/ui/safe_area_component.h"
#include "ui_kit_fixture.h"

namespace vela {
namespace {

using UIExtension::Button;
using UIExtension::TransitionType;

// The four colours lie at least 0.2 apart in some channel, far beyond the tolerance of
// ExpectColor, so a check can tell an untouched graphic from one that shows a state colour.
const orin::Color kAuthored{0.2f, 0.4f, 0.6f, 1.0f};
const orin::Color kNormal{1.0f, 1.0f, 1.0f, 1.0f};
const orin::Color kPressed{0.5f, 0.5f, 0.5f, 1.0f};
// Its alpha differs from the others too, so the checks on the disabled look also cover the alpha
// channel.
const orin::Color kDisabled{0.3f, 0.3f, 0.3f, 0.5f};

// Builds one button per call under the fixture's canvas and counts its clicks, so a test can press
// it with queued input and read scale, colour and clicks after some frames.
class WidgetsTest : public testing::UIKitFixture {
protected:
    // A 300 x 120 button in the middle of the canvas, its graphic in the
    // authored colour.
    Button* MakeButton(int flags) {
        auto* rect = orin::ui::RectTransform::Create("Button", canvasObject, false);
        rect->SetSizeDelta({300, 120});
        rect->SetAnchoredPosition({0, 0});
        auto* image = rect->gameObject()->AddComponent<orin::ui::Image>();
        image->SetColor(kAuthored);
        auto* button = rect->gameObject()->AddComponent<Button>();
        button->transitionType = static_cast<TransitionType>(flags);
        // 0.1 s is six frames of 1/60 s, so the Step(10) that the tests put after an input
        // outlasts a whole transition.
        button->transitionDuration = 0.1f;
        button->scaleFactorOnPressed = 0.9f;
        button->scaleFactorOnDisabled = 0.8f;
        button->colorOnNormal = kNormal;
        button->colorOnPressed = kPressed;
        button->colorOnDisabled = kDisabled;
        // The counter belongs to the fixture and not to the button, so it runs on across buttons
        // made in one test unless the test resets it.
        button->onClick.AddListener([this] { ++clicks; });
        // Switched on last, so that whatever the button does on becoming active already finds its
        // flags, factors and colours set.
        rect->gameObject()->SetActive(true);
        return button;
    }

    static float ScaleOf(const Button* b) { return b->GetComponent<orin::ui::RectTransform>()->localScale().x; }
    static orin::Color ColorOf(const Button* b) { return b->targetGraphic()->color(); }

    int clicks = 0;
};

void ExpectColor(const orin::Color& actual, const orin::Color& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

TEST_F(WidgetsTest, EachTransitionFlagDoesItsOwnPartOfAPress) {
    // The values 0 to 7 stand for each subset of the three flags, from no transition at all to all
    // three together.
    for (int flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        const bool scale = (flags & UIExtension::Scale) != 0;
        const bool fade = (flags & UIExtension::ColorFade) != 0;
        const bool sound = (flags & UIExtension::Sound) != 0;
        Button* button = MakeButton(flags);
        // Taken once before the press, so the release lands on the same point whatever the scale
        // does in between.
        const orin::Vec2 at = CenterOf(button->gameObject());
        // ClickSounds counts from the start of the fixture, earlier rounds included, so only the
        // difference to this value tells about the current button.
        const int soundsBefore = ClickSounds();
        clicks = 0;

        Down(at);
        Step(10);
        EXPECT_FLOAT_EQ(ScaleOf(button), scale ? 0.9f : 1.0f) << "pressed";
        ExpectColor(ColorOf(button), fade ? kPressed : kAuthored, "pressed");
        EXPECT_EQ(clicks, 0) << "a press alone is no click";
        // The state colour must come from color() alone; a tint other than white would be a second
        // colour change on the same graphic.
        EXPECT_EQ(button->targetGraphic()->tint(), orin::Color::White()) << "no toolkit tint on top";

        Up(at);
        Step(10);
        EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f) << "released";
        // With the fade flag a released button ends in colorOnNormal, not in the colour it was
        // authored with; without the flag the authored colour is never touched.
        ExpectColor(ColorOf(button), fade ? kNormal : kAuthored, "released");
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(ClickSounds() - soundsBefore, sound ? 1 : 0);
        // Removed within the round, since the next button is placed at the same spot and has to be
        // the one that takes the touch.
        world.DestroyImmediate(button->gameObject());
    }
    EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(WidgetsTest, TheTweensTakeTheButtonsDuration) {
    Button* button = MakeButton(UIExtension::Scale | UIExtension::ColorFade);
    // Changed after the button became active, so the tween has to read the duration when the press
    // starts it.
    button->transitionDuration = 0.5f;
    Down(CenterOf(button->gameObject()));
    // Down has already stepped one frame, so this makes 15 frames or 0.25 s, half of the duration;
    // the 16 frames further on bring it to 31, just past 0.5 s.
    Step(14);
    EXPECT_GT(ScaleOf(button), 0.9f) << "still on its way";
    EXPECT_LT(ScaleOf(button), 1.0f);
    Step(16);
    EXPECT_FLOAT_EQ(ScaleOf(button), 0.9f) << "there after half a second";
    ExpectColor(ColorOf(button), kPressed, "there after half a second");
}

TEST_F(WidgetsTest, ANonInteractableButtonTakesNoPressAtAll) {
    Button* button = MakeButton(UIExtension::Scale | UIExtension::ColorFade | UIExtension::Sound);
    const int soundsBefore = ClickSounds();
    button->SetInteractable(false);
    Step(10);
    EXPECT_FLOAT_EQ(ScaleOf(button), 0.8f) << "the disabled look";
    ExpectColor(ColorOf(button), kDisabled, "the disabled look");

    Down(CenterOf(button->gameObject()));
    Step(10);
    EXPECT_FLOAT_EQ(ScaleOf(button), 0.8f);
    ExpectColor(ColorOf(button), kDisabled, "pressed while disabled");
    Up(CenterOf(button->gameObject()));
    Step(10);
    Tap(button->gameObject());
    // Press is the way in without a pointer, and it has to respect the disabled state just as the
    // touches above do.
    button->Press();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ClickSounds(), soundsBefore) << "not even the sound";
    EXPECT_FLOAT_EQ(ScaleOf(button), 0.8f);

    // Subclasses may still run the click themselves.
    button->OnProcessOnClick();
    // OnProcessOnClick does not ask whether the button is interactable, so the listener runs and
    // the count goes from 0 to 1.
    EXPECT_EQ(clicks, 1);

    // Back through the toolkit's own setter (a popup building its buttons).
    static_cast<orin::ui::Selectable*>(button)->SetInteractable(true);
    // The call through the base class must start the same transition back to normal as the
    // button's own setter would.
    Step(10);
    EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f);
    ExpectColor(ColorOf(button), kNormal, "interactable again");
    Tap(button->gameObject());
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetsTest, SettingTheSameStateStillRunsOnStateChanged) {
    Button* button = MakeButton(UIExtension::ColorFade);
    Down(CenterOf(button->gameObject()));
    Step(10);
    ExpectColor(ColorOf(button), kPressed, "pressed");
    // The button is interactable already and the finger is still down, so only this call can bring
    // the colour back. An early return for an unchanged value would leave it in the pressed
    // colour.
    button->SetInteractable(true);
    Step(10);
    ExpectColor(ColorOf(button), kNormal, "OnStateChanged tweened back to normal");
}

TEST_F(WidgetsTest, AButtonHiddenMidPressComesBackAtRest) {
    Button* button = MakeButton(UIExtension::Scale | UIExtension::ColorFade);
    Down(CenterOf(button->gameObject()));
    // With the frame inside Down this is four of the tween's six frames, so the button is hidden
    // while scale and colour are still on their way.
    Step(3);
    button->gameObject()->SetActive(false);
    Step(20);
    button->gameObject()->SetActive(true);
    // Read without a frame in between, so the rest state must be set directly and not reached
    // through a tween.
    EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f);
    ExpectColor(ColorOf(button), kNormal, "at rest");
    Step(20);
    EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f) << "no old tween left running";
}

TEST_F(WidgetsTest, APulseRunsWhileEnabledAndStopsAtOnce) {
    // No transition flags, so the button itself leaves the colour alone and each change seen below
    // comes from the pulse.
    Button* button = MakeButton(0);
    auto* effectObject = button->gameObject();
    // Inactive while the effect is added, so its button and delay are set before it is first
    // enabled.
    effectObject->SetActive(false);
    auto* effect = effectObject->AddComponent<ButtonAlphaFadeEffect>();
    effect->m_Button = button;
    effect->m_DelayTime = 1.0f;
    effectObject->SetActive(true);  // created (remembers the colour), then enabled
    ExpectColor(effect->rememberedColor(), kAuthored, "remembered when created");

    auto alpha = [&] { return ColorOf(button).a; };
    // 57 frames, three short of the one second delay. The next 21 make 78 frames or 1.3 s, which
    // is the delay plus one fade of 0.3 s.
    Seconds(0.95);
    EXPECT_FLOAT_EQ(alpha(), 1.0f) << "waits its delay";
    Seconds(0.35);
    EXPECT_NEAR(alpha(), 0.5f, 0.02f) << "faded to half after 0.3 s";
    Seconds(0.3);
    EXPECT_NEAR(alpha(), 1.0f, 0.02f) << "and back";
    Seconds(0.3);
    EXPECT_NEAR(alpha(), 0.5f, 0.02f) << "endlessly";
    const orin::Color mid = ColorOf(button);
    EXPECT_FLOAT_EQ(mid.r, kAuthored.r) << "only the alpha pulses";

    // Six frames into the way back up, so the alpha lies between 0.5 and 1 and a missing restore
    // would show in the next check.
    Seconds(0.1);
    effect->SetEnabled(false);
    ExpectColor(ColorOf(button), kAuthored, "restored at once");
    // Longer than a full cycle of 0.6 s, so a pulse that still ran would have moved the alpha
    // again.
    Seconds(1.0);
    ExpectColor(ColorOf(button), kAuthored, "and the pulse is gone");

    // A button that cannot be pressed does not call for attention.
    button->SetInteractable(false);
    Step();
    effect->SetEnabled(true);
    Seconds(1.5);
    // 1.5 s is past the delay, so a pulse would be running by now. Asking the tween system is
    // stricter than reading a colour at one moment.
    EXPECT_FALSE(orin::tween::IsTweening(orin::Ref<orin::Object>(button->targetGraphic())));
}

TEST_F(WidgetsTest, TheSafeAreaSetsTheAnchors) {
    struct Row {
        const char* screen;
        int width, height;
        std::optional<orin::Rect> safe;
        float bottomPadding;
        orin::Vec2 min, max;
    };
    // Anchors are the edges of the safe rectangle divided by the screen size. With 60 units below
    // and a height of 1780 the top edge is at 1840 of 1920; a padding of 120 raises only the
    // bottom, to 180. At the sides, 100 of 2000 gives 0.05 and 100 + 1700 gives 0.9.
    const Row rows[] = {
        {"no notch", 1080, 1920, std::nullopt, 0, {0, 0}, {1, 1}},
        {"notch and home bar", 1080, 1920, orin::Rect{0, 60, 1080, 1780}, 0, {0, 60.0f / 1920}, {1, 1840.0f / 1920}},
        {"with bottom room", 1080, 1920, orin::Rect{0, 60, 1080, 1780}, 120, {0, 180.0f / 1920}, {1, 1840.0f / 1920}},
        {"side cut-outs", 2000, 1000, orin::Rect{100, 0, 1700, 1000}, 0, {0.05f, 0}, {0.9f, 1}},
    };
    orin::platform::Platform& platform = orin::platform::Platform::Current();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen);
        // Screen and safe area are set before the component exists, because it reads them when it
        // lays itself out.
        platform.SetScreenSize(row.width, row.height);
        platform.SetSafeArea(row.safe);
        auto* rect = orin::ui::RectTransform::Create("Safe", canvasObject);
        auto* safe = rect->gameObject()->AddComponent<SafeAreaComponent>();
        if (row.bottomPadding == 0) {
            Step();  // laid out when it starts
        } else {
            // A direct call takes effect at once, without a frame, and adds the padding to the
            // bottom inset.
            safe->UpdateLayout(row.bottomPadding);
        }
        EXPECT_NEAR(rect->anchorMin().x, row.min.x, 1e-6f);
        EXPECT_NEAR(rect->anchorMin().y, row.min.y, 1e-6f);
        EXPECT_NEAR(rect->anchorMax().x, row.max.x, 1e-6f);
        EXPECT_NEAR(rect->anchorMax().y, row.max.y, 1e-6f);
        world.DestroyImmediate(rect->gameObject());
    }

    EXPECT_TRUE(errors.empty()) << Errors();
}

}  // namespace
}  // namespace vela
