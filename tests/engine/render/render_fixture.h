#pragma once
// A world with the design canvas, the game's fonts, a small sprite atlas made
// in memory and an off-screen target of the default window's size, plus the
// pieces the test scenes are built from. Pixels are read back as RGBA.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/sdl_renderer.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/text/text_engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "golden.h"

namespace orin::render::testing {

constexpr double kFrame = 1.0 / 60.0;

// The atlas page: a rounded bubble with a dark rim (sliced, 20 px borders),
// a 2:1 picture of four coloured quarters, and a white dot for line pieces.
inline std::shared_ptr<Texture> MakeAtlasPage() {
    constexpr int kW = 128;
    constexpr int kH = 64;
    std::vector<std::uint8_t> px(kW * kH * 4, 0);
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        std::uint8_t* p = &px[static_cast<std::size_t>((y * kW + x) * 4)];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    };
    // Bubble: 64 x 64 at (0, 0), corner radius 16, rim 4.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float cx = static_cast<float>(std::clamp(x, 16, 47)) + 0.5f;
            const float cy = static_cast<float>(std::clamp(y, 16, 47)) + 0.5f;
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 16.0f) continue;
            if (d > 12.0f || x < 4 || y < 4 || x >= 60 || y >= 60) {
                put(x, y, 64, 64, 64, 255);
            } else {
                put(x, y, 255, 255, 255, 255);
            }
        }
    }
    // Picture: 64 x 32 at (64, 0): red, green / blue, yellow.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool right = x >= 32;
            const bool bottom = y >= 16;
            if (!bottom) {
                right ? put(64 + x, y, 0, 200, 0, 255) : put(64 + x, y, 220, 0, 0, 255);
            } else {
                right ? put(64 + x, y, 240, 220, 0, 255) : put(64 + x, y, 0, 0, 220, 255);
            }
        }
    }
    // Dot: 16 x 16 at (64, 32).
    for (int y = 32; y < 48; ++y) {
        for (int x = 64; x < 80; ++x) put(x, y, 255, 255, 255, 255);
    }
    return Texture::FromPixels("TestAtlas", kW, kH, std::move(px));
}

inline constexpr const char* kAtlasJson = R"({
  "name": "TestAtlas", "texture": "TestAtlas.png",
  "sprites": [
    { "name": "bubble", "rect": [0, 0, 64, 64], "border": [20, 20, 20, 20] },
    { "name": "picture", "rect": [64, 0, 64, 32] },
    { "name": "dot", "rect": [64, 32, 16, 16] }
  ]
})";

class RenderTest : public ::testing::Test {
protected:
    static constexpr PixelSize kTarget{540, 960};

    RenderTest() {
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
        ui::RegisterComponents(ComponentRegistry::Of(world));
        text::TextEngine::Current().fonts().LoadManifest(VELA_SOURCE_DIR "/assets/resources/Fonts/fonts.json");
        canvasObject = world.CreateObject("Canvas");
        canvasObject->AddComponent<ui::RectTransform>();
        canvas = canvasObject->AddComponent<ui::Canvas>();
        std::string error;
        atlas = SpriteAtlas::Parse(kAtlasJson, "TestAtlas.json", "TestAtlas", MakeAtlasPage(), error);
        EXPECT_TRUE(atlas) << error;
        renderer = SdlRenderer::CreateOffscreen(kTarget, error);
        EXPECT_TRUE(renderer) << error;
    }

    SpriteRef Sprite(const char* name) const { return atlas->GetSprite(name); }

    // A UI object with a rect from its parent's lower-left corner, canvas units.
    ui::RectTransform* Node(const std::string& name, GameObject* parent, Rect r) {
        ui::RectTransform* rt = ui::RectTransform::Create(name, parent ? parent : canvasObject);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({r.x, r.y});
        rt->SetSizeDelta({r.width, r.height});
        return rt;
    }

    ui::Image* Box(const std::string& name, GameObject* parent, Rect r, Color color, SpriteRef sprite = nullptr) {
        ui::Image* image = Node(name, parent, r)->gameObject()->AddComponent<ui::Image>();
        image->SetColor(color);
        image->SetSprite(std::move(sprite));
        return image;
    }

    ui::Text* Label(const std::string& name, GameObject* parent, Rect r, const std::string& text, float size,
                    Color color, const char* font = "NotoSansKR-Medium") {
        ui::Text* label = Node(name, parent, r)->gameObject()->AddComponent<ui::Text>();
        label->SetFont(font);
        label->SetFontSize(size);
        label->SetColor(color);
        label->SetText(text);
        return label;
    }

    // The whole canvas in one colour, under everything else.
    ui::Image* Background(Color color) { return Box("Background", nullptr, {0, 0, 1080, 1920}, color); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    }

    PixelImage Shot() {
        renderer->RenderWorld(world);
        PixelImage image;
        std::string error;
        EXPECT_TRUE(renderer->ReadPixels(image, error)) << error;
        return image;
    }

    // The pixel of the target at (x, y), y down.
    static std::array<int, 4> Px(const PixelImage& image, int x, int y) {
        const std::uint8_t* px = image.At(x, y);
        return {px[0], px[1], px[2], px[3]};
    }
    // The pixel of the target at canvas point `p`.
    static std::array<int, 4> PixelAt(const PixelImage& image, const CanvasViewport& view, Vec2 p) {
        const Vec2 t = view.CanvasToTarget(p);
        const int x = std::clamp(static_cast<int>(t.x), 0, image.width - 1);
        const int y = std::clamp(static_cast<int>(t.y), 0, image.height - 1);
        const std::uint8_t* px = image.At(x, y);
        return {px[0], px[1], px[2], px[3]};
    }
    std::array<int, 4> PixelAt(const PixelImage& image, Vec2 p) const {
        return PixelAt(image, renderer->viewport(), p);
    }

    World world;
    std::vector<std::string> reports;
    GameObject* canvasObject = nullptr;
    ui::Canvas* canvas = nullptr;
    std::shared_ptr<SpriteAtlas> atlas;
    std::unique_ptr<SdlRenderer> renderer;
};

// Within `tolerance` of an RGB colour.
inline ::testing::AssertionResult IsColor(const std::array<int, 4>& px, int r, int g, int b, int tolerance = 3) {
    if (std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance && std::abs(px[2] - b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << px[0] << ", " << px[1] << ", " << px[2] << ") is not ("
                                         << r << ", " << g << ", " << b << ") within " << tolerance;
}

}  // namespace orin::render::testing
