/*
 * Keeps tween bodies in numbered slots and steps the unnested ones in the frame's tween phase. To
 * and NewSequence take a slot from NextId and hand the body to Admit, which appends the slot to
 * m_active; Update walks that list in order. Ending and freeing are separate: Retire only marks a
 * body, and Compact, run after the walk, destroys it and recycles the slot, so a body stays in
 * memory while its own callbacks run. Handles carry a generation that Resolve compares with the
 * slot's, which is how a stale one is recognised.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/assert.h"
#include "engine/core/report.h"

namespace orin::tween {

TweenManager::TweenManager() : m_world(&World::Get()) {
    m_inert = std::make_unique<SequenceBody>(*this, TweenId{});
    m_inert->m_inert = true;
    m_hook = m_world->AddPhaseHook(FramePhase::Tweens, [this] { Update(); });
}

TweenManager::~TweenManager() {
    // The world is ending (or dropped this service): tweens end without
    // callbacks, their objects may already be gone.
    m_world->RemovePhaseHook(m_hook);
}

TweenManager& TweenManager::Get() { return World::Get().services().Get<TweenManager>(); }

// ---- making --------------------------------------------------------------------

TweenId TweenManager::NextId() {
    std::uint32_t slot = 0;
    // A reused slot carries the generation that Free has already raised, and a new one starts at
    // 1, so the id differs from the slot's previous one.
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    return TweenId{m_world->Serial(), slot, m_slots[slot].generation};
}

void TweenManager::Admit(std::unique_ptr<TweenBody> body) {
    // Made before this frame's tween phase: the phase shows its start state
    // without advancing it, since the frame's time had passed before it was made.
    if (m_world->InFrame() && static_cast<int>(m_world->CurrentPhase()) <= static_cast<int>(FramePhase::Tweens)) {
        // Born in frame 10, for example, it gets a step of 0 in frame 10 and its first real time
        // in frame 11.
        body->m_bornFrame = m_world->time().frameCount;
    }
    const std::uint32_t slot = body->m_id.slot;
    m_slots[slot].body = std::move(body);
    m_active.push_back(slot);
}

template <class T>
Tween TweenManager::To(std::function<T()> getter, std::function<void(T)> setter, T to, float duration,
                       Ref<Object> target) {
    const TweenId id = NextId();
    auto body = std::unique_ptr<TweenBody>(new TweenBody(*this, id, TweenBody::Kind::Tweener));
    body->m_tweener = std::make_unique<PropertyTweener<T>>(std::move(getter), std::move(setter), to);
    body->m_duration = std::max(0.0, static_cast<double>(duration));
    body->m_ease = m_defaultEase;
    body->m_target = target;
    Admit(std::move(body));
    return Tween(id);
}

// The template's body is in this file, so other files can link only the types instantiated here; a
// further type also needs a TweenValue specialisation.
template Tween TweenManager::To<float>(std::function<float()>, std::function<void(float)>, float, float, Ref<Object>);
template Tween TweenManager::To<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, Vec2, float, Ref<Object>);
template Tween TweenManager::To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3, float, Ref<Object>);
template Tween TweenManager::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float, Ref<Object>);

Sequence TweenManager::NewSequence() {
    const TweenId id = NextId();
    Admit(std::make_unique<SequenceBody>(*this, id));
    return Sequence(id);
}

// ---- finding and killing -------------------------------------------------------

TweenBody* TweenManager::Resolve(TweenId id) const {
    if (id.world != m_world->Serial() || id.slot >= m_slots.size()) return nullptr;
    const Slot& slot = m_slots[id.slot];
    // An ended tween keeps its slot and generation until Compact, hence the Live check as well.
    if (slot.generation != id.generation || !slot.body || !slot.body->Live()) return nullptr;
    return slot.body.get();
}

int TweenManager::Kill(const Ref<Object>& target, bool complete) {
    // Tweens made without a target hold a null handle too, so a null argument would otherwise
    // match them.
    if (target.GetHandle().IsNull()) return 0;
    // Killing runs callbacks, which may make or kill tweens: work on a copy.
    std::vector<TweenId> found;
    for (std::uint32_t slot : m_active) {
        const TweenBody* body = m_slots[slot].body.get();
        if (body && body->Live() && !body->m_parent && body->m_target.GetHandle() == target.GetHandle()) {
            found.push_back(body->m_id);
        }
    }
    int killed = 0;
    for (TweenId id : found) {
        // Looked up again because callbacks of an earlier Kill may have ended it: if A's callback
        // kills B, B is not counted and the result is 1.
        if (TweenBody* body = Resolve(id)) {
            body->Kill(complete);
            ++killed;
        }
    }
    return killed;
}

int TweenManager::KillAll(bool complete) {
    std::vector<TweenId> found;
    for (std::uint32_t slot : m_active) {
        const TweenBody* body = m_slots[slot].body.get();
        if (body && body->Live() && !body->m_parent) found.push_back(body->m_id);
    }
    int killed = 0;
    for (TweenId id : found) {
        if (TweenBody* body = Resolve(id)) {
            body->Kill(complete);
            ++killed;
        }
    }
    return killed;
}

bool TweenManager::IsTweening(const Ref<Object>& target) const {
    if (target.GetHandle().IsNull()) return false;
    return std::any_of(m_active.begin(), m_active.end(), [&](std::uint32_t slot) {
        const TweenBody* body = m_slots[slot].body.get();
        return body && body->Live() && !body->m_parent && body->m_target.GetHandle() == target.GetHandle();
    });
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(m_active.begin(), m_active.end(), [&](std::uint32_t slot) {
        const TweenBody* body = m_slots[slot].body.get();
        return body && body->Live() && !body->m_parent;
    }));
}

void TweenManager::Retire(TweenBody& body, bool notify) {
    if (!body.Live()) return;
    // Marked before notifying, so a callback that ends the same tween again stops at the Live
    // check.
    body.MarkKilled();
    m_dirty = true;
    if (notify) body.NotifyKilled();
}

// ---- the frame -----------------------------------------------------------------

void TweenManager::Update() {
    const Time& time = m_world->time();
    // Tweens made by callbacks during this pass are appended and get their
    // first (zero-length) step in this pass too.
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        // Callbacks may grow m_active and m_slots, so both are indexed anew each round; the body
        // itself is held by pointer and does not move.
        TweenBody* body = m_slots[m_active[i]].body.get();
        if (!body || !body->Live() || body->m_parent) continue;
        if (!body->TargetAlive()) {
            Retire(*body, false);  // its object is gone: end quietly
            continue;
        }
        // Tested after the target, so a paused tween still ends when its object goes.
        if (body->m_paused) continue;
        double dt = body->m_ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
        if (body->m_bornFrame == time.frameCount) dt = 0.0;
        try {
            body->Step(dt);
            if (body->Live() && body->m_completed) Retire(*body, true);
        } catch (const AssertionError&) {
            // Leaves the pass before Compact; m_dirty stays set, so bodies already retired are
            // freed in a later pass.
            throw;
        } catch (...) {
            m_world->Report("tween failed and was killed: " + DescribeException(std::current_exception()));
            Retire(*body, false);
        }
    }
    // Entries are removed only now, as erasing during the walk would shift the indices.
    Compact();
}

void TweenManager::Free(TweenBody& body) {
    if (body.m_kind == TweenBody::Kind::Sequence) {
        for (auto& e : static_cast<SequenceBody&>(body).m_elements) {
            if (e.tween) Free(*e.tween);
        }
    }
    const std::uint32_t slot = body.m_id.slot;
    Slot& s = m_slots[slot];
    // A handle made with generation 1 no longer matches once this reads 2.
    s.generation += 1;
    m_free.push_back(slot);
    s.body.reset();  // last: `body` is gone after this
}

void TweenManager::Compact() {
    if (!m_dirty) return;
    m_dirty = false;
    std::erase_if(m_active, [this](std::uint32_t slot) {
        TweenBody* body = m_slots[slot].body.get();
        if (!body) return true;        // freed with its sequence
        // Must precede the Live check, or an ended nested tween would be freed here while its
        // sequence still refers to it.
        if (body->m_parent) return true;  // its sequence frees it
        if (body->Live()) return false;
        Free(*body);
        return true;
    });
}

}  // namespace orin::tween
