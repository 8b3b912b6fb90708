// Screenshots of engine test scenes against their goldens: images (simple,
// fitted, filled, mirrored, tinted, rotated line pieces), sliced panels,
// clipped scroll content, rich text in Latin, Korean and Thai, and the
// transition cover halfway through a fade and through blinds.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/transition/transition_kit.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "render_fixture.h"

namespace orin::render::testing {
namespace {

// Holds the image scene shared by three tests: one takes it plain, the two transition tests take
// it under a half-finished cover. A change to BuildImages therefore changes three goldens.
class GoldenSceneTest : public RenderTest {
protected:
    // A line piece of the route map from a to b, `width` thick.
    void Piece(Vec2 a, Vec2 b, float width, Color color) {
        const Vec2 d = b - a;
        ui::RectTransform* rt = Node("Piece", nullptr, {0, 0, d.Length(), width});
        // With the pivot at the middle of the left edge, the position below is the start of the
        // line and the rotation swings the far end onto b. From (150, 250) to (450, 650) the box
        // is 500 long and turned by about 53.13 degrees.
        rt->SetPivot({0.0f, 0.5f});
        rt->SetAnchoredPosition(a);
        // atan2 gives radians and keeps the quadrant, so pieces running downwards get a negative
        // angle; the rotation is set in degrees.
        rt->SetLocalEulerZ(static_cast<float>(std::atan2(d.y, d.x) * 180.0 / std::numbers::pi));
        auto* image = rt->gameObject()->AddComponent<ui::Image>();
        image->SetSprite(Sprite("dot"));
        image->SetColor(color);
    }

    void BuildImages() {
        Background({0.9f, 0.9f, 0.9f, 1});
        // Stretched, and fitted with its proportions on a dark frame.
        Box("Stretched", nullptr, {60, 1400, 420, 420}, Color::White(), Sprite("picture"));
        Box("Frame", nullptr, {600, 1400, 420, 420}, {0.3f, 0.3f, 0.3f, 1});
        // Same rectangle as the frame, so the frame shows wherever the fitted picture does not
        // reach.
        Box("Fitted", nullptr, {600, 1400, 420, 420}, Color::White(), Sprite("picture"))->SetPreserveAspect(true);
        // A half-transparent tinted bubble over a blue stripe.
        Box("Stripe", nullptr, {60, 1100, 960, 100}, {0.1f, 0.3f, 0.9f, 1});
        // Runs from 1000 to 1300 in height while the stripe covers 1100 to 1200, so the blend is
        // seen over both the stripe and the background.
        Box("Tinted", nullptr, {100, 1000, 300, 300}, {1.0f, 0.5f, 0.0f, 0.6f}, Sprite("bubble"));
        // Filled to 60 % from the left, and mirrored.
        ui::Image* filled = Box("Filled", nullptr, {600, 1000, 400, 200}, Color::White(), Sprite("picture"));
        filled->SetType(ui::Image::Type::Filled);
        filled->SetFillAmount(0.6f);
        ui::Image* mirrored = Box("Mirrored", nullptr, {600, 760, 400, 200}, Color::White(), Sprite("picture"));
        // A negative scale mirrors about the pivot. Moving the pivot to the centre and placing it
        // at (600 + 400 / 2, 760 + 200 / 2) = (800, 860) keeps the flipped picture in its own
        // rectangle.
        mirrored->rectTransform()->SetPivot({0.5f, 0.5f});
        mirrored->rectTransform()->SetAnchoredPosition({800, 860});
        mirrored->rectTransform()->SetLocalScale({-1, 1, 1});
        // Route-map pieces between nodes.
        const Vec2 nodes[] = {{150, 250}, {450, 650}, {750, 350}, {950, 750}};
        // Four nodes give three pieces. They are made before the nodes, so that the bubbles cover
        // the line ends.
        for (std::size_t i = 0; i + 1 < std::size(nodes); ++i) Piece(nodes[i], nodes[i + 1], 16, {0.2f, 0.2f, 0.2f, 1});
        for (const Vec2& n : nodes) Box("Node", nullptr, {n.x - 30, n.y - 30, 60, 60}, {0.9f, 0.2f, 0.3f, 1}, Sprite("bubble"));
        // A label along a piece: glyphs off the pixel grid, drawn as triangles.
        ui::Text* along = Label("Along", nullptr, {0, 0, 300, 70}, "Route 2", 48, {0.1f, 0.1f, 0.5f, 1});
        along->rectTransform()->SetPivot({0.5f, 0.5f});
        // The second piece runs from (450, 650) to (750, 350), at -45 degrees with its middle at
        // (600, 500). Adding 35 to both coordinates moves the label square to the line, about 49
        // units clear of its centre.
        along->rectTransform()->SetAnchoredPosition({635, 535});
        along->rectTransform()->SetLocalEulerZ(-45.0f);
    }
};

TEST_F(GoldenSceneTest, Images) {
    BuildImages();
    EXPECT_TRUE(MatchesGolden(Shot(), "images"));
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(GoldenSceneTest, SlicedPanels) {
    Background(Color::White());
    auto sliced = [&](const char* name, Rect r, Color c) {
        ui::Image* image = Box(name, nullptr, r, c, Sprite("bubble"));
        image->SetType(ui::Image::Type::Sliced);
        return image;
    };
    sliced("Wide", {60, 1500, 960, 300}, Color::White());
    sliced("Tall", {60, 880, 300, 560}, {0.7f, 0.9f, 1.0f, 1});
    sliced("Thin", {420, 1320, 600, 120}, {1.0f, 0.9f, 0.6f, 1});
    sliced("Small", {420, 1180, 30, 30}, Color::White());  // smaller than its borders: they shrink
    Box("Under", nullptr, {700, 900, 300, 250}, {0.9f, 0.3f, 0.3f, 1});
    // Without its centre the panel must let the box made before it show through; that box lies 20
    // units inside the panel on every side.
    sliced("Hollow", {680, 880, 340, 290}, Color::White())->SetFillCenter(false);
    ui::Image* bubble = sliced("Bubble", {60, 300, 960, 500}, {0.85f, 0.95f, 0.85f, 1});
    // Placed relative to the bubble: 880 x 420 at (40, 40) leaves a margin of 40 on all four sides
    // of 960 x 500.
    Label("Line", bubble->gameObject(), {40, 40, 880, 420}, "A sliced bubble keeps its corners.", 56,
          {0.1f, 0.1f, 0.1f, 1});
    EXPECT_TRUE(MatchesGolden(Shot(), "sliced"));
}

TEST_F(GoldenSceneTest, ClippedScrollContent) {
    Background({0.95f, 0.95f, 0.95f, 1});
    Box("Header", nullptr, {0, 1700, 1080, 220}, {0.2f, 0.3f, 0.5f, 1});
    Label("Title", nullptr, {60, 1740, 960, 140}, "Scroll view", 72, Color::White());
    ui::Image* view = Box("Viewport", nullptr, {90, 350, 900, 1250}, Color::White());
    view->gameObject()->AddComponent<ui::Mask>();
    auto* scroll = view->gameObject()->AddComponent<ui::ScrollRect>();
    ui::RectTransform* content = ui::RectTransform::Create("Content", view->gameObject());
    // Anchored along the top edge of the viewport and stretched to its width, so a size delta of 0
    // means 900 wide. With the pivot at the top, the height of 14 * 170 = 2380 extends downwards.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 14 * 170});
    for (int i = 0; i < 14; ++i) {
        const float hue = static_cast<float>(i) / 14.0f;
        // Rows count from the top while y runs up: row 0 starts at 2380 - 170 + 10 = 2220 and row
        // 13 at 10. A height of 150 in steps of 170 leaves gaps of 20.
        ui::Image* row = Box("Row", content->gameObject(), {30, 14 * 170 - 170.0f * static_cast<float>(i + 1) + 10, 840, 150},
                             {0.6f + 0.4f * hue, 0.9f - 0.5f * hue, 0.7f, 1}, Sprite("bubble"));
        row->SetType(ui::Image::Type::Sliced);
        Label("Text", row->gameObject(), {40, 30, 760, 100}, "Row " + std::to_string(i + 1) + " of the log", 52,
              {0.1f, 0.1f, 0.1f, 1});
    }
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ui::ScrollRect::MovementType::Clamped);
    Step();
    // The hidden height is 2380 - 1250 = 1130, so 0.504 puts the lower edge of the view at about
    // 569.5 in the content and the upper edge at about 1819.5. The fourth row's label spans 1740
    // to 1840 and the eleventh row's bubble 520 to 670, so both are cut. Changing the row size or
    // count moves these cuts.
    scroll->SetVerticalNormalizedPosition(0.504f);  // cuts through a label at the top, a bubble at the bottom
    Step();
    EXPECT_TRUE(MatchesGolden(Shot(), "scroll"));
}

TEST_F(GoldenSceneTest, RichTextInThreeScripts) {
    Background(Color::White());
    Label("Latin", nullptr, {60, 1450, 960, 400},
          "Plain, <color=#d02020>red</color>, <size=84>big</size>, <b>bold</b> and <i>slanted</i> words wrap "
          "across the line.",
          56, {0.1f, 0.1f, 0.1f, 1}, "OpenSans-Regular");
    Label("Korean", nullptr, {60, 950, 960, 450},
          "안녕하세요, <color=#2060e0>친구</color>! <size=80>오늘</size> 날씨가 정말 좋아서 공원에 산책을 나갔어요.", 56,
          {0.1f, 0.1f, 0.1f, 1});
    // Thai is written without spaces between words, so this text wraps properly only if line
    // breaks are found inside an unbroken run of letters.
    Label("Thai", nullptr, {60, 400, 960, 500},
          "สวัสดีครับ <color=#10a040>ยินดีต้อนรับ</color> <size=84>ไทย</size> ภาษาไทยตัดคำได้ถูกต้องตามพจนานุกรม", 56,
          {0.1f, 0.1f, 0.1f, 1}, "NotoSansThai-Bold");
    // Two sources of transparency in one line: the label colour's alpha of 0.5, and the tag's own
    // alpha of hex 80, which is 128 of 255.
    ui::Text* faded = Label("Faded", nullptr, {60, 150, 960, 200}, "Half-transparent <color=#0000ff80>and tagged</color>",
                            56, {0.1f, 0.1f, 0.1f, 0.5f});
    (void)faded;
    EXPECT_TRUE(MatchesGolden(Shot(), "richtext"));
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(GoldenSceneTest, HalfDoneFade) {
    BuildImages();
    transition::TransitionKit& kit = transition::TransitionKit::Of(world);
    kit.SetDuration(1.0f);
    kit.FadeOut({});
    Step(30);
    // Thirty steps must reach half of a one-second fade, that is 1/60 second a step. If the clock
    // is off, the test stops here and not with a puzzling picture mismatch.
    ASSERT_NEAR(kit.progress(), 0.5f, 1e-4f);
    EXPECT_TRUE(MatchesGolden(Shot(), "fade"));
}

TEST_F(GoldenSceneTest, BlindsHalfwayInAWarmTint) {
    BuildImages();
    transition::TransitionKit& kit = transition::TransitionKit::Of(world);
    kit.SetLayerShader(0, "Blinds");
    kit.LayerParameters(0).numberOfBlinds = 8;
    kit.SetFadeType(transition::FadeType::Tint);
    kit.SetFadeColor({0.4f, 0.2f, 0.1f, 1});
    kit.SetDuration(1.0f);
    kit.FadeOut({});
    // The same thirty steps and duration as in the fade test, so the blinds are caught at the
    // halfway point as well.
    Step(30);
    EXPECT_TRUE(MatchesGolden(Shot(), "blinds"));
}

}  // namespace
}  // namespace orin::render::testing
