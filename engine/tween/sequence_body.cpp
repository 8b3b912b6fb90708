/*
 * Builds a timeline of child tweens and callbacks and plays it as one tween. The building calls
 * check the state with CanBuild(), take a tween in through Adopt() and record it with
 * AddElement(); they must come before the first frame, since Startup() sorts the elements once.
 * From then on Goto() of the base class calls ApplyAt(), which turns the clock into an inner
 * position, and MoveInner() walks the elements from the old position to the new one, moving the
 * children with their own Goto(). A false result on that path means a callback ended the sequence,
 * so the walk stops.
 */
#include "engine/tween/sequence_body.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/assert.h"
#include "engine/tween/tween_manager.h"

namespace orin::tween {
namespace {

// A timeline no longer than this, in seconds, counts as having no length, which keeps
// InnerPosition() from dividing by zero.
constexpr double kEpsilon = 1e-5;

// An assertion naming the building call that was misused ("Sequence::Join()").
void Require(bool condition, const char* call, const char* what) {
    if (condition) return;
    const std::string message = std::string("Sequence::") + call + "(): " + what;
    ::orin::AssertFailed(message.c_str(), __FILE__, __LINE__);
}

}  // namespace

// The kind given here is what IsSequence() reports, and the Sequence handle relies on it before
// casting a TweenBody down to this class.
SequenceBody::SequenceBody(TweenManager& manager, TweenId id) : TweenBody(manager, id, Kind::Sequence) {}

SequenceBody::~SequenceBody() = default;

Sequence SequenceBody::handle() const { return Live() ? Sequence(m_id) : Sequence(); }

// ---- building ------------------------------------------------------------------

bool SequenceBody::CanBuild(const char* call) const {
    if (!Live()) return false;
    Require(!m_started, call, "the sequence has already started; build it before its first frame");
    // The parent stored this sequence's length when it adopted it, so growing it afterwards would
    // leave the parent's timeline out of step.
    Require(!m_parent, call, "the sequence is inside another sequence; build it before nesting it");
    return true;
}

TweenBody* SequenceBody::Adopt(const Tween& tween, const char* call) {
    TweenBody* body = tween.Get();
    if (!body) return nullptr;  // an ended tween adds nothing
    Require(body != this, call, "a sequence cannot hold itself");
    Require(!body->m_parent, call, "the tween is already in a sequence");
    Require(!body->m_started, call, "the tween has already started");
    // The child's FullDuration() becomes the length of its step. With endless loops that is
    // infinity, and m_length would be infinite too.
    Require(body->m_loops >= 0, call, "a tween with endless loops cannot be in a sequence");
    // Having a parent makes Locked() true, so the delay and loops behind the length recorded for
    // this child stay fixed.
    body->m_parent = this;
    m_manager.NoteNested();  // the frame loop skips it; compaction drops it from the top level
    return body;
}

// Elements name their step by index, which stays valid when m_steps reallocates. A 1 s Append and
// a 2 s Join give one step {0, 2} and m_length 2; a 1 s Insert at 0.5 then adds {0.5, 1} and
// leaves m_length at 2.
void SequenceBody::AddElement(double start, TweenBody* tween, Callback callback, bool newStep, double length) {
    if (newStep || m_steps.empty()) {
        m_steps.push_back({start, length});
    } else {
        Step& last = m_steps.back();
        last.length = std::max(last.length, length);
    }
    // An interval has neither tween nor callback: it adds a step and its length, but no element to
    // play.
    if (tween || callback) m_elements.push_back({m_steps.size() - 1, tween, std::move(callback)});
    m_length = std::max(m_length, start + length);
}

Sequence SequenceBody::Append(Tween tween) {
    if (!CanBuild("Append")) return {};
    // The new step starts where the longest one ends, so it waits for the slower of two joined
    // tweens. FullDuration() counts the child's own delay and all its loops.
    if (TweenBody* body = Adopt(tween, "Append")) AddElement(m_length, body, nullptr, true, body->FullDuration());
    return handle();
}

Sequence SequenceBody::Join(Tween tween) {
    if (!CanBuild("Join")) return {};
    if (TweenBody* body = Adopt(tween, "Join")) {
        // The last step is the one added last, not the latest in time: after an Insert at 0.5, a
        // Join starts at 0.5 as well. After AppendInterval() the joined tween plays during the
        // interval.
        const double start = m_steps.empty() ? 0.0 : m_steps.back().start;
        AddElement(start, body, nullptr, false, body->FullDuration());
    }
    return handle();
}

Sequence SequenceBody::Insert(float atTime, Tween tween) {
    if (!CanBuild("Insert")) return {};
    Require(atTime >= 0.0f, "Insert", "negative time");
    if (TweenBody* body = Adopt(tween, "Insert")) {
        // A time past the end leaves a gap: a 1 s tween at 5 in a 2 s sequence makes it 6 s long,
        // with nothing playing from 2 to 5.
        AddElement(static_cast<double>(atTime), body, nullptr, true, body->FullDuration());
    }
    return handle();
}

Sequence SequenceBody::AppendInterval(float seconds) {
    if (!CanBuild("AppendInterval")) return {};
    Require(seconds >= 0.0f, "AppendInterval", "negative interval");
    AddElement(m_length, nullptr, nullptr, true, static_cast<double>(seconds));
    return handle();
}

Sequence SequenceBody::AppendCallback(Callback callback) {
    if (!CanBuild("AppendCallback")) return {};
    // With zero length the end stays where it was, so a tween appended next starts at the same
    // time, after the callback in the order.
    AddElement(m_length, nullptr, std::move(callback), true, 0.0);
    return handle();
}

Sequence SequenceBody::InsertCallback(float atTime, Callback callback) {
    if (!CanBuild("InsertCallback")) return {};
    Require(atTime >= 0.0f, "InsertCallback", "negative time");
    // A callback placed past the end still raises m_length, so the sequence lasts until it is due.
    AddElement(static_cast<double>(atTime), nullptr, std::move(callback), true, 0.0);
    return handle();
}

// ---- settings ------------------------------------------------------------------

Sequence SequenceBody::SetEase(Ease ease) {
    // The base setters answer a Tween; answering the sequence's handle instead lets Append() and
    // the like follow in the chain.
    TweenBody::SetEase(ease);
    return handle();
}
Sequence SequenceBody::SetDelay(float seconds) {
    TweenBody::SetDelay(seconds);
    return handle();
}
Sequence SequenceBody::SetLoops(int loops, LoopType type) {
    TweenBody::SetLoops(loops, type);
    return handle();
}
Sequence SequenceBody::SetTarget(Ref<Object> target) {
    TweenBody::SetTarget(target);
    return handle();
}
Sequence SequenceBody::SetIgnoreTimeScale(bool ignore) {
    TweenBody::SetIgnoreTimeScale(ignore);
    return handle();
}
Sequence SequenceBody::OnStart(Callback callback) {
    TweenBody::OnStart(std::move(callback));
    return handle();
}
Sequence SequenceBody::OnUpdate(Callback callback) {
    TweenBody::OnUpdate(std::move(callback));
    return handle();
}
Sequence SequenceBody::OnStepComplete(Callback callback) {
    TweenBody::OnStepComplete(std::move(callback));
    return handle();
}
Sequence SequenceBody::OnComplete(Callback callback) {
    TweenBody::OnComplete(std::move(callback));
    return handle();
}
Sequence SequenceBody::OnKill(Callback callback) {
    TweenBody::OnKill(std::move(callback));
    return handle();
}

// ---- playing -------------------------------------------------------------------

void SequenceBody::Startup() {
    m_order.resize(m_elements.size());
    for (std::size_t i = 0; i < m_order.size(); ++i) m_order[i] = i;
    // By start time; among equal starts, in the order they were added, so a
    // later tween of the same property wins while both run.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](std::size_t a, std::size_t b) { return StartOf(m_elements[a]) < StartOf(m_elements[b]); });
    // Every start is at least 0, so -1 lets a callback at time 0 pass the start > from test in
    // MoveInner().
    m_inner = -1.0;
    m_cycle = 0;
}

double SequenceBody::InnerPosition(int cycle, double position) const {
    // A sequence of callbacks at 0 has no length; it sits at its end, and the move from -1 to 0
    // runs them.
    if (m_length <= kEpsilon) return m_length;
    double progress = position / m_length;
    // Progress is mirrored before the ease, so the way back retraces the same curve. With a linear
    // ease and a length of 4, position 1 of an odd loop gives progress 0.75 and inner position 3.
    if (m_loopType == LoopType::Yoyo && (cycle % 2) == 1) progress = 1.0 - progress;
    return m_length * static_cast<double>(Evaluate(m_ease, static_cast<float>(progress)));
}

void SequenceBody::ApplyAt(int cycle, double position, bool silent) {
    if (cycle < m_cycle) {
        // Taken back to an earlier loop (an enclosing sequence rewinding).
        Rewind();
        m_inner = -1.0;
        m_cycle = cycle;
    }
    while (m_cycle < cycle) {
        // Finish the loop the frame ran out of, then begin the next one.
        const bool backwards = m_loopType == LoopType::Yoyo && (m_cycle % 2) == 1;
        // Each unfinished loop is played to its very end, so a long frame skips no callback. Going
        // from loop 0 to loop 2 finishes loops 0 and 1 before the final move below.
        if (!MoveInner(backwards ? 0.0 : m_length, silent)) return;
        // A Yoyo loop begins where the last one ended, so the children stay put and m_inner is
        // kept for the walk the other way.
        if (m_loopType != LoopType::Yoyo) {
            Rewind();
            m_inner = -1.0;
        }
        ++m_cycle;
    }
    MoveInner(InnerPosition(cycle, position), silent);
}

bool SequenceBody::MoveTween(TweenBody& tween, double local, bool silent) {
    if (!tween.Live() || tween.m_dead) return true;
    if (!tween.TargetAlive()) {
        tween.m_dead = true;  // its object is gone: it stops quietly, the rest plays on
        return true;
    }
    // A child not reached yet stays unstarted, and a silent move never starts one, so its OnStart
    // and the reading of its start value wait for a real pass.
    if (!tween.m_started && (local < 0.0 || silent)) return true;
    const double to = std::clamp(local, 0.0, tween.FullDuration());
    // Skips children that are already finished or still at their start, which would otherwise run
    // OnUpdate every frame. An unstarted child goes on even at 0, because Goto() must start it.
    if (tween.m_started && to == tween.m_total) return true;
    tween.Goto(to, silent);
    // Reports on the sequence, not the child: a callback of the child may have ended the whole
    // sequence.
    return Live();
}

bool SequenceBody::MoveInner(double to, bool silent) {
    const double from = m_inner;
    const std::size_t count = m_order.size();
    if (to >= from) {
        for (std::size_t k = 0; k < count; ++k) {
            Element& e = m_elements[m_order[k]];
            const double start = StartOf(e);
            if (!e.tween) {
                // The old position is excluded and the new one included, so a callback exactly on
                // a frame boundary runs once. With one at 1.0, a move from 0.5 to 1.0 runs it and
                // the next from 1.0 to 1.5 does not.
                if (start > from && start <= to) {
                    m_inner = start;  // a callback that completes the sequence goes on from here
                    if (!silent && !Fire(e.callback)) return false;
                }
                continue;
            }
            if (!MoveTween(*e.tween, to - start, silent)) return false;
        }
    } else {
        // Backwards, the latest elements are undone first, so where two tweens share a property
        // the earlier one has the last word.
        for (std::size_t k = count; k-- > 0;) {
            Element& e = m_elements[m_order[k]];
            const double start = StartOf(e);
            if (!e.tween) {
                if (start >= to && start < from) {
                    m_inner = start;
                    if (!silent && !Fire(e.callback)) return false;
                }
                continue;
            }
            if (!MoveTween(*e.tween, to - start, silent)) return false;
        }
    }
    m_inner = to;
    return Live();
}

void SequenceBody::Rewind() {
    for (std::size_t k = m_order.size(); k-- > 0;) {
        Element& e = m_elements[m_order[k]];
        if (!e.tween || !e.tween->Live() || e.tween->m_dead || !e.tween->m_started) continue;
        if (!e.tween->TargetAlive()) {
            e.tween->m_dead = true;
            continue;
        }
        // Goto() keeps m_started set, so the start value read the first time is used again in the
        // next loop and OnStart does not repeat.
        if (e.tween->m_total > 0.0) e.tween->Goto(0.0, true);
    }
}

void SequenceBody::MarkKilled() {
    TweenBody::MarkKilled();
    // Only sets flags, through nested sequences as well; the OnKill callbacks are left to
    // NotifyKilled().
    for (Element& e : m_elements) {
        if (e.tween) e.tween->MarkKilled();
    }
}

void SequenceBody::NotifyKilled() {
    // The tweens inside end first, then the sequence.
    for (Element& e : m_elements) {
        // The base method skips a child that is dead or whose target is gone, so its OnKill stays
        // silent.
        if (e.tween) e.tween->NotifyKilled();
    }
    TweenBody::NotifyKilled();
}

}  // namespace orin::tween
