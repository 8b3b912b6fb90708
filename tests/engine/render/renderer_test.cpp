// What the SDL renderer puts on its target: orientation and letterboxing,
// colours and alpha, clipping, rotation, the transition cover, textures
// uploaded once, screenshots, the window target and pointer mapping.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include <SDL.h>

#include "engine/render/png_file.h"
#include "engine/render/transition_cover.h"
#include "engine/transition/transition_kit.h"
#include "engine/ui/button.h"
#include "engine/ui/mask.h"
#include "render_fixture.h"

namespace orin::render::testing {
namespace {

// The canvas is 1080 x 1920 units and the fixture's target 540 x 960 pixels, so one pixel covers
// two units, and a canvas point (x, y) lands at column x / 2 and row 960 - y / 2. The two boxes
// sit in opposite corners, so a picture flipped on either axis fails the checks.
TEST_F(RenderTest, TheCanvasRunsUpFromTheLowerLeftCornerOfTheTarget) {
    Background(Color::White());
    Box("LowerLeft", nullptr, {0, 0, 540, 960}, {1, 0, 0, 1});
    Box("UpperRight", nullptr, {540, 960, 540, 960}, {0, 0, 1, 1});
    const PixelImage image = Shot();
    // Target pixels run down from the top-left corner.
    EXPECT_TRUE(IsColor(Px(image, 10, 950), 255, 0, 0));
    EXPECT_TRUE(IsColor(Px(image, 530, 10), 0, 0, 255));
    // The upper-left quarter holds neither box, so the white background has to show here. With y
    // upside down this pixel would be red.
    EXPECT_TRUE(IsColor(Px(image, 10, 10), 255, 255, 255));
    // The quarter ends on whole pixels: 270 columns and 480 rows of red.
    EXPECT_TRUE(IsColor(Px(image, 269, 480), 255, 0, 0));
    // Column 270 is the first one right of the red box and row 479 the first one above it. An edge
    // rounded the wrong way by one pixel shows up in this pair of checks.
    EXPECT_TRUE(IsColor(Px(image, 270, 480), 255, 255, 255));
    EXPECT_TRUE(IsColor(Px(image, 269, 479), 255, 255, 255));
}

TEST_F(RenderTest, LetterboxBarsKeepTheClearColourAndNothingDrawsIntoThem) {
    std::string error;
    // The scale is the smaller of 1000 / 1080 and 960 / 1920, so 0.5. The canvas takes 540 of the
    // 1000 columns, and the remaining 460 are split into the two bars. The scene lives in the
    // world, so swapping the fixture's renderer leaves the objects as they are.
    renderer = SdlRenderer::CreateOffscreen({1000, 960}, error);  // bars of 230 pixels left and right
    ASSERT_TRUE(renderer) << error;
    renderer->SetClearColor({0.0f, 0.0f, 0.0f, 1.0f});
    Background({0, 1, 0, 1});
    // Reaches far past both sides of the canvas, as a panel sliding in does.
    Box("Wide", nullptr, {-600, 900, 2280, 120}, {1, 0, 0, 1});
    // The wide box runs from canvas x -600 to 1680, which is column -70 to 1070: unclipped it
    // would paint across both bars. Its height, 900 to 1020, falls on rows 450 to 509, which is
    // why most samples are taken at row 480.
    const PixelImage image = Shot();
    EXPECT_TRUE(IsColor(Px(image, 100, 100), 0, 0, 0));
    EXPECT_TRUE(IsColor(Px(image, 100, 480), 0, 0, 0));
    EXPECT_TRUE(IsColor(Px(image, 900, 480), 0, 0, 0));
    // The exact borders of the picture: 229 is the last column of the left bar, 230 the first of
    // the canvas area, and 769 its last, since 230 + 540 = 770.
    EXPECT_TRUE(IsColor(Px(image, 229, 480), 0, 0, 0));
    EXPECT_TRUE(IsColor(Px(image, 230, 480), 255, 0, 0));
    EXPECT_TRUE(IsColor(Px(image, 769, 480), 255, 0, 0));
    // Row 100 lies above the wide box, so the background shows inside the area, while the bar
    // beside it at the same height stayed black.
    EXPECT_TRUE(IsColor(Px(image, 500, 100), 0, 255, 0));
}

TEST_F(RenderTest, ColoursTintSpritesAndAlphaBlendsOverWhatIsBelow) {
    Background(Color::White());
    struct Row {
        Color color;
        SpriteRef sprite;
        int r, g, b;
    };
    // Each row gives a colour, an optional sprite and the result expected over white. For a
    // translucent fill a channel is 255 * (1 - a) + colour * a: red at a quarter alpha keeps 255
    // in red and leaves 255 * 0.75 = 191 in green and blue.
    const Row rows[] = {
        {{0, 0, 0, 0.5f}, nullptr, 128, 128, 128},        // half black over white
        {{1, 0, 0, 0.25f}, nullptr, 255, 191, 191},
        {{0.5f, 1, 0.5f, 1}, Sprite("dot"), 128, 255, 128},  // a white sprite takes the colour
        {{0, 0, 1, 0}, Sprite("dot"), 255, 255, 255},     // invisible
        {{1, 1, 1, 1}, Sprite("picture"), 0, 0, 220},     // the picture's lower-left quarter: blue
    };
    // The five swatches stand side by side, 200 units each, so they end at 1000 and still fit the
    // 1080 wide canvas. None overlaps another, so each one blends with the white background alone.
    float x = 0;
    for (const Row& row : rows) {
        Box("Swatch", nullptr, {x, 0, 200, 200}, row.color, row.sprite);
        x += 200;
    }
    const PixelImage image = Shot();
    x = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(x);
        // Sampled 40 units in from the swatch's lower-left corner, which keeps the point inside
        // one quarter of the picture. Blue there also proves that the sprite's bottom rows are
        // drawn at the bottom.
        EXPECT_TRUE(IsColor(PixelAt(image, {x + 40, 40}), row.r, row.g, row.b));
        x += 200;
    }
}

// Children are placed from their parent's lower-left corner. In canvas units the viewport spans
// 200 to 600 on both axes, its content 0 to 800, and the inner mask 500 to 900. The two masks
// therefore share only the square from 500 to 600.
TEST_F(RenderTest, MasksClipWhatLiesBelowThemAndNestedMasksIntersect) {
    Background(Color::White());
    ui::Image* viewport = Box("Viewport", nullptr, {200, 200, 400, 400}, {0, 0, 1, 1});
    auto* mask = viewport->gameObject()->AddComponent<ui::Mask>();
    // Content twice the viewport's size, reaching out on every side.
    Box("Content", viewport->gameObject(), {-200, -200, 800, 800}, {1, 0, 0, 1});
    // The inner mask's own image has alpha 0, so it adds no colour, yet its rect must still clip
    // what lies below it.
    ui::Image* inner = Box("Inner", viewport->gameObject(), {300, 300, 400, 400}, {0, 1, 0, 0.0f});
    inner->gameObject()->AddComponent<ui::Mask>();
    Box("InnerContent", inner->gameObject(), {-1000, -1000, 3000, 3000}, {0, 0, 0, 1});

    PixelImage image = Shot();
    EXPECT_TRUE(IsColor(PixelAt(image, {210, 210}), 255, 0, 0)) << "inside the viewport";
    EXPECT_TRUE(IsColor(PixelAt(image, {190, 400}), 255, 255, 255)) << "left of the viewport";
    EXPECT_TRUE(IsColor(PixelAt(image, {400, 610}), 255, 255, 255)) << "above the viewport";
    EXPECT_TRUE(IsColor(PixelAt(image, {550, 550}), 0, 0, 0)) << "inside both masks";
    // (650, 650) is inside the inner mask and inside its content, but outside the viewport. If a
    // nested mask replaced the outer clip instead of intersecting with it, this pixel would be
    // black.
    EXPECT_TRUE(IsColor(PixelAt(image, {650, 650}), 255, 255, 255)) << "inside the inner mask only";

    // Without its graphic shown the mask still clips.
    mask->SetShowMaskGraphic(false);
    // The content covers the whole viewport, so hiding the mask's graphic must leave these samples
    // as they were: red inside, white outside.
    image = Shot();
    EXPECT_TRUE(IsColor(PixelAt(image, {210, 210}), 255, 0, 0));
    EXPECT_TRUE(IsColor(PixelAt(image, {190, 400}), 255, 255, 255));
}

// Contrasts two ways of hiding. An inactive object takes its whole subtree with it, while
// disabling an image removes that one graphic and leaves the children drawn.
TEST_F(RenderTest, InactiveObjectsAndDisabledGraphicsDrawNothing) {
    Background(Color::White());
    ui::Image* hidden = Box("Hidden", nullptr, {0, 0, 200, 200}, {1, 0, 0, 1});
    // Both children sit 300 units above their parent's corner, clear of the parent's own 200 unit
    // square, so parent and child can be sampled separately.
    Box("Child", hidden->gameObject(), {0, 300, 200, 200}, {1, 0, 0, 1});
    ui::Image* disabled = Box("Disabled", nullptr, {400, 0, 200, 200}, {0, 0, 1, 1});
    Box("ChildOfDisabled", disabled->gameObject(), {0, 300, 200, 200}, {0, 0, 1, 1});
    hidden->gameObject()->SetActive(false);
    disabled->SetEnabled(false);
    const PixelImage image = Shot();
    EXPECT_TRUE(IsColor(PixelAt(image, {100, 100}), 255, 255, 255));
    EXPECT_TRUE(IsColor(PixelAt(image, {100, 400}), 255, 255, 255)) << "children of inactive objects";
    EXPECT_TRUE(IsColor(PixelAt(image, {500, 100}), 255, 255, 255));
    EXPECT_TRUE(IsColor(PixelAt(image, {500, 400}), 0, 0, 255)) << "a disabled graphic's children still draw";
}

TEST_F(RenderTest, RotatedPiecesTurnAboutTheAxisFacingTheViewer) {
    Background(Color::White());
    // A line piece 600 x 40 about its centre at (540, 960), turned a quarter.
    ui::RectTransform* line = Node("Line", nullptr, {240, 940, 600, 40});
    // Node() places a rect by its lower-left corner. With the pivot moved to the middle, the
    // anchored position names the centre instead, so it is set again: 240 + 300 = 540 and 940 + 20
    // = 960. The rotation then turns the piece about that point.
    line->SetPivot({0.5f, 0.5f});
    line->SetAnchoredPosition({540, 960});
    line->SetLocalEulerZ(90.0f);
    line->gameObject()->AddComponent<ui::Image>()->SetSprite(Sprite("dot"));
    line->gameObject()->GetComponent<ui::Image>()->SetColor({0, 0, 0, 1});
    // And one at 45 degrees, counter-clockwise: it rises to the right.
    ui::RectTransform* slant = Node("Slant", nullptr, {0, 0, 400, 30});
    // The same change of pivot as for the line. This piece has no sprite, so a turned plain fill
    // is covered as well as a turned textured one.
    slant->SetPivot({0.5f, 0.5f});
    slant->SetAnchoredPosition({540, 400});
    slant->SetLocalEulerZ(45.0f);
    slant->gameObject()->AddComponent<ui::Image>()->SetColor({1, 0, 0, 1});

    const PixelImage image = Shot();
    // After the quarter turn the line spans x 520 to 560 and y 660 to 1260, so the samples at y
    // 1200 and 700 fall inside it near both ends. (700, 960) was covered only before the turn.
    EXPECT_TRUE(IsColor(PixelAt(image, {540, 1200}), 0, 0, 0)) << "above the centre";
    EXPECT_TRUE(IsColor(PixelAt(image, {540, 700}), 0, 0, 0)) << "below the centre";
    EXPECT_TRUE(IsColor(PixelAt(image, {700, 960}), 255, 255, 255)) << "where the unturned piece would be";
    // (640, 500) lies 100 right and 100 up from the slant's centre, about 141 units along its axis
    // and within its half length of 200. (640, 300) is as far away but straight across the 30 unit
    // thickness. A clockwise turn would swap the two results.
    EXPECT_TRUE(IsColor(PixelAt(image, {640, 500}), 255, 0, 0)) << "up and right of the slant's centre";
    EXPECT_TRUE(IsColor(PixelAt(image, {640, 300}), 255, 255, 255)) << "down and right of it";
}

TEST_F(RenderTest, TheTransitionCoverLiesAboveEverything) {
    Background(Color::White());
    Box("Panel", nullptr, {0, 0, 540, 1920}, {1, 0, 0, 1});
    transition::TransitionKit& kit = transition::TransitionKit::Of(world);
    kit.SetDuration(1.0f);
    kit.FadeOut({});
    // Thirty frames of 1/60 s make half of the one second fade, so the black cover stands at alpha
    // 0.5 and 255 becomes about 128.
    Step(30);
    PixelImage image = Shot();
    EXPECT_TRUE(renderer->lastFrame().cover);
    EXPECT_TRUE(IsColor(PixelAt(image, {800, 960}), 128, 128, 128)) << "white half covered in black";
    EXPECT_TRUE(IsColor(PixelAt(image, {200, 960}), 128, 0, 0));

    // A tint multiplies: white becomes the colour, red keeps only its red.
    kit.SetFadeType(transition::FadeType::Tint);
    kit.SetFadeColor({1.0f, 0.5f, 0.0f, 1.0f});
    // With no duration the fade is complete after a single step, so the tint is checked at full
    // strength.
    kit.SetDuration(0.0f);
    kit.FadeOut({});
    Step();
    image = Shot();
    EXPECT_TRUE(IsColor(PixelAt(image, {800, 960}), 255, 128, 0));
    EXPECT_TRUE(IsColor(PixelAt(image, {200, 960}), 255, 0, 0));

    // A dissolve halfway: some cells covered, some not, none in between.
    kit.SetFadeType(transition::FadeType::Color);
    kit.SetFadeColor(Color::Black());
    kit.SetLayerShader(0, "Dissolve");
    kit.LayerParameters(0).gridSize = 8;
    kit.SetDuration(1.0f);
    // The fade back in starts from the full cover of the previous step, now in black. Thirty
    // frames later it is halfway through.
    kit.FadeIn({});
    Step(30);
    image = Shot();
    int black = 0;
    int white = 0;
    // Seven rows and four columns give 28 samples. The stride of 135 units is the canvas width
    // over the grid size, 1080 / 8, and x starts at 600, right of the red panel, so an uncovered
    // sample is pure white.
    for (float y = 990; y < 1920; y += 135) {
        for (float x = 600; x < 1080; x += 135) {
            const auto px = PixelAt(image, {x, y});
            black += IsColor(px, 0, 0, 0) ? 1 : 0;
            white += IsColor(px, 255, 255, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(black, 3);
    EXPECT_GT(white, 3);
    // A sample counts only if it is nearly black or nearly white, so a total of 28 means that none
    // was partly covered.
    EXPECT_EQ(black + white, 28);

    // With the 30 frames before, this makes 70, past the 60 that a one second fade takes. The
    // renderer must then stop drawing a cover altogether.
    Step(40);
    image = Shot();
    EXPECT_FALSE(renderer->lastFrame().cover) << "uncovered again";
    EXPECT_TRUE(IsColor(PixelAt(image, {800, 960}), 255, 255, 255));
}

// Compares the target pixel by pixel with the cover's own description of itself. The test builds a
// second cover from the same kit and spreads its runs over an image sized array. It checks that
// the runs are drawn faithfully, not which pattern the kit picks.
TEST_F(RenderTest, TheCoverShowsEachPartOverItsPixelsHardEdgedOrSoft) {
    Background(Color::White());
    transition::TransitionKit& kit = transition::TransitionKit::Of(world);
    kit.SetFadeColor({0.0f, 0.2f, 0.4f, 1.0f});
    kit.SetDuration(1.0f);
    struct Row {
        const char* what;
        const char* shader;
        int grid;
        float spread;
        transition::FadeType type;
    };
    for (const Row row : {Row{"hard cells", "Dissolve", 24, 0.0f, transition::FadeType::Color},
                          Row{"soft cells", "Dissolve", 128, 0.6f, transition::FadeType::Color},
                          Row{"staggered squares in a tint", "Squares", 9, 0.5f, transition::FadeType::Tint}}) {
        SCOPED_TRACE(row.what);
        kit.SetLayerShader(0, row.shader);
        kit.LayerParameters(0).gridSize = row.grid;
        kit.LayerParameters(0).squares = row.grid;
        kit.LayerParameters(0).spread = row.spread;
        kit.SetFadeType(row.type);
        // Each round first returns to the uncovered state in one step. Otherwise its fade out
        // would begin from the half finished cover left by the round before.
        kit.SetDuration(0.0f);  // uncovered at once
        kit.FadeIn({});
        Step();
        kit.SetDuration(1.0f);
        kit.FadeOut({});
        Step(30);
        const PixelImage image = Shot();
        TransitionCover cover;
        // Built after the shot with no step between, so the kit still holds the state that was
        // drawn. Stepping the world here would compare two different moments of the fade.
        cover.Build(&kit, renderer->viewport().area());
        // A uniform cover would have no pattern to compare, so the rest of the round makes sense
        // only for a cover split into runs.
        ASSERT_FALSE(cover.uniform());
        // Entries start as all zeros, so a pixel that no run touches counts as fully transparent
        // and is expected to be plain white.
        std::vector<std::array<std::uint8_t, 4>> parts(static_cast<std::size_t>(image.width * image.height));
        for (const CoverRun& run : cover.runs()) {
            // Runs are in target pixels, with right and bottom exclusive. The canvas area fills
            // this target without bars, so the coordinates index the image directly.
            for (int y = run.rect.y; y < run.rect.bottom(); ++y) {
                for (int x = run.rect.x; x < run.rect.right(); ++x) parts[static_cast<std::size_t>(y * image.width + x)] = run.rgba;
            }
        }
        // Every pixel, edges included, is white under its part's colour.
        const bool tint = row.type == transition::FadeType::Tint;
        int wrong = 0;
        int between = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                std::array<std::uint8_t, 4> c = parts[static_cast<std::size_t>(y * image.width + x)];
                if (tint && c[3] == 0) c = {255, 255, 255, 255};  // uncovered: the picture as it is
                // A tint multiplies, and over white the product is the tint itself, so alpha 1
                // makes the blend below return the channel unchanged. A colour cover is blended by
                // its own alpha.
                const float a = tint ? 1.0f : static_cast<float>(c[3]) / 255.0f;
                // For example, a green of 51 at alpha 128 gives 127 + 25.6, which rounds to 153.
                const auto blend = [a](int channel) { return static_cast<int>(std::lround(255.0f * (1 - a) + static_cast<float>(channel) * a)); };
                wrong += IsColor(Px(image, x, y), blend(c[0]), blend(c[1]), blend(c[2]), 2) ? 0 : 1;
                // Counts parts that are neither nearly clear nor nearly solid. Tinted pixels with
                // alpha 0 were replaced by opaque white above, so they do not count.
                between += c[3] > 10 && c[3] < 245 ? 1 : 0;
            }
            // Stops after the first row with a mismatch. The count of soft pixels is then
            // incomplete too, so after a failure here the edge check below says little.
            if (wrong > 0) break;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(renderer->coverFills(), 0u);
        if (row.spread > 0 && !tint) {
            // For the 540 x 960 target the limit is 25920 pixels, one in twenty. The hard edged
            // rows must have none at all.
            EXPECT_GT(between, image.width * image.height / 20) << "soft edges";
        } else {
            EXPECT_EQ(between, 0);
        }
    }
}

TEST_F(RenderTest, OpaqueQuadsKeepWhatTheyHideFromTheTarget) {
    Background(Color::White());                                             // hidden by the two panels
    Box("Hidden", nullptr, {100, 100, 200, 200}, {1, 0, 0, 1});              // hidden by the lower panel
    Box("Lower", nullptr, {0, 0, 1080, 1000}, {0, 1, 0, 1});
    // The lower and upper panels meet at y 1000 and together fill the canvas. Neither hides the
    // background alone, so culling it requires adding up the cover of several opaque quads.
    Box("Upper", nullptr, {0, 1000, 1080, 920}, {0, 1, 0, 1});
    Box("ShowsThrough", nullptr, {100, 1500, 200, 200}, {0, 0, 1, 1});
    Box("Veil", nullptr, {0, 1400, 1080, 400}, {1, 1, 1, 0.5f});             // translucent: hides nothing
    // Every byte is 255, so this texture has no transparent pixel and its quad can hide what lies
    // below. The grey given to the picture later keeps alpha 1 and does not change that.
    std::vector<std::uint8_t> opaque(16 * 16 * 4, 255);
    auto sprite = std::make_shared<orin::Sprite>();
    sprite->texture = Texture::FromPixels("Opaque", 16, 16, std::move(opaque));
    sprite->rect = {0, 0, 16, 16};
    Box("UnderPicture", nullptr, {600, 100, 100, 100}, {1, 0, 0, 1});
    Box("Picture", nullptr, {500, 50, 300, 300}, {0.5f, 0.5f, 0.5f, 1}, sprite);
    Box("UnderBubble", nullptr, {600, 600, 100, 100}, {1, 0, 0, 1});
    Box("Bubble", nullptr, {500, 550, 300, 300}, Color::White(), Sprite("bubble"));  // transparent corners

    const PixelImage image = Shot();
    const FrameStats& stats = renderer->lastFrame();
    EXPECT_EQ(stats.quads, 10u);
    EXPECT_EQ(stats.culled, 3u) << "the background, the box under the panel and the one under the picture";
    // The box under the bubble is among the seven drawn: it lies wholly within the bubble's rect,
    // but a sprite with transparent corners must not count as hiding anything.
    EXPECT_EQ(stats.drawn, 7u);
    EXPECT_TRUE(IsColor(PixelAt(image, {200, 200}), 0, 255, 0));
    // Half white over blue: red and green rise from 0 to 128 while blue stays at 255. Had the veil
    // been treated as opaque, the blue box would be missing.
    EXPECT_TRUE(IsColor(PixelAt(image, {200, 1600}), 128, 128, 255)) << "blue under the veil";
    EXPECT_TRUE(IsColor(PixelAt(image, {650, 150}), 128, 128, 128));
    EXPECT_TRUE(IsColor(PixelAt(image, {650, 650}), 255, 255, 255));
    EXPECT_TRUE(IsColor(PixelAt(image, {505, 555}), 0, 255, 0)) << "the bubble's transparent corner";
}

TEST_F(RenderTest, TexturesAreUploadedOnceAndAgainOnlyWhenTheirPixelsChange) {
    Background(Color::White());
    // A second page with the same name, size and pixels as the fixture's atlas, but a separate
    // texture object. The two uploads expected below show that textures are told apart by more
    // than their name or contents.
    std::shared_ptr<Texture> page = MakeAtlasPage();
    auto sprite = std::make_shared<orin::Sprite>();
    sprite->texture = page;
    sprite->rect = {64, 32, 16, 16};  // the white dot
    Box("A", nullptr, {0, 0, 300, 300}, Color::White(), sprite);
    Box("B", nullptr, {400, 0, 300, 300}, Color::White(), sprite);
    Box("C", nullptr, {0, 400, 300, 300}, Color::White(), Sprite("bubble"));
    Shot();
    const std::uint64_t first = renderer->textures().uploads();
    // Boxes A and B share one page and C uses the fixture's atlas. The background has no sprite
    // and needs no upload.
    EXPECT_EQ(first, 2u) << "two textures, each uploaded once";
    for (int i = 0; i < 5; ++i) Shot();
    EXPECT_EQ(renderer->textures().uploads(), first);

    // New pixels: the dot turns black.
    std::vector<std::uint8_t> pixels(page->Pixels().begin(), page->Pixels().end());
    for (int y = 32; y < 48; ++y) {
        for (int x = 64; x < 80; ++x) {
            // The page is 128 pixels wide with four bytes per pixel, so this addresses the dot's
            // 16 x 16 square. Alpha is left alone: the dot turns black, not transparent.
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * 128 + x) * 4)];
            p[0] = p[1] = p[2] = 0;
        }
    }
    page->SetPixels(std::move(pixels));
    // The sprites and boxes were not touched: the renderer has to notice the change on the texture
    // itself. One upload serves both boxes that share the page.
    const PixelImage image = Shot();
    EXPECT_EQ(renderer->textures().uploads(), first + 1);
    EXPECT_TRUE(IsColor(PixelAt(image, {150, 150}), 0, 0, 0));
    EXPECT_TRUE(IsColor(PixelAt(image, {550, 150}), 0, 0, 0));
}

// A picture read from a file keeps no decoded copy once the renderer has
// its own: the file is decoded again if the renderer lets its copy go. Made
// pixels (glyph pages, generated pictures) stay with their texture.
TEST_F(RenderTest, AFilePictureIsHeldOnlyByTheRendererAndDecodedAgainWhenItComesBack) {
    Background(Color::White());
    PixelImage halves(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = halves.At(x, y);
            p[0] = x < 8 ? 255 : 0;   // red on the left, blue on the right
            p[2] = x < 8 ? 0 : 255;
            p[3] = 255;
        }
    }
    const std::filesystem::path dir = std::filesystem::path(VELA_TEST_BINARY_DIR) / "file-texture";
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(WritePngWithAlpha(dir / "halves.png", halves, error)) << error;
    std::shared_ptr<Texture> file = Texture::OpenPng(dir / "halves.png", error);
    ASSERT_TRUE(file) << error;
    auto sprite = std::make_shared<orin::Sprite>();
    sprite->texture = file;
    sprite->rect = {0, 0, 16, 16};
    Box("File", nullptr, {0, 0, 320, 320}, Color::White(), sprite);
    Box("Made", nullptr, {400, 0, 300, 300}, Color::White(), Sprite("bubble"));

    // The first round uploads from freshly opened textures. The second begins after the renderer's
    // copies were cleared, so the file's picture, whose decoded pixels are gone by then, has to be
    // read once more to give the same colours.
    for (int round = 0; round < 2; ++round) {
        const std::uint64_t before = renderer->textures().uploads();
        const PixelImage image = Shot();
        // Two uploads per round: the file's picture and the atlas page behind the bubble.
        EXPECT_EQ(renderer->textures().uploads(), before + 2) << round;
        // The 320 unit box shows 16 texels, so red and blue meet at x 160 and the samples lie in
        // the middle of each half.
        EXPECT_TRUE(IsColor(PixelAt(image, {80, 160}), 255, 0, 0)) << round;
        EXPECT_TRUE(IsColor(PixelAt(image, {240, 160}), 0, 0, 255)) << round;
        EXPECT_FALSE(file->PixelsLoaded()) << "the decoded copy was let go after the upload";
        EXPECT_TRUE(file->CanDecodeAgain());
        EXPECT_TRUE(Sprite("bubble")->texture->PixelsLoaded()) << "made pixels cannot be decoded again";
        renderer->textures().Clear();   // as when neither was drawn for a while
    }
}

TEST_F(RenderTest, ATextureMadeAfterAnotherWasFreedShowsItsOwnPixels) {
    // Same name, size and revision as the freed one, and in a plain build
    // the same address (the sanitizer build holds freed memory back): only
    // its pixels differ, and they are what must show.
    Background(Color::White());
    // The test keeps no reference to the sprite or its texture, so the box alone decides how long
    // they live.
    auto Tile = [](std::uint8_t grey) {
        auto sprite = std::make_shared<orin::Sprite>();
        std::vector<std::uint8_t> rgba(16 * 16 * 4, 255);
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = grey;
        sprite->texture = Texture::FromPixels("tile", 16, 16, std::move(rgba));
        sprite->rect = {0, 0, 16, 16};
        return sprite;
    };
    ui::Image* box = Box("Tile", nullptr, {0, 0, 300, 300}, Color::White(), Tile(255));
    EXPECT_TRUE(IsColor(PixelAt(Shot(), {150, 150}), 255, 255, 255));
    for (std::uint8_t grey : {std::uint8_t{0}, std::uint8_t{128}}) {
        // Clearing the sprite first matters. Tile() in one call with the replacement would
        // allocate the new texture while the old one is still alive, and the freed address could
        // not be used again.
        box->SetSprite(nullptr);  // the old texture is freed here
        box->SetSprite(Tile(grey));
        EXPECT_TRUE(IsColor(PixelAt(Shot(), {150, 150}), grey, grey, grey)) << int{grey};
    }
}

TEST_F(RenderTest, GlyphPagesAreCopiedAndUploadedWhenTheyGainGlyphs) {
    Background(Color::White());
    // The first shot fills a glyph page and uploads it. The counts taken after it are the baseline
    // that the later text changes are measured against.
    ui::Text* label = Label("Label", nullptr, {100, 1500, 880, 200}, "Hello", 60, Color::Black());
    Shot();
    const std::uint64_t pageCopies = renderer->builder().glyphPageUpdates();
    const std::uint64_t uploads = renderer->textures().uploads();
    EXPECT_GE(pageCopies, 1u);
    EXPECT_EQ(renderer->builder().glyphPageCount(), 1u);

    // The same glyphs: nothing copied, nothing uploaded.
    label->SetText("Hello Hello");
    Shot();
    Shot();
    EXPECT_EQ(renderer->builder().glyphPageUpdates(), pageCopies);
    EXPECT_EQ(renderer->textures().uploads(), uploads);

    // New glyphs: the page is copied and uploaded once more, in the frame that
    // needs them.
    label->SetText("안녕 World");
    const PixelImage image = Shot();
    EXPECT_EQ(renderer->builder().glyphPageUpdates(), pageCopies + 1);
    EXPECT_EQ(renderer->textures().uploads(), uploads + 1);
    int ink = 0;
    // The label's rect, x 100 to 980 and y 1500 to 1700, maps to columns 50 to 489 and rows 110 to
    // 209. Dark pixels there are counted as ink on the white background.
    for (int y = 110; y < 210; ++y) {
        for (int x = 50; x < 490; ++x) ink += image.At(x, y)[0] < 100 ? 1 : 0;
    }
    EXPECT_GT(ink, 200) << "the new text shows";
}

TEST_F(RenderTest, QuadsOutsideTheirClipAreNotHandedToTheTarget) {
    Background(Color::White());
    ui::Image* viewport = Box("Viewport", nullptr, {0, 0, 1080, 400}, Color::White());
    viewport->gameObject()->AddComponent<ui::Mask>();
    for (int i = 0; i < 100; ++i) {
        // Rows start every 100 units and are 90 high, so the viewport's 400 units show rows 0 to
        // 3. Row 4 begins at exactly 400 and only touches the clip edge, which must count as
        // outside. The 10 unit gaps keep the viewport's own quad partly visible, so it is not
        // culled as hidden.
        Box("Row", viewport->gameObject(), {0, 100.0f * static_cast<float>(i), 1080, 90}, {0, 0, 1, 1});
    }
    Shot();
    const FrameStats& stats = renderer->lastFrame();
    EXPECT_EQ(stats.quads, 102u);
    EXPECT_EQ(stats.drawn, 2u + 4u) << "the background, the viewport and the four rows it shows";
    // The 100 rows less the four visible ones.
    EXPECT_EQ(stats.culled, 96u);
}

TEST_F(RenderTest, AWorldThatIsNotCurrentIsDrawnWithItsOwnTextAndStaysNotCurrent) {
    Background(Color::White());
    Label("Label", nullptr, {100, 1500, 880, 200}, "Vela", 80, Color::Black());
    // Creating a world makes it the current one, so the fixture's world has to be drawn while
    // another is current. The renderer may switch for the frame but has to leave the current world
    // as it found it.
    World other;  // now the current world
    ASSERT_EQ(World::Current(), &other);
    const PixelImage image = Shot();
    EXPECT_EQ(World::Current(), &other);
    // The background accounts for one quad, so more than one means that text was drawn too.
    EXPECT_GT(renderer->lastFrame().drawn, 1u) << "the label's glyphs";
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(reports.empty()) << reports.front();
    (void)image;
}

TEST_F(RenderTest, ScreenshotsAreWrittenAsPngAndAFailedWriteSaysWhy) {
    Background({0.2f, 0.4f, 0.6f, 1.0f});
    // A translucent box over the lower half puts blended colours into the picture, in addition to
    // the flat background.
    Box("Half", nullptr, {0, 0, 1080, 960}, {1, 1, 0, 0.5f});
    const std::filesystem::path dir = std::filesystem::path(VELA_TEST_BINARY_DIR) / "shots";
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(renderer->SaveScreenshot(world, dir / "shot.png", error)) << error;
    PixelImage expected;
    // Nothing is drawn between the screenshot and this read, so the file has to match the target
    // byte for byte.
    ASSERT_TRUE(renderer->ReadPixels(expected, error));
    PixelImage written;
    ASSERT_TRUE(ReadPng(dir / "shot.png", written, error)) << error;
    EXPECT_EQ(written.width, 540);
    EXPECT_EQ(written.height, 960);
    EXPECT_EQ(written.rgba, expected.rgba);
    // No temporary file may remain beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png.tmp"));

    error.clear();
    // The folder does not exist and the save must not create it. The error was cleared first, so
    // the path found in it comes from this call.
    EXPECT_FALSE(renderer->SaveScreenshot(dir / "missing" / "shot.png", error));
    EXPECT_NE(error.find("missing/shot.png"), std::string::npos) << error;
    PixelImage none;
    EXPECT_FALSE(ReadPng(dir / "missing" / "shot.png", none, error));
    // This file exists but is not a PNG, which is a different failure from a missing file. In both
    // cases the image passed in must stay empty.
    EXPECT_FALSE(ReadPng(std::filesystem::path(VELA_SOURCE_DIR) / "CMakeLists.txt", none, error));
    EXPECT_TRUE(none.empty());
}

TEST_F(RenderTest, TappingThroughTheLetterboxHitsWhatIsDrawnThere) {
    std::string error;
    renderer = SdlRenderer::CreateOffscreen({1000, 960}, error);  // scale 0.5, bars left and right
    ASSERT_TRUE(renderer) << error;
    const CanvasViewport view = renderer->viewport();
    ASSERT_EQ(view.area(), (PixelRect{230, 0, 540, 960}));
    Background(Color::White());
    ui::Image* target = Box("Button", nullptr, {100, 100, 200, 200}, {1, 0, 0, 1});
    auto* button = target->gameObject()->AddComponent<ui::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    // The button's centre as drawn, found in the picture itself.
    const PixelImage image = Shot();
    const int px = 230 + 100;   // (100 + 100) * 0.5 from the area's left
    const int py = 960 - 100;   // the area's bottom, 200 canvas units up
    ASSERT_TRUE(IsColor(Px(image, px, py), 255, 0, 0));

    // From pixel to canvas: (330 - 230) * 2 = 200 across and (960 - 860) * 2 = 200 up, the
    // button's centre.
    const Vec2 where = renderer->WindowToCanvas({static_cast<float>(px), static_cast<float>(py)});
    world.input().PushPointerDown(where);
    world.input().PushPointerUp(where);
    // Pushed input takes effect when the world steps. A press and release within the same frame
    // must still count as one click.
    Step();
    EXPECT_EQ(clicks, 1);
    // The same pixel read as if the canvas filled the target, bars and all,
    // lands at (356, 200): right of the button.
    const Vec2 naive{static_cast<float>(px) * 1080.0f / 1000.0f, 1920.0f - static_cast<float>(py) * 1920.0f / 960.0f};
    world.input().PushPointerDown(naive);
    world.input().PushPointerUp(naive);
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(RenderTest, AWindowFallsBackToSoftwareAndRendersInEachFrameOnceAttached) {
    std::string error;
    WindowOptions options;
    options.hidden = true;
    std::unique_ptr<SdlRenderer> window = SdlRenderer::OpenWindow(options, error);
    ASSERT_TRUE(window) << error;
    EXPECT_TRUE(window->isWindow());
    EXPECT_NE(window->windowId(), 0u);
    // The test machine has no GPU driver under the dummy video driver.
    EXPECT_TRUE(window->isSoftware()) << window->driverName();
    EXPECT_EQ(window->outputSize(), (PixelSize{540, 960}));
    // The window's top-left corner is the canvas's upper-left corner, so y comes out as the full
    // canvas height of 1920.
    const Vec2 corner = window->WindowToCanvas({0, 0});
    EXPECT_NEAR(corner.x, 0.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 1920.0f, 1e-3f);

    Background({0, 0, 1, 1});
    // From here on nobody calls RenderWorld: an attached renderer draws as part of each world
    // step.
    window->Attach(world);
    Step();
    EXPECT_EQ(window->lastFrame().quads, 1u);
    PixelImage image;
    ASSERT_TRUE(window->ReadPixels(image, error)) << error;
    EXPECT_EQ(image.width, 540);
    // Added just before detaching, so the world now holds two quads while the last frame drawn had
    // one. That difference tells whether a later step drew.
    Box("More", nullptr, {0, 0, 10, 10}, Color::White());
    window->Detach();
    Step();
    EXPECT_EQ(window->lastFrame().quads, 1u) << "detached: not drawn again";
    window->Attach(world);
    Step();
    EXPECT_EQ(window->lastFrame().quads, 2u);
}

TEST_F(RenderTest, AResizedWindowRasterisesItsGlyphsAfreshAtTheNewSize) {
    std::string error;
    WindowOptions options;
    options.hidden = true;
    std::unique_ptr<SdlRenderer> window = SdlRenderer::OpenWindow(options, error);
    ASSERT_TRUE(window) << error;
    Background(Color::White());
    Label("Label", nullptr, {100, 1500, 880, 200}, "Vela", 80, Color::Black());
    // The glyph atlas belongs to the text engine, not to the window. Its generation and glyph
    // count show from outside whether glyphs were kept or made again.
    text::GlyphAtlas& glyphAtlas = text::TextEngine::Current().atlas();
    window->RenderWorld(world);
    const std::uint32_t generation = glyphAtlas.generation();
    const std::size_t glyphs = glyphAtlas.glyphCount();
    EXPECT_GT(glyphs, 0u);
    window->RenderWorld(world);
    EXPECT_EQ(glyphAtlas.generation(), generation) << "the same size keeps its glyphs";

    SDL_SetWindowSize(window->window(), 1080, 1920);
    // Lets SDL work through the pending window events, so that the new size is in force before it
    // is checked and drawn.
    SDL_PumpEvents();
    ASSERT_EQ(window->outputSize(), (PixelSize{1080, 1920}));
    window->RenderWorld(world);
    // The scale goes from 0.5 to 1, and glyphs made for the smaller size would be blurred. One new
    // generation with the same number of glyphs means that the same text was rasterised again and
    // nothing old was kept.
    EXPECT_EQ(glyphAtlas.generation(), generation + 1) << "the old size's glyphs are dropped";
    EXPECT_EQ(glyphAtlas.glyphCount(), glyphs);
    PixelImage image;
    ASSERT_TRUE(window->ReadPixels(image, error)) << error;
    int ink = 0;
    // At scale 1 canvas units equal pixels, so the label covers columns 100 to 979 and rows 1920 -
    // 1700 = 220 to 419.
    for (int y = 220; y < 420; ++y) {
        for (int x = 100; x < 980; ++x) ink += image.At(x, y)[0] < 100 ? 1 : 0;
    }
    EXPECT_GT(ink, 2000) << "the label at the new size";
}

TEST_F(RenderTest, AnAttachedRendererAndItsWorldMayEndInEitherOrder) {
    // Makes a failed engine assertion throw, so that the refused second attach below can be caught
    // and tested.
    ScopedThrowingAsserts asserts;
    {
        auto other = std::make_unique<World>();
        renderer->Attach(*other);
        EXPECT_EQ(renderer->attachedWorld(), other.get());
        std::string error;
        auto second = SdlRenderer::CreateOffscreen({54, 96}, error);
        ASSERT_TRUE(second) << error;
        // A world takes one attached renderer at a time, so a second one is refused while the
        // first is still in place.
        EXPECT_THROW(second->Attach(*other), AssertionError);
        // The renderer must forget a world that ends before it, or it would keep a pointer to a
        // destroyed object.
        other.reset();  // the world first
        EXPECT_EQ(renderer->attachedWorld(), nullptr);
    }
    // The other world had become current when it was made, so the fixture's world is made current
    // again before objects are added to it.
    world.MakeCurrent();
    Background(Color::White());
    {
        std::string error;
        auto shortLived = SdlRenderer::CreateOffscreen({54, 96}, error);
        ASSERT_TRUE(shortLived) << error;
        shortLived->Attach(world);
    }  // the renderer first: the world goes on without it
    // A world that still called its destroyed renderer would fail in this step. The attach after
    // it also shows that the place was given up.
    Step();
    renderer->Attach(world);
    Step();
    EXPECT_EQ(renderer->lastFrame().quads, 1u);
}

// The program names the off-screen driver in a record before it makes the
// target (a script that takes no screenshot never makes one).
TEST(RendererCreationTest, AnOffscreenTargetDrawsWithTheDriverItIsNamedFor) {
    std::string error;
    auto target = SdlRenderer::CreateOffscreen({54, 96}, error);
    ASSERT_TRUE(target) << error;
    // Ties the constant, which can be read without a renderer, to the name that a real target
    // reports.
    EXPECT_EQ(target->driverName(), SdlRenderer::kOffscreenDriver);
    EXPECT_TRUE(target->isSoftware());
    EXPECT_FALSE(target->isWindow());
}

TEST(RendererCreationTest, AnOffscreenTargetOutsideTheSizeLimitsIsRefused) {
    // A zero width, a negative height and a width one above the largest texture side: each breaks
    // a single limit while the other side is valid. Creation must return null and explain itself
    // in the error.
    for (const PixelSize size : {PixelSize{0, 10}, PixelSize{10, -1}, PixelSize{Texture::kMaxSide + 1, 10}}) {
        std::string error;
        EXPECT_EQ(SdlRenderer::CreateOffscreen(size, error), nullptr);
        EXPECT_NE(error.find("off-screen"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace orin::render::testing
