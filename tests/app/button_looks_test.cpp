// The game's buttons keep the look they are drawn with: every button
// template that fades its colour rests at its graphic's own colour, and a
// see-through hit area stays see-through when pressed or disabled; on the
// game screen a pressed bar button and the selected tab blend into their bar.

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "engine/core/game_object.h"
#include "engine/render/pixel_image.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/button.h"

namespace vela::app::test {
namespace {

namespace fs = std::filesystem;

std::string Hex(orin::Color c) {
    char buf[16];
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

bool Same(orin::Color a, orin::Color b) { return Hex(a) == Hex(b); }

void CheckButtons(const orin::GameObject& object, const std::string& file, int& checked) {
    if (auto* button = object.GetComponent<UIExtension::Button>();
        button && button->HasTransition(UIExtension::ColorFade)) {
        // A button without a target graphic takes its own when it wakes.
        const orin::ui::Graphic* graphic = button->targetGraphic();
        if (!graphic) graphic = object.GetComponent<orin::ui::Graphic>();
        ASSERT_NE(graphic, nullptr) << file << ": " << object.GetPath() << " fades the colour of no graphic";
        const orin::Color drawn = graphic->color();
        EXPECT_TRUE(Same(button->colorOnNormal, drawn))
            << file << ": " << object.GetPath() << " is drawn " << Hex(drawn) << " but rests at "
            << Hex(button->colorOnNormal) << " after its first press";
        if (drawn.a < 0.5f) {
            EXPECT_LT(button->colorOnPressed.a, 0.5f)
                << file << ": " << object.GetPath() << " turns opaque when pressed: " << Hex(button->colorOnPressed);
            EXPECT_LT(button->colorOnDisabled.a, 0.5f)
                << file << ": " << object.GetPath() << " turns opaque when disabled: " << Hex(button->colorOnDisabled);
        }
        ++checked;
    }
    for (const auto& child : object.Children()) CheckButtons(*child, file, checked);
}

TEST_F(ScriptTest, EveryButtonTemplateRestsAtTheColourItIsDrawnWith) {
    orin::Resources& resources = orin::Resources::Of(session->world());
    const fs::path prefabs = fs::path(Resources()) / "Prefabs";
    int templates = 0;
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(prefabs)) {
        if (entry.path().extension() != ".json") continue;
        std::string path = fs::relative(entry.path(), Resources()).replace_extension().generic_string();
        std::string error;
        orin::TemplateRef tmpl = resources.LoadTemplate(path, error);
        ASSERT_TRUE(tmpl) << path << ": " << error;
        // Inactive: only the fields are set, nothing of the game wakes up.
        orin::GameObject* root = tmpl->Instantiate(nullptr, false);
        ASSERT_NE(root, nullptr) << path;
        CheckButtons(*root, path, checked);
        session->world().Destroy(root);
        ++templates;
    }
    session->Step();
    EXPECT_GT(templates, 30);
    // The bar buttons, choices, message boxes, panels' close buttons and the end list.
    EXPECT_GE(checked, 30);
}

// The colour drawn at a canvas point of the last frame.
orin::Color PixelAt(orin::render::Renderer& renderer, orin::Vec2 canvasPoint) {
    orin::render::PixelImage image;
    std::string error;
    EXPECT_TRUE(renderer.ReadPixels(image, error)) << error;
    const orin::Vec2 p = renderer.viewport().CanvasToTarget(canvasPoint);
    const int x = std::clamp(static_cast<int>(p.x), 0, image.width - 1);
    const int y = std::clamp(static_cast<int>(p.y), 0, image.height - 1);
    const std::uint8_t* px = image.At(x, y);
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1.0f};
}

float Distance(orin::Color a, orin::Color b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// A corner inside the object's rect, clear of its icon, and a point of the
// same bar just outside the rect (left or right of it).
struct Probe {
    orin::Vec2 inside;
    orin::Vec2 beside;
};
Probe ProbeOf(orin::GameObject& object, bool besideRight) {
    const auto corners = object.GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
    const float left = corners[0].x;
    const float bottom = corners[0].y;
    const float right = corners[2].x;
    return {{left + 8.0f, bottom + 8.0f}, {besideRight ? right + 8.0f : left - 8.0f, bottom + 8.0f}};
}

TEST_F(ScriptTest, PressedBarButtonsAndTheSelectedTabBlendIntoTheirBar) {
    ASSERT_EQ(Run("until-text \"Tap to continue\"\ntap-chat\nuntil-text \"The Last Ferry\" 20\n"
                  "tap GameUI/TitleBar/SettingButton\nwait 1\nkey back\nwait 1\n"
                  "tap GameUI/TabBar/AchievementButton\nwait 1\ntap GameUI/TabBar/ChatButton\nwait 1\n"),
              ScriptRunner::Result::Passed)
        << out.str();
    orin::World& world = session->world();
    renderer->RenderWorld(world);
    struct Case {
        const char* path;
        bool besideRight;
        const char* what;
    };
    const Case cases[] = {
        {"GameUI/TitleBar/SettingButton", true, "the settings button after a press"},
        {"GameUI/TabBar/AchievementButton", true, "a tab after it was selected and left"},
        {"GameUI/TabBar/ChatButton", false, "the selected tab"},
    };
    for (const Case& c : cases) {
        orin::GameObject* object = UiSnapshot::FindPath(world, c.path);
        ASSERT_NE(object, nullptr) << c.path;
        const Probe probe = ProbeOf(*object, c.besideRight);
        const orin::Color inside = PixelAt(*renderer, probe.inside);
        const orin::Color beside = PixelAt(*renderer, probe.beside);
        // A highlight may lighten the bar a little; a box of its own it is not.
        EXPECT_LT(Distance(inside, beside), 0.2f)
            << c.what << " (" << c.path << ") is drawn " << Hex(inside) << " on a bar of " << Hex(beside);
    }
}

}  // namespace
}  // namespace vela::app::test
