#pragma once
// A world stepped by hand, a component to tween, and a log of callbacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace orin::tween::testing {

// Something with values to tween that can be destroyed.
class Box : public Component {
public:
    float value = 0.0f;
    Vec2 position;
    Color color = Color::White();
    int writes = 0;

    void SetValue(float v) {
        value = v;
        ++writes;
    }
};

struct TweenFixture : ::testing::Test {
    std::vector<std::string> errors;
    std::vector<std::string> log;
    World world;

    TweenFixture() { world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); }); }

    void Frames(int n, double dt) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }

    Box* MakeBox(const char* name = "box") { return world.CreateObject(name)->AddComponent<Box>(); }

    // A linear tween of `*value` without a target.
    Tween Linear(float* value, float to, float duration) {
        return To([value] { return *value; }, [value](float v) { *value = v; }, to, duration)->SetEase(Ease::Linear);
    }

    // A linear tween of a box's value, with the box as its target.
    Tween Linear(Box* box, float to, float duration) {
        Ref<Box> ref(box);
        return To([ref] { return ref->value; }, [ref](float v) { ref->SetValue(v); }, to, duration, ref)
            ->SetEase(Ease::Linear);
    }

    std::function<void()> Note(std::string what) {
        return [this, what = std::move(what)] { log.push_back(what + "@" + std::to_string(world.time().frameCount)); };
    }

    TweenManager& manager() { return TweenManager::Get(); }
};

}  // namespace orin::tween::testing
