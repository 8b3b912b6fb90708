#pragma once
// An animator controller: named states, each playing the clip of one clip
// slot, the state a clip that does not loop hands over to when it ends, and
// transitions that a trigger fires from a state (or from any state, "*").
// Built in code or read from a JSON asset; an Animator plays it directly or
// through an AnimatorOverrideController.
//
//     { "defaultState": "Idle",
//       "states": [ { "name": "Idle", "clip": "Idle_Empty" },
//                   { "name": "anim_door", "clip": "anim_door_Empty", "next": "Idle" } ],
//       "transitions": [ { "from": "*", "trigger": "anim_door", "to": "anim_door" } ] }

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/runtime_animator_controller.h"

namespace orin::anim {

struct AnimatorState {
    std::string name;
    std::string slot;   // the clip slot it plays; "" plays nothing
    std::string next;   // where a clip that does not loop goes at its end; "" holds the last frame
    float speed = 1.0f;
};

struct AnimatorTransition {
    std::string from;   // a state name, or "*" for any state
    std::string trigger;
    std::string to;
};

struct AnimatorControllerResult;

class AnimatorController final : public RuntimeAnimatorController {
public:
    static constexpr std::string_view kAnyState = "*";

    AnimatorController() = default;

    const AnimatorController& Definition() const override { return *this; }
    std::shared_ptr<const AnimationClip> ClipFor(std::string_view slot) const override;

    // Adds a state; the first one is the default until SetDefaultState.
    void AddState(AnimatorState state);
    void AddTransition(AnimatorTransition transition);
    void SetDefaultState(std::string name) { m_defaultState = std::move(name); }
    // The clip a slot holds in this controller itself (overrides aside).
    void SetClip(const std::string& slot, std::shared_ptr<const AnimationClip> clip);

    const std::vector<AnimatorState>& states() const { return m_states; }
    const std::vector<AnimatorTransition>& transitions() const { return m_transitions; }
    const std::string& defaultState() const { return m_defaultState; }
    const AnimatorState* FindState(std::string_view name) const;
    // Every slot a state plays, in state order, without repeats.
    std::vector<std::string> Slots() const;
    bool HasSlot(std::string_view slot) const;

    static AnimatorControllerResult Parse(std::string_view text, std::string_view source);
    static AnimatorControllerResult LoadFile(const std::filesystem::path& file);

private:
    std::vector<AnimatorState> m_states;
    std::vector<AnimatorTransition> m_transitions;
    std::string m_defaultState;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> m_clips;
};

// A controller, or the error (file and JSON path) that kept it from being one.
struct AnimatorControllerResult {
    std::shared_ptr<AnimatorController> controller;
    std::string error;
    bool ok() const { return error.empty(); }
};

}  // namespace orin::anim
