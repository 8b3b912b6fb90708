// The reading and motion options: high contrast reaches 7:1 on every plate
// the story draws text on, text size scales and gives the template's look
// back, and under reduced motion slides and screen transitions end within
// the brief time, as plain fades.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/transition/transition_kit.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/accessibility.h"
#include "game/ui/panel_slide.h"
#include "game/ui/story_text_look.h"
#include "game/ui/transition_component.h"
#include "ui_kit_fixture.h"

namespace vela {
namespace {

using orin::Color;

// Checks the accessibility options first as plain arithmetic on colours, sizes and times, then by
// their effect on slides, transitions and story texts in a running UI world. The colour tables are
// written as 0xRRGGBB numbers with a separate alpha, which Hex splits into 8-bit channels. The
// options live in one object reached through Accessibility::Get, so a test sets a value there and
// then starts a slide, asks for a fade or applies a text look to see it used. Time passes only
// through Step, counted here at 60 frames a second.
Color Hex(unsigned rgb, unsigned a = 255) {
    return Color::FromRGBA8((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, a);
}

TEST(HighContrastLook, EveryPlateReachesTheRatioAndKeepsItsColourWhereInkAloneDoes) {
    const float dim = Accessibility::DIMMED_BACKGROUND;
    // An opaque grey at the dimmed level. It is what shows through a plate with alpha below 1, so
    // it counts towards the contrast of the see-through cases.
    const Color behind{dim, dim, dim, 1.0f};
    // The colour on screen comes from the picture's own colour and the plate's tint together.
    // keepsPlate tells whether the tint must come back unchanged, with the choice of ink alone
    // reaching the ratio.
    struct Case {
        const char* what;
        Color picture;
        Color plate;
        bool keepsPlate;
    };
    // For the mid grey 0x808080 the relative luminance is about 0.216. White ink gives 1.05 /
    // 0.266, about 3.9:1, and black gives 0.266 / 0.05, about 5.3:1. Both are below 7:1, so the
    // plate itself has to change.
    const Case cases[] = {
        // The centres of the game's own plates, drawn in their own colour.
        {"left bubble", Hex(0xFFFFFF), Color::White(), true},
        {"right bubble", Hex(0x4BA4B1), Color::White(), true},
        {"centre bubble", Hex(0xCDEDF0), Color::White(), true},
        {"system line", Hex(0x0F1A2C, 184), Color::White(), true},
        {"second system line", Hex(0xF6EBD9), Color::White(), true},
        {"monologue", Hex(0x0F1A2D, 219), Color::White(), true},
        {"name plate", Hex(0x0F1B2D), Color::White(), true},
        // Plates neither ink stands out on: darkened under white ink.
        {"mid grey", Hex(0x808080), Color::White(), false},
        {"mid blue tinted", Hex(0xFFFFFF), Hex(0x3A7BD5), false},
        {"half see-through grey", Hex(0x909090, 128), Color::White(), false},
        // No plate: the text sits on the dimmed background itself.
        {"no plate", Color::Clear(), Color::White(), true},
    };
    for (const Case& c : cases) {
        const Accessibility::PlateLook look = Accessibility::HighContrastLook(c.picture, c.plate, behind);
        EXPECT_TRUE(look.ink == Color::Black() || look.ink == Color::White()) << c.what;
        EXPECT_GE(Accessibility::WorstContrast(look.ink, c.picture, look.plate, behind),
                  Accessibility::MIN_TEXT_CONTRAST)
            << c.what;
        // Compares two booleans, so it fails both when a good plate is altered and when a poor one
        // is left as it was.
        EXPECT_EQ(look.plate == c.plate, c.keepsPlate) << c.what;
        if (!c.keepsPlate) {
            EXPECT_EQ(look.ink, Color::White()) << c.what << ": a plate can only be darkened";
            // The sum of the channels serves as a simple measure of brightness. It must fall below
            // the given tint but stay above zero, so turning each difficult plate plain black
            // would not pass.
            EXPECT_LT(look.plate.r + look.plate.g + look.plate.b, c.plate.r + c.plate.g + c.plate.b) << c.what;
            EXPECT_GT(look.plate.r + look.plate.g + look.plate.b, 0.0f) << c.what << ": darkened just enough";
        }
    }
}

TEST(HighContrastLook, ContrastFollowsTheGuidelinesFormula) {
    struct Case {
        Color a, b;
        float ratio;
    };
    // The ratio is the lighter luminance plus 0.05 over the darker plus 0.05. Black and white give
    // 1.05 / 0.05 = 21, and two equal colours give 1, the lowest value there is.
    const Case cases[] = {
        {Color::Black(), Color::White(), 21.0f},
        {Color::White(), Color::White(), 1.0f},
        {Hex(0x767676), Color::White(), 4.54f},  // the grey that just passes 4.5:1
        {Hex(0x595959), Color::White(), 7.0f},   // the grey that just passes 7:1
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Accessibility::ContrastRatio(c.a, c.b), c.ratio, 0.02f);
        EXPECT_NEAR(Accessibility::ContrastRatio(c.b, c.a), c.ratio, 0.02f) << "the order does not matter";
    }
}

TEST(ReadingOptions, StoredNumbersMotionTimesAndChangeEvents) {
    struct SizeCase {
        int stored;
        TextSize size;
    };
    // The numbers 0 to 3 map to the four sizes in order. Numbers outside that range, here 4 and
    // -1, fall back to Normal, so an unknown stored value still gives a usable size.
    const SizeCase sizes[] = {{0, TextSize::Small}, {1, TextSize::Normal}, {2, TextSize::Large},
                              {3, TextSize::Larger}, {4, TextSize::Normal}, {-1, TextSize::Normal}};
    for (const SizeCase& c : sizes) EXPECT_EQ(Accessibility::TextSizeFromInt(c.stored), c.size) << c.stored;
    EXPECT_LT(Accessibility::TextScale(TextSize::Small), 1.0f);
    EXPECT_GT(Accessibility::TextScale(TextSize::Larger), Accessibility::TextScale(TextSize::Large));

    orin::World world;
    Accessibility& options = Accessibility::Get();
    int changes = 0;
    options.changed.AddListener([&] { ++changes; });
    // With the option off a time passes through unchanged. This is checked before the setters
    // below, since they change the shared options object.
    EXPECT_FLOAT_EQ(options.MotionTime(0.3f), 0.3f);
    options.SetReducedMotion(true);
    // The second call sets the value already held and must not raise the event. The count of 3 at
    // the end is one each for reduced motion, text size and high contrast.
    options.SetReducedMotion(true);
    EXPECT_FLOAT_EQ(options.MotionTime(0.3f), Accessibility::REDUCED_MOTION_TIME);
    // The brief time is an upper limit and not a fixed length: 0.3 s is cut down to it, while 0.05
    // s is already shorter and stays.
    EXPECT_FLOAT_EQ(options.MotionTime(0.05f), 0.05f) << "a motion already brief keeps its length";
    EXPECT_FALSE(options.pulsesRun());
    options.SetTextSize(TextSize::Large);
    options.SetHighContrast(true);
    EXPECT_EQ(options.BackgroundColor().r, Accessibility::DIMMED_BACKGROUND);
    EXPECT_EQ(changes, 3) << "only a change of value is announced";
}

// Adds one panel, one slide and a log of callback names to the UI fixture. The members are
// initialised after the base class, so canvasObject already exists when the panel is created under
// it.
class ReadingOptionsScreenTest : public testing::UIKitFixture {
protected:
    orin::ui::RectTransform* panel = orin::ui::RectTransform::Create("Panel", canvasObject);
    PanelSlide slide;
    std::vector<std::string> events;
};

TEST_F(ReadingOptionsScreenTest, ReducedMotionTurnsASlideIntoABriefCrossFade) {
    Accessibility::Get().SetReducedMotion(true);
    panel->SetAnchoredPosition({0, 1920});
    // The completion is passed before the start callback, although the start callback runs first.
    // The events checked further down show the order in which they ran.
    slide.ToY(panel, 0, 0.5f, [&] { events.push_back("in done"); }, [&] { events.push_back("in start"); });
    // Three frames are 0.05 s, which is still inside the brief fade, so the checks below see it
    // partly done.
    Step(3);
    // The test adds no CanvasGroup of its own, so the slide has to supply the one it fades with.
    auto* group = panel->gameObject()->GetComponent<orin::ui::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_LT(group->alpha(), 1.0f) << "it fades rather than moves";
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, 1920.0f) << "no in-between position is ever drawn";
    // The brief time, and a frame for the tween to finish in.
    Step(static_cast<int>(Accessibility::REDUCED_MOTION_TIME * 60.0f) + 1);
    EXPECT_FALSE(slide.IsSliding());
    // The panel was still at 1920 in the middle of the fade, so the move to 0 is a single jump and
    // not a series of steps.
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"in start", "in done"}));

    // Stopped halfway, the panel stays where it is, drawn whole.
    slide.ToX(panel, 1080, 0.5f, [&] { events.push_back("out done"); });
    Step(4);
    slide.Stop();
    // Stop has to put the alpha back to 1 as well as end the tween, or the panel would stay half
    // faded with nothing left to finish the fade.
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    // Half a second more. A tween that was still alive would end within these frames, put the
    // panel at 1080 and log a third event.
    Step(30);
    EXPECT_FLOAT_EQ(panel->anchoredPosition().x, 0.0f);
    EXPECT_EQ(events.size(), 2u);

    // With the option off again a slide moves as before.
    Accessibility::Get().SetReducedMotion(false);
    slide.ToX(panel, 1080, 0.5f);
    // Six frames are 0.1 s of a 0.5 s slide, so the panel must be strictly between its start and
    // its target.
    Step(6);
    EXPECT_GT(panel->anchoredPosition().x, 0.0f);
    EXPECT_LT(panel->anchoredPosition().x, 1080.0f);
}

TEST_F(ReadingOptionsScreenTest, ReducedMotionMakesEveryTransitionAPlainBriefFade) {
    // The object is created inactive so that the presets are in place before the component becomes
    // active.
    orin::GameObject* object = world.CreateObject("Transition", nullptr, false);
    auto* transition = object->AddComponent<TransitionComponent>();
    TransitionPresetData squares;
    squares.useShader = {true, true};
    squares.selectedShaders = {3, 2, 1};
    squares.transitionTime = 2.0f;
    transition->transitionPresets = {squares};
    object->SetActive(true);
    orin::transition::TransitionKit& kit = transition->kit();

    // Taken first as a baseline. It shows that the preset really sets a shader on layer 1 and a
    // time of 2 s, so the empty layers and the short time below come from the option.
    transition->SetTransitionShader(0, true);
    ASSERT_NE(kit.LayerShader(1), nullptr) << "the preset's shaders without the option";
    EXPECT_FLOAT_EQ(kit.duration(), 2.0f);

    Accessibility::Get().SetReducedMotion(true);
    int done = 0;
    // FadeOut returns the time it will really take, here the brief time instead of the 3 s asked
    // for. A caller that waits for the fade should go by this result.
    EXPECT_FLOAT_EQ(transition->FadeOut(0, 3.0f, [&] { ++done; }), Accessibility::REDUCED_MOTION_TIME);
    ASSERT_NE(kit.LayerShader(0), nullptr);
    EXPECT_EQ(kit.LayerShader(0)->name, "Fade");
    EXPECT_EQ(kit.LayerShader(1), nullptr);
    EXPECT_EQ(kit.LayerShader(2), nullptr);
    EXPECT_TRUE(kit.IsUniform());
    // The cast drops any part of a frame, so two more frames are added for the fade to reach its
    // end and run the callback.
    Step(static_cast<int>(Accessibility::REDUCED_MOTION_TIME * 60.0f) + 2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(kit.IsRunning());
}

TEST_F(ReadingOptionsScreenTest, AStoryTextScalesAndTakesInkForItsPlateThenGetsItsOwnLookBack) {
    auto* bubble = orin::ui::RectTransform::Create("Bubble", canvasObject);
    auto* plate = bubble->gameObject()->AddComponent<orin::ui::Image>();
    // On this grey white ink reaches about 3.5:1 and black about 6.1:1.
    plate->SetColor(Hex(0x8A8A8A));  // a mid grey: neither ink reaches 7:1 on it
    auto* label = orin::ui::RectTransform::Create("Text", bubble->gameObject())->gameObject()->AddComponent<orin::ui::Text>();
    label->SetFontSize(40.0f);
    const Color ink = Hex(0x1E2A3A);
    label->SetColor(ink);

    Accessibility& options = Accessibility::Get();
    struct Case {
        TextSize size;
        float fontSize;
    };
    // The factors are 0.85, 1.4, 1.2 and 1 on a template size of 40. Small comes before Larger on
    // purpose: scaling the current size would give 34 x 1.4 = 47.6 instead of 56.
    const Case sizes[] = {{TextSize::Small, 34.0f}, {TextSize::Larger, 56.0f}, {TextSize::Large, 48.0f},
                          {TextSize::Normal, 40.0f}};
    for (const Case& c : sizes) {
        options.SetTextSize(c.size);
        StoryTextLook::Apply(*label);
        EXPECT_FLOAT_EQ(label->fontSize(), c.fontSize) << "from the template's size each time, never compounded";
    }
    options.SetTextSize(TextSize::Larger);
    orin::GameObject* nameRow = label->gameObject();
    // The text size option is at Larger here, so the same call without false would give 56.
    StoryTextLook::Apply(*label, false);
    EXPECT_FLOAT_EQ(label->fontSize(), 40.0f) << "a text of a fixed row keeps its size";
    // The test never names the plate to the look. Apply finds the Image on the label's parent by
    // itself.
    EXPECT_EQ(nameRow->GetComponent<StoryTextLook>()->plate(), plate);

    options.SetHighContrast(true);
    StoryTextLook::Apply(*label);
    const float dim = Accessibility::DIMMED_BACKGROUND;
    // The plate has no sprite, so white stands for its picture and the tint alone gives the colour
    // behind the text.
    EXPECT_GE(Accessibility::WorstContrast(label->color(), Color::White(), plate->color(), {dim, dim, dim, 1.0f}),
              Accessibility::MIN_TEXT_CONTRAST);
    EXPECT_FALSE(plate->color() == Hex(0x8A8A8A)) << "the grey plate had to go darker";

    // Both options go back to their defaults, and one Apply must then restore the ink, the plate's
    // tint and the size exactly. This works only if the look keeps the template's values apart
    // from the ones it sets.
    options.SetHighContrast(false);
    options.SetTextSize(TextSize::Normal);
    StoryTextLook::Apply(*label);
    EXPECT_EQ(label->color(), ink);
    EXPECT_EQ(plate->color(), Hex(0x8A8A8A));
    EXPECT_FLOAT_EQ(label->fontSize(), 40.0f);
}

}  // namespace
}  // namespace vela
