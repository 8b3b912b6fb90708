#pragma once
// The full-screen transition: a cover drawn above everything that fades out
// (covers the screen) or in (uncovers it) over a duration, in a colour,
// through up to three stacked shader layers, and calls its completion action
// once when a fade ends. One per world, in its services (Of); it advances in
// the world's update pass on unscaled time, so a fade keeps its length while
// the game is paused (time scale 0) or slowed.
//
// The kit keeps its colour, duration, fade type, layer shaders and their
// parameters between fades: a caller changes only what it sets. A fade runs
// from the cover's present progress to its end in exactly the duration, so a
// fade started during another never jumps; the new one replaces the old,
// whose completion action is dropped. A fade started during a frame's update
// counts from the next frame.

#include <array>
#include <cstdint>
#include <functional>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/transition/shader_parameters.h"
#include "engine/transition/transition_shader.h"

namespace orin::transition {

// How the renderer lays the cover over the picture.
enum class FadeType : int {
    Color = 0,  // the covered part shows the fade colour
    Tint = 1,   // the covered part is the picture multiplied by the fade colour
};

enum class TransitionState : int {
    Idle = 0,
    FadingOut = 1,  // covering
    FadingIn = 2,   // uncovering
};

class TransitionKit {
public:
    static constexpr int kLayers = 3;

    explicit TransitionKit(World& world);
    ~TransitionKit();
    TransitionKit(const TransitionKit&) = delete;
    TransitionKit& operator=(const TransitionKit&) = delete;

    // The world's kit, made on first use.
    static TransitionKit& Of(World& world);
    // The current world's kit; nullptr until one was made.
    static TransitionKit* Find();

    void SetFadeColor(Color color) { m_fadeColor = color; }
    Color fadeColor() const { return m_fadeColor; }
    // Seconds; 0 or less ends the next fade at once.
    void SetDuration(float seconds) { m_duration = seconds; }
    float duration() const { return m_duration; }
    void SetFadeType(FadeType type) { m_fadeType = type; }
    FadeType fadeType() const { return m_fadeType; }
    // Copies of a preset's layer switches, held for whoever reads the kit.
    void SetUseShader(const std::array<bool, 2>& useShader) { m_useShader = useShader; }
    const std::array<bool, 2>& useShader() const { return m_useShader; }
    void SetSelectedShaders(const std::array<int, 3>& selected) { m_selectedShaders = selected; }
    const std::array<int, 3>& selectedShaders() const { return m_selectedShaders; }
    // The screen the cover spans (design canvas units); keeps shader cells square.
    void SetScreenSize(Vec2 size) { m_screenSize = size; }
    Vec2 screenSize() const { return m_screenSize; }

    // Gives `layer` a new material of the shader named `shaderName`; false,
    // and the layer is left as it was, when the kit has no such shader. The
    // layer's parameters are not touched.
    bool SetLayerShader(int layer, std::string_view shaderName);
    // The layer draws nothing until it gets a shader again.
    void ClearLayer(int layer);
    // nullptr when the layer has no material.
    const TransitionShader* LayerShader(int layer) const;
    ShaderParameters& LayerParameters(int layer);
    const ShaderParameters& LayerParameters(int layer) const;
    // Copies from `from` the parameters the layer's shader uses; the others
    // keep their values. Nothing when the layer has no material.
    void CopyUsedParameters(int layer, const ShaderParameters& from);

    void FadeOut(std::function<void()> onComplete);
    void FadeIn(std::function<void()> onComplete);

    TransitionState state() const { return m_state; }
    bool IsRunning() const { return m_state != TransitionState::Idle; }
    // 0 = uncovered, 1 = covered.
    float progress() const { return m_progress; }
    // Whether there is anything to draw.
    bool IsVisible() const { return m_progress > 0.0f; }

    // How much of the point (u, v) is covered, 0..1 (v from the top): the
    // most any layer with a material covers it.
    float CoverageAt(float u, float v) const;
    // The cover's colour at a point: the fade colour, its alpha scaled by the
    // coverage there.
    Color SampleAt(float u, float v) const;
    // Every layer drawn is the plain fade: the cover is one colour over the
    // whole screen (SampleAt anywhere), so it is drawn as a single rect.
    bool IsUniform() const;

    // One step of the running fade; the frame hook calls it, tests may too.
    void Advance(float unscaledDeltaTime);

private:
    void Begin(TransitionState state, std::function<void()> onComplete);
    void CheckLayer(int layer, const char* call) const;

    World& m_world;
    World::HookId m_hook = 0;

    Color m_fadeColor = Color::Black();
    float m_duration = 1.0f;
    FadeType m_fadeType = FadeType::Color;
    std::array<bool, 2> m_useShader{};
    std::array<int, 3> m_selectedShaders{};
    Vec2 m_screenSize{1080.0f, 1920.0f};
    std::array<const TransitionShader*, kLayers> m_layerShaders{};
    std::array<ShaderParameters, kLayers> m_layerParameters{};

    TransitionState m_state = TransitionState::Idle;
    float m_progress = 0.0f;
    float m_from = 0.0f;
    float m_to = 0.0f;
    float m_fadeSeconds = 0.0f;
    double m_elapsed = 0.0;
    std::uint64_t m_startFrame = 0;
    std::function<void()> m_onComplete;
};

}  // namespace orin::transition
