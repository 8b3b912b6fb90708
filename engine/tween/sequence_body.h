#pragma once
// A tween made of other tweens: a list of steps on one timeline, each step a
// set of tweens (and callbacks) that start together. Append starts a step
// where the sequence currently ends, Join adds to the last step, Insert
// starts a step at a given time. The sequence owns the tweens put into it:
// it plays them from its own clock, with its ease and loops, and they end
// with it. Built before it starts; it starts on the frame after it was made,
// like any tween.

#include <vector>

#include "engine/tween/tween_body.h"

namespace orin::tween {

class SequenceBody final : public TweenBody {
public:
    SequenceBody(TweenManager& manager, TweenId id);
    ~SequenceBody() override;

    Sequence Append(Tween tween);
    Sequence Join(Tween tween);
    Sequence Insert(float atTime, Tween tween);
    Sequence AppendInterval(float seconds);
    Sequence AppendCallback(Callback callback);
    Sequence InsertCallback(float atTime, Callback callback);

    // The settings of every tween, answering the sequence so building chains.
    // A sequence has no value of its own: SetRelative and incremental loops
    // are not for sequences.
    Sequence SetEase(Ease ease);
    Sequence SetDelay(float seconds);
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart);
    Sequence SetTarget(Ref<Object> target);
    Sequence SetIgnoreTimeScale(bool ignore = true);
    Sequence OnStart(Callback callback);
    Sequence OnUpdate(Callback callback);
    Sequence OnStepComplete(Callback callback);
    Sequence OnComplete(Callback callback);
    Sequence OnKill(Callback callback);

    std::size_t StepCount() const { return m_steps.size(); }
    Sequence handle() const;

protected:
    double CycleDuration() const override { return m_length; }
    void Startup() override;
    void ApplyAt(int cycle, double position, bool silent) override;
    void MarkKilled() override;
    void NotifyKilled() override;

private:
    friend class TweenManager;

    struct Step {
        double start;
        double length;
    };
    struct Element {
        std::size_t step;
        TweenBody* tween;   // nullptr: a callback
        Callback callback;
    };

    // Checks shared by the building calls; false for an ended sequence.
    bool CanBuild(const char* call) const;
    // Takes `tween` in; nullptr when it adds nothing (it has ended).
    TweenBody* Adopt(const Tween& tween, const char* call);
    void AddElement(double start, TweenBody* tween, Callback callback, bool newStep, double length);
    double StartOf(const Element& e) const { return m_steps[e.step].start; }

    // Plays the timeline from the current inner position to `to`; false when
    // the sequence ended meanwhile.
    bool MoveInner(double to, bool silent);
    bool MoveTween(TweenBody& tween, double local, bool silent);
    // Puts every started tween back to its start, latest first, so the
    // earliest start value wins where tweens share a property.
    void Rewind();
    double InnerPosition(int cycle, double position) const;

    std::vector<Step> m_steps;
    std::vector<Element> m_elements;
    std::vector<std::size_t> m_order;  // elements by start time, from Startup
    double m_length = 0.0;
    double m_inner = -1.0;  // inner position shown; negative: a fresh loop
    int m_cycle = 0;        // loop the inner position belongs to
};

}  // namespace orin::tween
