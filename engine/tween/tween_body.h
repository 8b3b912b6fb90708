#pragma once
// One tween as the TweenManager keeps it: timing (delay, duration, loops,
// ease), the callbacks, and what it moves: one value through a Tweener, or,
// in the SequenceBody subclass, a timeline of other tweens and callbacks.
// Callers reach it through a Tween handle (`tween->SetEase(...)`); the
// manager steps it in the frame's tween phase; a sequence steps the tweens it
// holds. All callbacks run on the main thread, inside the tween phase or
// inside the Kill call that caused them.
//
// Timing: a tween waits its delay, starts (OnStart, then it reads its start
// value), plays its loops and completes (OnComplete, then OnKill). Its clock
// is a position in seconds, so a frame that ends a delay, a loop or a step of
// a sequence hands the rest of its time to what follows.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tweener.h"

namespace orin::tween {

enum class LoopType : int {
    Restart = 0,      // every loop starts again from the start value
    Yoyo = 1,         // every other loop plays backwards
    Incremental = 2,  // every loop continues from where the last one ended
};

class TweenManager;
class SequenceBody;

class TweenBody {
public:
    using Callback = std::function<void()>;

    virtual ~TweenBody();
    TweenBody(const TweenBody&) = delete;
    TweenBody& operator=(const TweenBody&) = delete;

    // Settings; each answers the tween's handle so calls chain. Timing
    // settings (delay, loops, relative) are fixed once the tween has started
    // or was put into a sequence.
    Tween SetEase(Ease ease);
    Tween SetDelay(float seconds);
    // `loops` plays: -1 without end; 0 counts as 1.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is added to the start value instead of replacing it.
    Tween SetRelative(bool relative = true);
    // The object the tween belongs to: once it is destroyed the tween ends
    // quietly (no callback runs), and DOKill(target) finds it.
    Tween SetTarget(Ref<Object> target);
    // Plays on unscaled time, unaffected by the world's time scale.
    Tween SetIgnoreTimeScale(bool ignore = true);

    Tween OnStart(Callback callback);         // once, when the delay is over
    Tween OnUpdate(Callback callback);        // after every step that moved it
    Tween OnStepComplete(Callback callback);  // at the end of every loop
    Tween OnComplete(Callback callback);      // when the last loop ends
    Tween OnKill(Callback callback);          // when it ends for any reason but its target's loss

    // Ends the tween. With `complete` it first jumps to its end state and
    // runs OnComplete (a tween with endless loops ends its current loop).
    // Tweens inside a sequence end with their sequence.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    // False for an ended tween (and the inert tween a stale handle leads to).
    bool IsActive() const { return Live(); }
    bool IsPlaying() const { return Live() && !m_paused; }
    bool IsNested() const { return m_parent != nullptr; }
    bool IsSequence() const { return m_kind == Kind::Sequence; }
    bool HasStarted() const { return m_started; }
    // Without the delay; infinity for endless loops.
    float Duration(bool includeLoops = true) const;
    // Seconds played since the delay ended (within the current loop when
    // `includeLoops` is false).
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const { return m_completedLoops; }

    Ease ease() const { return m_ease; }
    float delay() const { return static_cast<float>(m_delay); }
    int loops() const { return m_loops; }
    LoopType loopType() const { return m_loopType; }
    const Ref<Object>& target() const { return m_target; }
    Tween handle() const;

protected:
    enum class Kind : int { Tweener = 0, Sequence = 1 };

    TweenBody(TweenManager& manager, TweenId id, Kind kind);

    bool Live() const { return !m_inert && !m_killed; }
    bool TargetAlive() const { return m_target.GetHandle().IsNull() || m_target.IsAlive(); }
    // Runs a callback; false when the tween ended meanwhile.
    bool Fire(const Callback& callback);

    // One loop's length.
    virtual double CycleDuration() const { return m_duration; }
    // Reads start values (a tweener) or orders the timeline (a sequence).
    virtual void Startup();
    // Shows loop `cycle` at `position` seconds into it.
    virtual void ApplyAt(int cycle, double position, bool silent);
    virtual void MarkKilled();
    virtual void NotifyKilled();

    // Delay plus all loops; infinity for endless loops.
    double FullDuration() const;
    // Moves the tween to `total` seconds of its own clock (delay included)
    // and shows it there. Silent moves (a sequence rewinding for its next
    // loop) run no callbacks. `preferEnd` shows a loop boundary as the end
    // of the loop before it rather than the start of the next.
    void Goto(double total, bool silent, bool preferEnd = false);
    void Locate(double position, bool preferEnd, int& cycle, double& inCycle) const;
    // A setting that may no longer change (started or nested).
    bool Locked() const { return m_started || m_parent != nullptr; }

    TweenManager& m_manager;
    TweenId m_id;
    Kind m_kind;
    bool m_inert = false;

private:
    friend class TweenManager;
    friend class SequenceBody;

    // Advances a top-level tween; answers the part of dt it did not use
    // (what was left once it completed).
    double Step(double dt);

    std::unique_ptr<Tweener> m_tweener;
    double m_duration = 0.0;
    double m_delay = 0.0;
    int m_loops = 1;
    LoopType m_loopType = LoopType::Restart;
    Ease m_ease = Ease::Linear;
    bool m_relative = false;
    bool m_ignoreTimeScale = false;
    Ref<Object> m_target;

    Callback m_onStart;
    Callback m_onUpdate;
    Callback m_onStepComplete;
    Callback m_onComplete;
    Callback m_onKill;

    SequenceBody* m_parent = nullptr;
    double m_total = 0.0;     // own clock, delay included
    int m_completedLoops = 0;
    bool m_started = false;
    bool m_completed = false;
    bool m_paused = false;
    bool m_killed = false;
    bool m_ending = false;    // inside Kill
    bool m_dead = false;      // a nested tween whose target is gone
    std::uint64_t m_bornFrame = 0;  // made in this frame before the tween phase
};

}  // namespace orin::tween
