#pragma once
// A world with the design canvas and helpers that act like a player's finger:
// every gesture is queued input followed by fixed-length frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/resources/component_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"

namespace orin::ui::testing {

constexpr double kFrame = 1.0 / 60.0;

class UIFixture : public ::testing::Test {
protected:
    UIFixture() {
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        RegisterComponents(ComponentRegistry::Of(world));
        canvasObject = world.CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvas = canvasObject->AddComponent<Canvas>();
    }

    // A UI object with a rect from its parent's bottom-left corner (canvas
    // units) and, when `hit`, a raycast-target image.
    RectTransform* Panel(const std::string& name, GameObject* parent, Rect r, bool hit = true) {
        RectTransform* rt = RectTransform::Create(name, parent ? parent : canvasObject);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({r.x, r.y});
        rt->SetSizeDelta({r.width, r.height});
        if (hit) rt->gameObject()->AddComponent<Image>();
        return rt;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    }

    void Tap(Vec2 p) {
        world.input().PushPointerDown(p);
        world.input().PushPointerUp(p);
        Step();
    }

    // Down at `from`, one move per frame in `steps` equal parts, up at `to`.
    void Drag(Vec2 from, Vec2 to, int steps = 10, bool release = true) {
        world.input().PushPointerDown(from);
        Step();
        for (int i = 1; i <= steps; ++i) {
            world.input().PushPointerMove(Vec2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
            Step();
        }
        if (release) {
            world.input().PushPointerUp(to);
            Step();
        }
    }

    World world;
    std::vector<std::string> errors;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace orin::ui::testing
