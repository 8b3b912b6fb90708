/*
 * Keeps the clock of one tween and turns it into a loop, a position in that loop and the callbacks
 * due. Step() adds frame time for a top-level tween and calls Goto(), which a parent sequence
 * calls directly for its children. Goto() starts the tween once the delay is over, has Locate()
 * find the loop, shows it through the virtual ApplyAt() and then fires callbacks. A callback may
 * end the tween, so Live() is checked again after each one before any more state is touched.
 */
#include "engine/tween/tween_body.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/assert.h"
#include "engine/tween/tween_manager.h"

namespace orin::tween {
namespace {

// Frame lengths are floats that add up with rounding: 60 frames of 1/60 s
// must end a one-second tween on the 60th frame, not the 61st.
constexpr double kEpsilon = 1e-5;
// The FullDuration() of endless loops; code that needs a real end tests it with std::isfinite()
// first.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

TweenBody::TweenBody(TweenManager& manager, TweenId id, Kind kind)
    : m_manager(manager), m_id(id), m_kind(kind) {}

TweenBody::~TweenBody() = default;

Tween TweenBody::handle() const { return Live() ? Tween(m_id) : Tween(); }

// ---- settings ------------------------------------------------------------------

Tween TweenBody::SetEase(Ease ease) {
    // Not locked after the start: the ease does not affect the timing, and the next ApplyAt() uses
    // the new curve.
    if (Live()) m_ease = ease;
    return handle();
}

Tween TweenBody::SetDelay(float seconds) {
    if (!Live()) return {};
    // The delay is part of FullDuration(), which a parent sequence has already built into its
    // timeline.
    ORIN_ASSERT(!Locked(), "Tween::SetDelay(): the tween has started or is in a sequence");
    m_delay = std::max(0.0, static_cast<double>(seconds));
    return handle();
}

Tween TweenBody::SetLoops(int loops, LoopType type) {
    if (!Live()) return {};
    ORIN_ASSERT(!Locked(), "Tween::SetLoops(): the tween has started or is in a sequence");
    ORIN_ASSERT(m_kind == Kind::Tweener || type != LoopType::Incremental,
                "Sequence::SetLoops(): incremental loops need a single tween");
    // Every negative count becomes -1 and 0 becomes 1, so -5 is endless and FullDuration() never
    // multiplies by 0.
    m_loops = loops < 0 ? -1 : std::max(1, loops);
    m_loopType = type;
    return handle();
}

Tween TweenBody::SetRelative(bool relative) {
    if (!Live()) return {};
    ORIN_ASSERT(m_kind == Kind::Tweener, "Sequence::SetRelative(): a sequence has no value of its own");
    // The flag is read once, by Capture() in Startup(), so changing it later would have no effect.
    ORIN_ASSERT(!m_started, "Tween::SetRelative(): the tween has started");
    m_relative = relative;
    return handle();
}

Tween TweenBody::SetTarget(Ref<Object> target) {
    if (Live()) m_target = target;
    return handle();
}

Tween TweenBody::SetIgnoreTimeScale(bool ignore) {
    if (Live()) m_ignoreTimeScale = ignore;
    return handle();
}

Tween TweenBody::OnStart(Callback callback) {
    if (Live()) m_onStart = std::move(callback);
    return handle();
}

Tween TweenBody::OnUpdate(Callback callback) {
    if (Live()) m_onUpdate = std::move(callback);
    return handle();
}

Tween TweenBody::OnStepComplete(Callback callback) {
    if (Live()) m_onStepComplete = std::move(callback);
    return handle();
}

Tween TweenBody::OnComplete(Callback callback) {
    if (Live()) m_onComplete = std::move(callback);
    return handle();
}

Tween TweenBody::OnKill(Callback callback) {
    if (Live()) m_onKill = std::move(callback);
    return handle();
}

// ---- control -------------------------------------------------------------------

void TweenBody::Kill(bool complete) {
    if (!Live()) return;
    ORIN_ASSERT(!m_parent, "Tween::Kill(): the tween is in a sequence; kill the sequence");
    // With the target gone there is no jump to the end and no OnComplete.
    if (!TargetAlive()) {
        m_manager.Retire(*this, false);
        return;
    }
    // A callback of the jump below may ask again (an OnUpdate that kills
    // with completion): the first request finishes the job.
    if (m_ending) return;
    m_ending = true;
    if (complete && !m_completed) {
        double end = FullDuration();
        if (!std::isfinite(end)) {
            // Endless: the end of the loop now playing.
            const double cycle = CycleDuration();
            const double position = std::max(0.0, m_total - m_delay);
            // With no delay and 2 s loops, a clock at 5 s has 2 loops done and ends at 6 s.
            double loopsDone = cycle > kEpsilon ? std::floor(position / cycle) : 0.0;
            // A clock resting exactly on a boundary ends the loop just finished: at 4 s, 2 loops
            // done become 1 and the end stays at 4 s instead of a further loop being played.
            if (m_started && loopsDone > 0.0 && position - loopsDone * cycle <= kEpsilon) loopsDone -= 1.0;
            end = m_delay + (loopsDone + 1.0) * cycle;
        }
        // Preferring the end keeps a Restart tween on its end value; the boundary would otherwise
        // show the start of the next loop.
        Goto(end, false, true);
        if (!Live()) return;
        // Goto() has already run OnComplete for a tween with a finite end. An endless one never
        // counts as complete there, so it is announced here.
        if (!m_completed) {
            m_completed = true;
            if (!Fire(m_onComplete)) return;
        }
    }
    m_manager.Retire(*this, true);
}

void TweenBody::Pause() {
    // Only IsPlaying() reads this flag, which stops Step(). Goto() ignores it, so Kill(true) still
    // jumps a paused tween to its end.
    if (Live()) m_paused = true;
}

void TweenBody::Play() {
    if (Live()) m_paused = false;
}

// ---- queries -------------------------------------------------------------------

double TweenBody::FullDuration() const {
    if (m_loops < 0) return kInfinity;
    return m_delay + CycleDuration() * static_cast<double>(m_loops);
}

float TweenBody::Duration(bool includeLoops) const {
    if (!includeLoops) return static_cast<float>(CycleDuration());
    if (m_loops < 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(CycleDuration() * static_cast<double>(m_loops));
}

float TweenBody::Elapsed(bool includeLoops) const {
    const double position = std::max(0.0, m_total - m_delay);
    if (includeLoops) return static_cast<float>(position);
    int cycle = 0;
    double inCycle = 0.0;
    // A boundary counts as the start of the next loop, except the last: with three 2 s loops, 4 s
    // answers 0 and 6 s answers 2.
    Locate(position, false, cycle, inCycle);
    return static_cast<float>(inCycle);
}

// ---- playing -------------------------------------------------------------------

bool TweenBody::Fire(const Callback& callback) {
    if (callback) {
        // A copy: the callback may replace itself or end the tween.
        Callback call = callback;
        call();
    }
    return Live() && !m_dead;
}

void TweenBody::Startup() {
    if (m_tweener) m_tweener->Capture(m_relative);
}

void TweenBody::ApplyAt(int cycle, double position, bool /*silent*/) {
    if (!m_tweener) return;
    const double length = CycleDuration();
    // A tween without length goes straight to its end value, and the division by zero is avoided.
    float progress = length > kEpsilon ? static_cast<float>(position / length) : 1.0f;
    if (m_loopType == LoopType::Yoyo && (cycle % 2) == 1) progress = 1.0f - progress;
    // The loop number tells the tweener how many whole loops to add on; the other loop types pass
    // 0.
    const int increments = m_loopType == LoopType::Incremental ? cycle : 0;
    m_tweener->Apply(Evaluate(m_ease, progress), increments);
}

void TweenBody::MarkKilled() { m_killed = true; }

void TweenBody::NotifyKilled() {
    if (!m_dead && TargetAlive() && m_onKill) {
        Callback call = m_onKill;
        call();
    }
}

void TweenBody::Locate(double position, bool preferEnd, int& cycle, double& inCycle) const {
    const double length = CycleDuration();
    if (length <= kEpsilon) {
        // Nothing to play: always at the end.
        cycle = m_loops > 0 ? m_loops - 1 : 0;
        inCycle = length;
        return;
    }
    // Without this case, three 2 s loops at 6 s would come out as the start of a fourth loop, and
    // a Restart tween would finish on its start value.
    if (m_loops >= 0 && position >= length * static_cast<double>(m_loops) - kEpsilon) {
        cycle = m_loops - 1;
        inCycle = length;
        return;
    }
    double loopsDone = std::floor(position / length);
    double rest = position - loopsDone * length;
    // With 2 s loops, 4 s is loop 2 at 0, or loop 1 at 2 when the end is preferred.
    if (preferEnd && loopsDone >= 1.0 && rest <= kEpsilon) {
        loopsDone -= 1.0;
        rest = length;
    }
    // Converting a double beyond the range of int is undefined, so very long endless tweens stay
    // at this loop number. The 1 taken off leaves room for cycle + 1 in Goto().
    constexpr double kMaxCycle = static_cast<double>(std::numeric_limits<int>::max() - 1);
    cycle = static_cast<int>(std::min(loopsDone, kMaxCycle));
    inCycle = rest;
}

void TweenBody::Goto(double total, bool silent, bool preferEnd) {
    if (!Live() || m_dead) return;
    const double full = FullDuration();
    total = std::clamp(total, 0.0, full);
    const double previous = m_total;
    // Stored before any callback runs, so a Kill() from inside one measures from the new position.
    // It also lets the clock advance during the delay.
    m_total = total;

    if (!m_started) {
        if (total + kEpsilon < m_delay) return;
        m_started = true;
        // OnStart comes first so it can place the object the tween then
        // starts from (a panel put off screen before it slides in).
        if (!silent && !Fire(m_onStart)) return;
        Startup();
        if (!Live()) return;
    }

    // A started tween taken back into its delay, as a rewind to 0 does, shows its start value.
    const double position = std::max(0.0, total - m_delay);
    int cycle = 0;
    double inCycle = 0.0;
    Locate(position, preferEnd, cycle, inCycle);
    ApplyAt(cycle, inCycle, silent);
    if (!Live() || m_dead) return;

    const bool complete = m_loops >= 0 && total >= full - kEpsilon;
    const double length = CycleDuration();
    // A loop counts as done when its end is shown, even though cycle still names that loop. So a
    // boundary gives the same count whether or not the end was preferred.
    const int loopsDone = complete ? m_loops : (length > kEpsilon && inCycle >= length - kEpsilon ? cycle + 1 : cycle);
    // Moving back from the end lets OnComplete run again when the next loop of a parent sequence
    // replays this tween.
    if (!complete) m_completed = false;
    const bool forward = total >= previous;
    // Silent and backward moves only set the loop count. It may go down, so OnStepComplete runs
    // again when those loops are replayed forwards.
    if (silent || !forward) {
        m_completedLoops = loopsDone;
        return;
    }
    if (!Fire(m_onUpdate)) return;
    // One long step may finish several loops: 0.35 s into 0.1 s loops runs OnUpdate once and
    // OnStepComplete three times. The count goes up before each call, so CompletedLoops() is
    // already right inside it.
    while (m_completedLoops < loopsDone) {
        ++m_completedLoops;
        if (!Fire(m_onStepComplete)) return;
    }
    m_completedLoops = loopsDone;
    if (complete && !m_completed) {
        // Set before the callback, so a Kill(true) inside OnComplete does not run it a second
        // time.
        m_completed = true;
        Fire(m_onComplete);
    }
}

double TweenBody::Step(double dt) {
    // A paused or ended tween uses none of the time.
    if (!IsPlaying()) return dt;
    const double full = FullDuration();
    double to = m_total + dt;
    double leftover = 0.0;
    // At 0.9 s of a 1 s tween, a step of 0.25 s ends it and hands back 0.15 s. Within the
    // tolerance just short of the end, the clock snaps to it and nothing is left over.
    if (std::isfinite(full) && to >= full - kEpsilon) {
        leftover = std::max(0.0, to - full);
        to = full;
    }
    Goto(to, false);
    return leftover;
}

}  // namespace orin::tween
