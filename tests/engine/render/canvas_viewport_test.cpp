// Fitting the design canvas into targets of every shape, and pointer
// positions mapped back through the bars and high-density windows.

#include <gtest/gtest.h>

#include "engine/render/canvas_viewport.h"

namespace orin::render {
namespace {

constexpr Vec2 kCanvas{1080.0f, 1920.0f};

TEST(CanvasViewportTest, TheCanvasFitsWholeAndCentredWithBarsOnTheOtherSides) {
    struct Row {
        PixelSize target;
        float scale;
        PixelRect area;
    };
    const Row rows[] = {
        {{540, 960}, 0.5f, {0, 0, 540, 960}},       // the default window: no bars
        {{1080, 1920}, 1.0f, {0, 0, 1080, 1920}},
        {{1000, 960}, 0.5f, {230, 0, 540, 960}},    // wide: bars left and right
        {{540, 1200}, 0.5f, {0, 120, 540, 960}},    // tall: bars above and below
        {{1920, 1080}, 0.5625f, {656, 0, 608, 1080}},  // a landscape monitor
        {{541, 961}, 961.0f / 1920.0f, {0, 0, 541, 961}},
    };
    for (const Row& row : rows) {
        const CanvasViewport view(kCanvas, row.target);
        SCOPED_TRACE(std::to_string(row.target.width) + " x " + std::to_string(row.target.height));
        EXPECT_FLOAT_EQ(view.scale(), row.scale);
        EXPECT_EQ(view.area(), row.area);
        // Canvas corners land on the area's corners (y flips: the canvas runs up).
        const Vec2 lowerLeft = view.CanvasToTarget({0, 0});
        const Vec2 upperRight = view.CanvasToTarget(kCanvas);
        EXPECT_NEAR(lowerLeft.x, static_cast<float>(row.area.x), 0.5f);
        EXPECT_NEAR(lowerLeft.y, static_cast<float>(row.area.bottom()), 0.5f);
        EXPECT_NEAR(upperRight.x, static_cast<float>(row.area.right()), 0.5f);
        EXPECT_NEAR(upperRight.y, static_cast<float>(row.area.y), 0.5f);
    }
}

TEST(CanvasViewportTest, PointerPositionsMapBackThroughTheBars) {
    const CanvasViewport wide(kCanvas, {1000, 960});  // 230-pixel bars left and right
    const CanvasViewport tall(kCanvas, {540, 1200});  // 120-pixel bars above and below
    struct Row {
        const CanvasViewport& view;
        Vec2 target;
        Vec2 canvas;
        bool inside;
    };
    const Row rows[] = {
        {wide, {230, 960}, {0, 0}, true},
        {wide, {770, 0}, {1080, 1920}, true},
        {wide, {500, 480}, {540, 960}, true},
        {wide, {100, 480}, {-260, 960}, false},  // in the left bar: left of the canvas
        {wide, {900, 480}, {1340, 960}, false},
        {tall, {270, 120}, {540, 1920}, true},
        {tall, {270, 1080}, {540, 0}, true},
        {tall, {270, 60}, {540, 2040}, false},   // in the top bar: above the canvas
        {tall, {270, 1150}, {540, -140}, false},
    };
    for (const Row& row : rows) {
        const Vec2 c = row.view.TargetToCanvas(row.target);
        SCOPED_TRACE(std::to_string(row.target.x) + ", " + std::to_string(row.target.y));
        EXPECT_NEAR(c.x, row.canvas.x, 1e-3f);
        EXPECT_NEAR(c.y, row.canvas.y, 1e-3f);
        EXPECT_EQ(row.view.ContainsCanvasPoint(c), row.inside);
        const Vec2 back = row.view.CanvasToTarget(c);
        EXPECT_NEAR(back.x, row.target.x, 1e-3f);
        EXPECT_NEAR(back.y, row.target.y, 1e-3f);
    }
}

TEST(CanvasViewportTest, WindowCoordinatesOfAHighDensityDisplayAreScaledToPixels) {
    // A 500 x 480 window drawn with 1000 x 960 pixels: pointer events come in
    // window units, half the pixels.
    const CanvasViewport view(kCanvas, {1000, 960});
    const Vec2 centre = view.WindowToCanvas({250, 240}, {500, 480});
    EXPECT_NEAR(centre.x, 540.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 960.0f, 1e-3f);
    const Vec2 leftEdge = view.WindowToCanvas({115, 0}, {500, 480});
    EXPECT_NEAR(leftEdge.x, 0.0f, 1e-3f);
    EXPECT_NEAR(leftEdge.y, 1920.0f, 1e-3f);
}

TEST(CanvasViewportTest, AnEmptyTargetDrawsNothingAndMapsEverythingToTheOrigin) {
    for (const PixelSize size : {PixelSize{0, 0}, PixelSize{0, 960}, PixelSize{540, -1}}) {
        const CanvasViewport view(kCanvas, size);
        EXPECT_TRUE(view.empty());
        EXPECT_TRUE(view.area().empty());
        EXPECT_EQ(view.TargetToCanvas({10, 10}), Vec2(0, 0));
    }
    // A one-pixel window still shows the canvas in its one pixel.
    const CanvasViewport tiny(kCanvas, {1, 1});
    EXPECT_FALSE(tiny.empty());
    EXPECT_EQ(tiny.area(), (PixelRect{0, 0, 1, 1}));
}

}  // namespace
}  // namespace orin::render
