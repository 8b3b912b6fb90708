// A chat-like screen on the software renderer at 540 x 960: a masked log of
// about 30 visible rows (sliced bubbles with a line of text, every third row
// with a face and a name) under a header. Each iteration is one frame:
// update + layout (World::Step) + render (RenderWorld) + present.
//   Static    nothing moves: the floor of a frame.
//   Scrolling the log moves 3 canvas units a frame (every quad moves; layouts
//             and glyphs are reused).
//   Fading    Static under a half-done dissolve cover, hard-edged and soft
//             (and under a three-layer cover: squares, dissolve and stripes).
// The goal for the fading frames: at most 1.5 times a static one.
// Counters: quads in the draw list and handed to the target.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/transition_cover.h"
#include "engine/text/text_engine.h"
#include "engine/transition/transition_kit.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

using namespace orin;

std::shared_ptr<Texture> BubblePage() {
    constexpr int kSide = 64;
    std::vector<std::uint8_t> px(kSide * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float cx = static_cast<float>(std::clamp(x, 16, 47)) + 0.5f;
            const float cy = static_cast<float>(std::clamp(y, 16, 47)) + 0.5f;
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            if (d > 16.0f) continue;
            std::uint8_t* p = &px[static_cast<std::size_t>((y * kSide + x) * 4)];
            const std::uint8_t v = d > 13.0f ? 90 : 255;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
    return Texture::FromPixels("BenchBubble", kSide, kSide, std::move(px));
}

const char* const kLines[] = {
    "오늘 날씨 정말 좋다, 그렇지?",
    "See you at the station at <color=#d03030>seven</color>.",
    "วันนี้อากาศดีมาก",
    "어제 그 이야기 <b>정말</b> 놀라웠어!",
    "I left the keys on the table.",
    "내일 아침에 다시 연락할게.",
};

struct ChatScene {
    World world;
    std::unique_ptr<render::SdlRenderer> renderer;
    ui::RectTransform* content = nullptr;
    float scroll = 0.0f;

    ChatScene() {
        text::TextEngine::Current().fonts().LoadManifest(VELA_SOURCE_DIR "/assets/resources/Fonts/fonts.json");
        std::string error;
        renderer = render::SdlRenderer::CreateOffscreen({540, 960}, error);
        if (!renderer) throw std::runtime_error(error);

        GameObject* canvasObject = world.CreateObject("Canvas");
        canvasObject->AddComponent<ui::RectTransform>();
        canvasObject->AddComponent<ui::Canvas>();
        auto bubble = std::make_shared<Sprite>();
        bubble->texture = BubblePage();
        bubble->rect = {0, 0, 64, 64};
        bubble->border = {20, 20, 20, 20};

        auto node = [&](const char* name, GameObject* parent, Rect r) {
            ui::RectTransform* rt = ui::RectTransform::Create(name, parent);
            rt->SetAnchors({0, 0}, {0, 0});
            rt->SetPivot({0, 0});
            rt->SetAnchoredPosition({r.x, r.y});
            rt->SetSizeDelta({r.width, r.height});
            return rt;
        };
        auto image = [&](const char* name, GameObject* parent, Rect r, Color c, SpriteRef s = nullptr) {
            auto* img = node(name, parent, r)->gameObject()->AddComponent<ui::Image>();
            img->SetColor(c);
            img->SetSprite(std::move(s));
            if (img->sprite()) img->SetType(ui::Image::Type::Sliced);
            return img;
        };
        auto label = [&](GameObject* parent, Rect r, const std::string& s, float size) {
            auto* t = node("Text", parent, r)->gameObject()->AddComponent<ui::Text>();
            t->SetFontSize(size);
            t->SetColor({0.1f, 0.1f, 0.1f, 1});
            t->SetText(s);
            return t;
        };

        image("Background", canvasObject, {0, 0, 1080, 1920}, {0.93f, 0.93f, 0.95f, 1});
        image("Header", canvasObject, {0, 1780, 1080, 140}, {0.2f, 0.3f, 0.5f, 1});
        label(canvasObject, {40, 1800, 1000, 100}, "Chapter 1 · The Letter", 48)->SetColor(Color::White());
        ui::Image* view = image("Log", canvasObject, {0, 0, 1080, 1780}, {0.98f, 0.98f, 0.98f, 1});
        view->gameObject()->AddComponent<ui::Mask>();
        content = node("Content", view->gameObject(), {0, 0, 1080, 1780});
        // 40 rows of 60 units: about 30 in view, the rest clipped.
        for (int i = 0; i < 40; ++i) {
            const float y = 1780.0f - 60.0f * static_cast<float>(i + 1);
            ui::RectTransform* row = node("Row", content->gameObject(), {0, y, 1080, 60});
            const bool mine = i % 4 == 3;
            const float x = mine ? 540.0f : 120.0f;
            if (i % 3 == 0 && !mine) {
                image("Face", row->gameObject(), {30, 6, 48, 48}, {0.8f, 0.5f, 0.4f, 1}, bubble);
                label(row->gameObject(), {90, 36, 300, 24}, "Mina", 20);
            }
            ui::Image* b = image("Bubble", row->gameObject(), {x, 4, 420, 52},
                                 mine ? Color{0.85f, 0.93f, 1.0f, 1} : Color::White(), bubble);
            label(b->gameObject(), {16, 6, 388, 40}, kLines[i % 6], 24);
        }
        world.Step(1.0 / 60);
        renderer->RenderWorld(world);
    }

    void Frame(bool scrolling) {
        if (scrolling) {
            scroll = std::fmod(scroll + 3.0f, 600.0f);
            content->SetAnchoredPosition({0, scroll});
        }
        world.Step(1.0 / 60);
        renderer->RenderWorld(world);
        renderer->Present();
    }
};

void Report(benchmark::State& state, const ChatScene& scene) {
    state.counters["quads"] = static_cast<double>(scene.renderer->lastFrame().quads);
    state.counters["drawn"] = static_cast<double>(scene.renderer->lastFrame().drawn);
}

void BM_ChatFrame_Static(benchmark::State& state) {
    ChatScene scene;
    for (auto _ : state) scene.Frame(false);
    Report(state, scene);
}
BENCHMARK(BM_ChatFrame_Static)->Unit(benchmark::kMillisecond);

void BM_ChatFrame_Scrolling(benchmark::State& state) {
    ChatScene scene;
    for (auto _ : state) scene.Frame(true);
    Report(state, scene);
}
BENCHMARK(BM_ChatFrame_Scrolling)->Unit(benchmark::kMillisecond);

void RunFading(benchmark::State& state, std::initializer_list<const char*> layers, float spread = 0.0f) {
    ChatScene scene;
    transition::TransitionKit& kit = transition::TransitionKit::Of(scene.world);
    int index = 0;
    for (const char* shader : layers) {
        kit.SetLayerShader(index, shader);
        kit.LayerParameters(index).gridSize = 32;
        kit.LayerParameters(index).squares = 12;
        kit.LayerParameters(index).numberOfStripes = 9;
        kit.LayerParameters(index).spread = spread;
        ++index;
    }
    kit.SetDuration(1.0f);
    kit.FadeOut({});
    for (int i = 0; i < 30; ++i) scene.world.Step(1.0 / 60);
    // From half covered on, so slowly that it stays about there for the whole
    // run; every frame still moves it on, so the cover is worked out again.
    kit.SetDuration(1000.0f);
    kit.FadeOut({});
    for (auto _ : state) scene.Frame(false);
    Report(state, scene);
}

void BM_ChatFrame_Fading(benchmark::State& state) { RunFading(state, {"Dissolve"}); }
// The sample game's dissolve: soft-edged cells, each blended over the picture.
void BM_ChatFrame_FadingSoftDissolve(benchmark::State& state) { RunFading(state, {"Dissolve"}, 0.2f); }
void BM_ChatFrame_FadingThreeLayers(benchmark::State& state) { RunFading(state, {"Squares", "Dissolve", "Stripes"}); }
BENCHMARK(BM_ChatFrame_FadingThreeLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatFrame_Fading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatFrame_FadingSoftDissolve)->Unit(benchmark::kMillisecond);

// The cover alone: a half-done dissolve worked out into parts of whole pixels
// for a 540 x 960 target (every frame moves the fade on, so nothing is kept).
void BM_CoverBuild_Dissolve(benchmark::State& state) {
    World world;
    transition::TransitionKit& kit = transition::TransitionKit::Of(world);
    kit.SetLayerShader(0, "Dissolve");
    kit.LayerParameters(0).gridSize = 32;
    kit.SetDuration(1.0f);
    kit.FadeOut({});
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60);
    render::TransitionCover cover;
    for (auto _ : state) {
        kit.Advance(1e-6f);
        cover.Build(&kit, {0, 0, 540, 960});
        benchmark::DoNotOptimize(cover.runs().data());
    }
    state.counters["runs"] = static_cast<double>(cover.runs().size());
}
BENCHMARK(BM_CoverBuild_Dissolve)->Unit(benchmark::kMillisecond);

}  // namespace
