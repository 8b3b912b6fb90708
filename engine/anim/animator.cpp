/*
 * Plays the states of a controller, passing sprite names to m_frameTarget and sending clip events
 * as messages. Play, SetController and SetTrigger only record what is wanted; Update then either
 * enters the pending state or advances the current one. Enter and Advance show the frame first and
 * send its events after. An event can run code that changes this animator, so m_entered, raised by
 * each Enter and SetController, tells a loop in progress that its state has been replaced.
 */
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/core/report.h"
#include "engine/core/world.h"

namespace orin::anim {

namespace {

// Float frame lengths do not sum to exact boundaries: a hair below counts.
constexpr double kSlack = 1e-6;
// A frame that covers more loops than this (a stall) only sends the events of
// the last ones.
constexpr double kMaxLoopsPerStep = 64.0;

}  // namespace

// Drops the running state at once, but the default state starts only in the next Update; until
// then there is no current state. Triggers already set are kept.
void Animator::SetController(std::shared_ptr<RuntimeAnimatorController> controller) {
    m_controller = std::move(controller);
    m_state = kNone;
    m_clip.reset();
    m_time = 0.0;
    m_finished = false;
    m_shownFrame = kNone;
    ++m_entered;
    m_pendingState = m_controller ? IndexOf(m_controller->Definition().defaultState()) : kNone;
}

void Animator::SetTrigger(std::string_view name) { m_triggers.emplace(name); }

void Animator::ResetTrigger(std::string_view name) {
    auto it = m_triggers.find(name);
    if (it != m_triggers.end()) m_triggers.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const { return m_triggers.count(name) != 0; }

// An unknown name leaves an earlier pending state in place. The last successful call before Update
// wins, though a transition taken in that Update can still override it.
bool Animator::Play(std::string_view state) {
    const std::size_t index = IndexOf(state);
    if (index == kNone) return false;
    m_pendingState = index;
    return true;
}

std::size_t Animator::IndexOf(std::string_view state) const {
    if (!m_controller) return kNone;
    const auto& states = m_controller->Definition().states();
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == state) return i;
    }
    return kNone;
}

const AnimatorState* Animator::State() const {
    if (!m_controller || m_state == kNone) return nullptr;
    const auto& states = m_controller->Definition().states();
    return m_state < states.size() ? &states[m_state] : nullptr;
}

std::string_view Animator::CurrentStateName() const {
    const AnimatorState* s = State();
    return s ? std::string_view(s->name) : std::string_view();
}

std::string_view Animator::CurrentSprite() const {
    if (!m_clip || m_shownFrame == kNone || m_shownFrame >= m_clip->frames().size()) return {};
    return m_clip->frames()[m_shownFrame];
}

void Animator::Update() {
    if (!m_controller) return;
    const AnimatorController& def = m_controller->Definition();
    // Transitions start from the pending state if there is one: after Play("open"), a set trigger
    // on open to close leads straight to close, and open is never entered.
    const std::string_view current = m_pendingState != kNone ? std::string_view(def.states()[m_pendingState].name)
                                                               : CurrentStateName();
    for (const AnimatorTransition& t : def.transitions()) {
        if (t.from != AnimatorController::kAnyState && t.from != current) continue;
        auto trigger = m_triggers.find(t.trigger);
        if (trigger == m_triggers.end()) continue;
        const std::size_t target = IndexOf(t.to);
        if (target == kNone) continue;
        // Only the trigger of the transition taken is used up; the others stay set until a
        // transition fits them or they are reset.
        m_triggers.erase(trigger);
        m_pendingState = target;
        break;
    }
    if (m_pendingState != kNone) {
        const std::size_t next = m_pendingState;
        // Cleared before Enter, since a frame 0 event may call Play and that request must survive.
        m_pendingState = kNone;
        Enter(next);
        return;
    }
    Advance(static_cast<double>(world().time().deltaTime) * static_cast<double>(m_speed));
}

void Animator::Enter(std::size_t state) {
    m_state = state;
    const AnimatorState* s = State();
    m_clip = s && !s->slot.empty() ? m_controller->ClipFor(s->slot) : nullptr;
    m_time = 0.0;
    // A state without a clip counts as finished at once, so the next Advance moves on to its next
    // state.
    m_finished = !m_clip;
    // Forces ShowFrame to pass the sprite on even if the last state also showed index 0.
    m_shownFrame = kNone;
    const std::uint64_t entered = ++m_entered;
    ShowFrame();
    if (!m_clip) return;
    const std::shared_ptr<const AnimationClip> clip = m_clip;  // an event may replace m_clip
    for (const AnimationEvent& e : clip->events()) {
        // Events are sorted, so the first later frame ends the search. Frame 0 is sent here
        // because FireEvents leaves out its start time.
        if (e.frame != 0) break;
        if (!Fire(*clip, e) || m_entered != entered) return;
    }
}

void Animator::Advance(double dt) {
    const AnimatorState* s = State();
    if (!s) return;
    // A slot refilled or emptied while its state plays starts that state over.
    const std::shared_ptr<const AnimationClip> slotClip = s->slot.empty() ? nullptr : m_controller->ClipFor(s->slot);
    if (slotClip != m_clip) {
        Enter(m_state);
        return;
    }
    if (m_finished) {
        if (!s->next.empty()) Enter(IndexOf(s->next));
        return;
    }
    const double length = m_clip->length();
    const double from = m_time;
    double to = from + dt * static_cast<double>(s->speed);
    // With length 0.5, going from 0.45 by 0.1 stops at 0.5; the remaining 0.05 is not carried into
    // the next state.
    if (!m_clip->loop() && to > length) to = length;
    // For a looping clip this keeps growing unwrapped, which lets FireEvents tell which loops a
    // step crossed.
    m_time = to;
    const std::uint64_t entered = m_entered;
    ShowFrame();
    // Must return here: after a replaced controller, s may point into a definition that is gone.
    if (!FireEvents(from, to) || m_entered != entered) return;
    if (!m_clip->loop() && to + kSlack >= length) {
        m_finished = true;
        // An unknown next name gives kNone, which leaves the animator without a state.
        if (!s->next.empty()) Enter(IndexOf(s->next));
    }
}

void Animator::ShowFrame() {
    if (!m_clip || m_clip->frames().empty()) return;
    const std::size_t frame = m_clip->FrameAt(m_time);
    if (frame == m_shownFrame) return;
    m_shownFrame = frame;
    if (m_frameTarget) m_frameTarget(m_clip->frames()[frame]);
}

bool Animator::FireEvents(double from, double to) {
    // A step that stands still or runs backwards sends no events.
    if (m_clip->events().empty() || to <= from) return true;
    const std::shared_ptr<const AnimationClip> clip = m_clip;  // an event may replace m_clip
    const std::uint64_t entered = m_entered;
    const double length = clip->length();
    double first = 0.0;
    double last = 0.0;
    if (clip->loop() && length > 0.0) {
        // From the loop before `from`'s: an event on the end frame of that
        // loop falls at the start of the next.
        first = std::floor((from + kSlack) / length) - 1.0;
        last = std::floor((to + kSlack) / length);
        // If last is 100 and first is 10, first becomes 36.
        if (last - first > kMaxLoopsPerStep) first = last - kMaxLoopsPerStep;
        if (first < 0.0) first = 0.0;
    }
    // Example: length 0.5, from 0.45, to 1.1 gives loops 0 to 2. An event at 0.1 is skipped at 0.1
    // and sent at 0.6 and 1.1.
    for (double loop = first; loop <= last; loop += 1.0) {
        for (const AnimationEvent& e : clip->events()) {
            const double at = loop * length + clip->EventTime(e);
            // The same slack on both ends makes consecutive steps meet without a gap: an event a
            // hair past `to` is sent now and skipped by the next step.
            if (at <= from + kSlack || at > to + kSlack) continue;
            if (!Fire(*clip, e) || m_entered != entered) return false;
        }
    }
    return true;
}

// Returns false when the animator is no longer active after the message, which tells the caller to
// stop. A missing receiver or an unhandled message does not stop the play.
bool Animator::Fire(const AnimationClip& clip, const AnimationEvent& event) {
    // A receiver that was set but no longer exists gives null and the event is dropped, with no
    // fallback to the animator's own object.
    GameObject* receiver = m_receiver.GetHandle().IsNull() ? gameObject() : m_receiver.Get();
    if (!receiver) return true;
    if (!receiver->SendMessage(event.function, event.argument)) {
        ReportOnce("anim.event:" + clip.name() + ":" + event.function,
                   "animation event '" + event.function + "' of clip '" + clip.name() +
                       "' has no receiver on '" + receiver->GetPath() + "'");
    }
    return isActiveAndEnabled();
}

}  // namespace orin::anim
