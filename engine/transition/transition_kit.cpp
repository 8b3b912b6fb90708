/*
 * Drives the screen cover of one world: a progress from 0 (open) to 1 (covered), and layers of
 * shaders that turn this progress into coverage at a point. FadeOut and FadeIn only set up a fade
 * through Begin; the update hook then calls Advance, which moves the progress by unscaled time and
 * at the end goes idle and runs the completion action. CoverageAt and SampleAt read this state and
 * change nothing.
 */
#include "engine/transition/transition_kit.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/assert.h"
#include "engine/core/report.h"

namespace orin::transition {

TransitionKit::TransitionKit(World& world) : m_world(world) {
    // A new world's cover starts with the plain fade, so a fade before any
    // preset was applied still covers the screen.
    m_layerShaders[0] = FindTransitionShader("Fade");
    m_hook = m_world.AddPhaseHook(FramePhase::Update, [this] { Advance(m_world.time().unscaledDeltaTime); });
}

// The hook captured a pointer to this kit; left registered, it would call Advance on a destroyed
// object.
TransitionKit::~TransitionKit() { m_world.RemovePhaseHook(m_hook); }

TransitionKit& TransitionKit::Of(World& world) {
    if (TransitionKit* kit = world.services().Find<TransitionKit>()) return *kit;
    return world.services().Emplace<TransitionKit>(world);
}

// Unlike Of, this never creates a kit, and it returns null when there is no current world.
TransitionKit* TransitionKit::Find() {
    World* world = World::Current();
    return world ? world->services().Find<TransitionKit>() : nullptr;
}

void TransitionKit::CheckLayer(int layer, const char* call) const {
    ORIN_ASSERT(layer >= 0 && layer < kLayers, call);
}

bool TransitionKit::SetLayerShader(int layer, std::string_view shaderName) {
    CheckLayer(layer, "TransitionKit::SetLayerShader(): layer out of range");
    const TransitionShader* shader = FindTransitionShader(shaderName);
    // An unknown name leaves the layer with the shader it had.
    if (!shader) return false;
    m_layerShaders[static_cast<std::size_t>(layer)] = shader;
    return true;
}

void TransitionKit::ClearLayer(int layer) {
    CheckLayer(layer, "TransitionKit::ClearLayer(): layer out of range");
    m_layerShaders[static_cast<std::size_t>(layer)] = nullptr;
}

const TransitionShader* TransitionKit::LayerShader(int layer) const {
    CheckLayer(layer, "TransitionKit::LayerShader(): layer out of range");
    return m_layerShaders[static_cast<std::size_t>(layer)];
}

ShaderParameters& TransitionKit::LayerParameters(int layer) {
    CheckLayer(layer, "TransitionKit::LayerParameters(): layer out of range");
    return m_layerParameters[static_cast<std::size_t>(layer)];
}

const ShaderParameters& TransitionKit::LayerParameters(int layer) const {
    CheckLayer(layer, "TransitionKit::LayerParameters(): layer out of range");
    return m_layerParameters[static_cast<std::size_t>(layer)];
}

// Copies what the layer's present shader lists, so the shader has to be set first; a layer without
// one takes nothing.
void TransitionKit::CopyUsedParameters(int layer, const ShaderParameters& from) {
    CheckLayer(layer, "TransitionKit::CopyUsedParameters(): layer out of range");
    const TransitionShader* shader = m_layerShaders[static_cast<std::size_t>(layer)];
    if (!shader) return;
    ShaderParameters& to = m_layerParameters[static_cast<std::size_t>(layer)];
    for (std::size_t index : shader->usedParameters) to.Set(index, from.Get(index));
}

void TransitionKit::FadeOut(std::function<void()> onComplete) { Begin(TransitionState::FadingOut, std::move(onComplete)); }

void TransitionKit::FadeIn(std::function<void()> onComplete) { Begin(TransitionState::FadingIn, std::move(onComplete)); }

// The fade starts from the present progress, so turning round halfway does not jump; the remaining
// way still takes the full duration. A fade already running is replaced, and its pending action is
// dropped without being called. The duration is copied, so a later change to m_duration does not
// touch this fade.
void TransitionKit::Begin(TransitionState state, std::function<void()> onComplete) {
    m_state = state;
    m_from = m_progress;
    m_to = state == TransitionState::FadingOut ? 1.0f : 0.0f;
    m_fadeSeconds = m_duration;
    m_elapsed = 0.0;
    m_startFrame = m_world.time().frameCount;
    m_onComplete = std::move(onComplete);
    // Nothing to wait for: the cover is at its end at once, and the action
    // runs in the next frame like that of any other fade.
    if (!(m_fadeSeconds > 0.0f)) m_progress = m_to;
}

void TransitionKit::Advance(float unscaledDeltaTime) {
    // The frame in which the fade began is skipped, since its delta time passed before the fade.
    // This also holds back the action of a fade without duration until a later frame.
    if (m_state == TransitionState::Idle || m_world.time().frameCount == m_startFrame) return;
    m_elapsed += static_cast<double>(unscaledDeltaTime);
    // Within a microsecond of the end counts as the end: frames of 1/60 s in
    // float do not add up to whole seconds exactly.
    if (m_fadeSeconds > 0.0f && m_elapsed + 1e-6 < static_cast<double>(m_fadeSeconds)) {
        // From 0.2 to 1 over 0.5 s, an elapsed 0.125 s gives t = 0.25 and a progress of 0.4.
        const auto t = static_cast<float>(m_elapsed / static_cast<double>(m_fadeSeconds));
        m_progress = m_from + (m_to - m_from) * t;
        return;
    }
    m_progress = m_to;
    // Progress and state are final before the action runs, so a fade started by the action is not
    // overwritten here.
    m_state = TransitionState::Idle;
    // Taken out first: the action may start the next fade.
    std::function<void()> done = std::move(m_onComplete);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    m_onComplete = nullptr;
    if (!done) return;
    try {
        done();
    } catch (const AssertionError&) {
        // Failed assertions go on to the caller; other exceptions are reported and end here.
        throw;
    } catch (...) {
        ReportError("transition: the completion action of a fade failed: " +
                    DescribeException(std::current_exception()));
    }
}

float TransitionKit::CoverageAt(float u, float v) const {
    if (!(m_progress > 0.0f)) return 0.0f;
    float covered = 0.0f;
    for (std::size_t layer = 0; layer < m_layerShaders.size(); ++layer) {
        const TransitionShader* shader = m_layerShaders[layer];
        if (!shader) continue;
        const float c = shader->Coverage(m_layerParameters[layer], u, v, m_progress, m_screenSize);
        // The strongest layer wins and nothing is summed: layers of 0.3 and 0.6 cover 0.6.
        if (c > covered) covered = c;
    }
    return covered;
}

// Empty layers do not count, so a kit with no shader at all is uniform too, its coverage being 0
// everywhere.
bool TransitionKit::IsUniform() const {
    const TransitionShader* fade = FindTransitionShader("Fade");
    for (const TransitionShader* shader : m_layerShaders) {
        if (shader && shader != fade) return false;
    }
    return true;
}

Color TransitionKit::SampleAt(float u, float v) const {
    Color c = m_fadeColor;
    // Coverage scales the fade colour's own alpha: 0.8 at half coverage gives 0.4.
    c.a *= CoverageAt(u, v);
    return c;
}

}  // namespace orin::transition
