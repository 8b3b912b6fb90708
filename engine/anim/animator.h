#pragma once
// Plays an animator controller on a game object: one current state, whose
// clip's frames it shows by sprite name through a frame target and whose
// clip events it sends to the receiving object's components by method name.
// Triggers move it between states. Runs in the Update pass on scaled time;
// a state entered (by trigger, Play or a new controller) shows its first
// frame in the next Update and advances from the one after.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace orin::anim {

class Animator final : public Component {
public:
    // Shows a frame; the UI image that displays the animation installs one.
    using FrameTarget = std::function<void(std::string_view spriteName)>;

    std::string_view TypeName() const override { return "Animator"; }

    // Starts over in the controller's default state; nullptr stops playing.
    void SetController(std::shared_ptr<RuntimeAnimatorController> controller);
    const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return m_controller; }

    void SetFrameTarget(FrameTarget target) { m_frameTarget = std::move(target); }
    // Where clip events go; by default the animator's own object.
    void SetEventReceiver(GameObject* receiver) { m_receiver = receiver; }

    // A trigger stays set until a transition uses it.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Enters `state` from its start in the next Update; false for an unknown state.
    bool Play(std::string_view state);

    float speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed < 0.0f ? 0.0f : speed; }

    // "" before a state was entered.
    std::string_view CurrentStateName() const;
    const std::shared_ptr<const AnimationClip>& CurrentClip() const { return m_clip; }
    // Seconds into the current state's clip.
    double StateTime() const { return m_time; }
    // A clip that does not loop has reached its end (or the state plays nothing).
    bool IsFinished() const { return m_finished; }
    // The sprite shown last; "" when none.
    std::string_view CurrentSprite() const;

protected:
    void Update() override;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    const AnimatorState* State() const;
    void Enter(std::size_t state);
    void Advance(double dt);
    void ShowFrame();
    // Sends the events in (from, to]; false when an event changed the state
    // or stopped the animator, so the rest of this step is dropped.
    bool FireEvents(double from, double to);
    bool Fire(const AnimationClip& clip, const AnimationEvent& event);
    std::size_t IndexOf(std::string_view state) const;

    std::shared_ptr<RuntimeAnimatorController> m_controller;
    FrameTarget m_frameTarget;
    Ref<GameObject> m_receiver;
    std::set<std::string, std::less<>> m_triggers;
    float m_speed = 1.0f;

    std::size_t m_state = kNone;
    std::size_t m_pendingState = kNone;
    std::shared_ptr<const AnimationClip> m_clip;
    double m_time = 0.0;
    bool m_finished = false;
    std::size_t m_shownFrame = kNone;
    std::uint64_t m_entered = 0;  // counts Enter calls: events check it
};

}  // namespace orin::anim
