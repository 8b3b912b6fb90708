/*
 * Holds a graph of named states and trigger transitions, and builds it from JSON text. LoadFile
 * reads the bytes and hands them to Parse, which collects the states first, then checks the names
 * that refer to them, and gives up at the first error without returning a controller. Parse reads
 * only slot names, so ClipFor finds nothing until SetClip has filled a slot. The Add methods check
 * nothing, so code that builds a controller by hand must keep names unique and references valid
 * itself.
 */
#include "engine/anim/animator_controller.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace orin::anim {

namespace {

using nlohmann::json;

// Leaves the controller null. The message must not end up empty, since ok() looks only at the
// error text; it reads like "a.json: /states/2/name: a state needs a name".
AnimatorControllerResult Fail(std::string_view source, const std::string& path, const std::string& message) {
    AnimatorControllerResult r;
    r.error = std::string(source) + ": " + path + ": " + message;
    return r;
}

// A missing key counts as success and leaves `out` as it was, so callers put the default there
// first. Only a value of another type, null included, gives false.
bool OptionalString(const json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimatorController::ClipFor(std::string_view slot) const {
    auto it = m_clips.find(slot);
    return it == m_clips.end() ? nullptr : it->second;
}

// The first state becomes the default only if no default was set before it. Adding may move the
// stored states in memory, so pointers from FindState must not be kept across this call.
void AnimatorController::AddState(AnimatorState state) {
    if (m_states.empty() && m_defaultState.empty()) m_defaultState = state.name;
    m_states.push_back(std::move(state));
}

void AnimatorController::AddTransition(AnimatorTransition transition) { m_transitions.push_back(std::move(transition)); }

// Accepts a slot that no state plays, unlike the override controller's SetClip.
void AnimatorController::SetClip(const std::string& slot, std::shared_ptr<const AnimationClip> clip) {
    m_clips[slot] = std::move(clip);
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (const AnimatorState& s : m_states) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

std::vector<std::string> AnimatorController::Slots() const {
    std::vector<std::string> out;
    for (const AnimatorState& s : m_states) {
        if (s.slot.empty()) continue;
        bool seen = false;
        // A linear search keeps state order, which a sorted set would lose: slots B, "", A, B come
        // out as B, A.
        for (const std::string& o : out) seen = seen || o == s.slot;
        if (!seen) out.push_back(s.slot);
    }
    return out;
}

bool AnimatorController::HasSlot(std::string_view slot) const {
    for (const AnimatorState& s : m_states) {
        // An empty slot means the state plays nothing, so asking for "" gives false even when such
        // states exist.
        if (!s.slot.empty() && s.slot == slot) return true;
    }
    return false;
}

AnimatorControllerResult AnimatorController::Parse(std::string_view text, std::string_view source) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // that the next line catches.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Fail(source, "/", "not an animator controller (a JSON object)");
    auto states = doc.find("states");
    if (states == doc.end() || !states->is_array() || states->empty()) {
        return Fail(source, "/states", "a controller needs a list of states");
    }
    auto controller = std::make_shared<AnimatorController>();
    std::set<std::string, std::less<>> names;
    for (std::size_t i = 0; i < states->size(); ++i) {
        const json& s = (*states)[i];
        const std::string path = "/states/" + std::to_string(i);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
            return Fail(source, path + "/name", "a state needs a name");
        }
        AnimatorState state;
        state.name = s["name"].get<std::string>();
        if (!names.insert(state.name).second) return Fail(source, path + "/name", "state '" + state.name + "' appears twice");
        if (!OptionalString(s, "clip", state.slot)) return Fail(source, path + "/clip", "must be a clip slot name");
        if (!OptionalString(s, "next", state.next)) return Fail(source, path + "/next", "must be a state name");
        if (auto sp = s.find("speed"); sp != s.end()) {
            // Zero is accepted; without the key the speed stays 1.
            if (!sp->is_number() || sp->get<double>() < 0.0) return Fail(source, path + "/speed", "must be a number of 0 or more");
            state.speed = sp->get<float>();
        }
        controller->AddState(std::move(state));
    }
    // This needs its own pass because `next` may name a state further down the list. The index
    // still matches the JSON, since every entry was added in order or parsing had already
    // returned.
    for (std::size_t i = 0; i < controller->m_states.size(); ++i) {
        const std::string& next = controller->m_states[i].next;
        if (!next.empty() && !names.count(next)) {
            return Fail(source, "/states/" + std::to_string(i) + "/next", "no state '" + next + "'");
        }
    }
    if (auto def = doc.find("defaultState"); def != doc.end()) {
        if (!def->is_string() || !names.count(def->get<std::string>())) {
            return Fail(source, "/defaultState", "must name one of the states");
        }
        controller->SetDefaultState(def->get<std::string>());
    }
    if (auto tr = doc.find("transitions"); tr != doc.end()) {
        if (!tr->is_array()) return Fail(source, "/transitions", "must be an array");
        for (std::size_t i = 0; i < tr->size(); ++i) {
            const json& t = (*tr)[i];
            const std::string path = "/transitions/" + std::to_string(i);
            // `from` is preset to "*", so a transition without that key applies to any state.
            AnimatorTransition transition{std::string(kAnyState), {}, {}};
            if (!t.is_object() || !OptionalString(t, "from", transition.from) ||
                (transition.from != kAnyState && !names.count(transition.from))) {
                return Fail(source, path + "/from", "must be a state name or \"*\"");
            }
            if (!OptionalString(t, "trigger", transition.trigger) || transition.trigger.empty()) {
                return Fail(source, path + "/trigger", "a transition needs a trigger");
            }
            // A missing `to` stays empty and fails here too, because `names` never holds an empty
            // name.
            if (!OptionalString(t, "to", transition.to) || !names.count(transition.to)) {
                return Fail(source, path + "/to", "must name one of the states");
            }
            controller->AddTransition(std::move(transition));
        }
    }
    AnimatorControllerResult r;
    r.controller = std::move(controller);
    return r;
}

AnimatorControllerResult AnimatorController::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        AnimatorControllerResult r;
        r.error = file.string() + ": cannot be read";
        return r;
    }
    std::ostringstream text;
    // An empty file gives empty text, which Parse then rejects as not being an object.
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

}  // namespace orin::anim
