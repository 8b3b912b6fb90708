// Sequences: where Append, Join, Insert, intervals and callbacks land on the
// timeline, left-over time between steps, loops of whole sequences, kills,
// and the shapes the game's screens build (a tab switch, a pulse).

#include <gtest/gtest.h>

#include "tween_fixture.h"

namespace orin::tween::testing {
namespace {

using SequenceTiming = TweenFixture;

// Append places a step at the end of the timeline, Join at the start of the step appended last,
// and Insert at a given time. Steps may overlap, and the longest reach decides the duration.
TEST_F(SequenceTiming, StepsLandWhereAppendJoinInsertAndIntervalsPutThem) {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    Sequence s = NewSequence();
    s->Append(Linear(&a, 1.0f, 1.0f))         // a: 0 .. 1
        ->Join(Linear(&b, 2.0f, 0.5f))        // b: 0 .. 0.5, with a
        ->AppendInterval(0.5f)                // 1 .. 1.5
        ->AppendCallback(Note("callback"))    // at 1.5
        ->Insert(0.25f, Linear(&c, 1.0f, 1.0f))  // c: 0.25 .. 1.25
        ->Append(Linear(&a, 0.0f, 1.0f))      // a back: 1.5 .. 2.5
        ->OnComplete(Note("complete"));
    EXPECT_FLOAT_EQ(s->Duration(), 2.5f);
    // Four tweens and one callback make five. The interval only moves the end of the timeline and
    // is not counted as a step.
    EXPECT_EQ(s->StepCount(), 5u);

    struct Expect {
        float a, b, c;
    };
    // One row for each frame of 0.25 s. The value of c lags its clock by the insert time: at 0.5
    // it has run 0.25 of its 1 s.
    const Expect expected[] = {
        {0.25f, 1.0f, 0.0f},  // 0.25
        {0.5f, 2.0f, 0.25f},  // 0.5
        {0.75f, 2.0f, 0.5f},  // 0.75
        {1.0f, 2.0f, 0.75f},  // 1.0
        {1.0f, 2.0f, 1.0f},   // 1.25
        {1.0f, 2.0f, 1.0f},   // 1.5: the second tween of a starts from 1
        {0.75f, 2.0f, 1.0f},  // 1.75
        {0.5f, 2.0f, 1.0f},   // 2.0
        {0.25f, 2.0f, 1.0f},  // 2.25
        {0.0f, 2.0f, 1.0f},   // 2.5
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        Frames(1, 0.25);
        SCOPED_TRACE("t=" + std::to_string(0.25 * static_cast<double>(i + 1)));
        EXPECT_NEAR(a, expected[i].a, 1e-5f);
        EXPECT_NEAR(b, expected[i].b, 1e-5f);
        EXPECT_NEAR(c, expected[i].c, 1e-5f);
    }
    // The number after the @ is the frame in which the note ran: 1.5 / 0.25 = 6 for the callback
    // and 2.5 / 0.25 = 10 for the end.
    EXPECT_EQ(log, (std::vector<std::string>{"callback@6", "complete@10"}));
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(manager().BodyCount(), 0u) << "the tweens inside are freed with the sequence";
}

TEST_F(SequenceTiming, AStepThatEndsMidFrameHandsTheRestToTheNext) {
    float a = 0.0f, b = 0.0f;
    NewSequence()->Append(Linear(&a, 1.0f, 0.25f)->OnComplete(Note("a done")))
        ->AppendCallback(Note("between"))
        ->Append(Linear(&b, 1.0f, 0.25f)->OnStart(Note("b start")));
    // The frame is longer than the first tween: a uses 0.25 s, the callback takes no time, and b
    // gets the remaining 0.05 s, which is 0.05 / 0.25 = 0.2 of its way. All three notes fall in
    // the same frame.
    Frames(1, 0.3);
    EXPECT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 0.2f, 1e-5f) << "0.05 s of the frame was left for b";
    EXPECT_EQ(log, (std::vector<std::string>{"a done@1", "between@1", "b start@1"}));
}

TEST_F(SequenceTiming, TweensInsideKeepTheirOwnEaseDelayAndLoops) {
    float a = 0.0f, b = 0.0f;
    Sequence s = NewSequence();
    // b waits 0.25 s, rises until 0.5 and is back at 0.75, still inside a's 1 s, so the duration
    // stays 1. At 0.5 the quadratic ease has a at 0.5^2 = 0.25.
    s->Append(Linear(&a, 1.0f, 1.0f)->SetEase(Ease::InQuad))
        ->Join(Linear(&b, 1.0f, 0.25f)->SetDelay(0.25f)->SetLoops(2, LoopType::Yoyo)->OnComplete(Note("b done")));
    EXPECT_FLOAT_EQ(s->Duration(), 1.0f);
    Frames(2, 0.25);
    EXPECT_NEAR(a, 0.25f, 1e-5f);
    EXPECT_NEAR(b, 1.0f, 1e-5f);
    Frames(1, 0.25);
    EXPECT_NEAR(b, 0.0f, 1e-5f);
    EXPECT_EQ(log, std::vector<std::string>{"b done@3"});
}

TEST_F(SequenceTiming, RestartLoopsRewindTweensThatShareAProperty) {
    // Out and back on one value, looped: each loop must start from the first
    // tween's start, not from where the second one last left it.
    float x = 0.0f;
    int starts = 0;
    Sequence s = NewSequence();
    s->AppendCallback([&] { ++starts; })
        ->Append(Linear(&x, 1.0f, 1.0f))
        ->Append(Linear(&x, 0.5f, 1.0f))
        ->SetLoops(3, LoopType::Restart)
        ->OnStepComplete(Note("loop"));
    // The fourth value is 0, not 0.5: a frame that lands exactly on a loop's end already shows the
    // start of the next loop. Only the last loop has no successor and leaves x at its true end,
    // 0.5.
    const float expected[] = {0.5f, 1.0f, 0.75f, 0.0f, 0.5f, 1.0f, 0.75f, 0.0f, 0.5f, 1.0f, 0.75f, 0.5f};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        Frames(1, 0.5);
        EXPECT_NEAR(x, expected[i], 1e-5f) << "t=" << 0.5 * static_cast<double>(i + 1);
    }
    EXPECT_EQ(starts, 3) << "a callback at the start runs at the start of every loop";
    // A loop is 2 s or 4 frames, and the last one is reported like the others.
    EXPECT_EQ(log, (std::vector<std::string>{"loop@4", "loop@8", "loop@12"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTiming, YoyoLoopsPlayTheTimelineBackwards) {
    float x = 0.0f;
    Sequence s = NewSequence();
    s->Append(Linear(&x, 1.0f, 1.0f))
        ->AppendCallback(Note("middle"))
        ->Append(Linear(&x, 3.0f, 1.0f))
        ->SetLoops(2, LoopType::Yoyo);
    // Forward x goes 0, 1, 3; the second loop runs the same timeline from 2 s back to 0. The
    // callback sits at 1 s, so it is passed in frame 2 and again in frame 6, at 3 s.
    const float expected[] = {0.5f, 1.0f, 2.0f, 3.0f, 2.0f, 1.0f, 0.5f, 0.0f};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        Frames(1, 0.5);
        EXPECT_NEAR(x, expected[i], 1e-5f) << "t=" << 0.5 * static_cast<double>(i + 1);
    }
    // Passed once each way.
    EXPECT_EQ(log, (std::vector<std::string>{"middle@2", "middle@6"}));

    // One frame back across both tweens: the earlier one must have the last word.
    float y = 0.0f;
    NewSequence()->Append(Linear(&y, 1.0f, 1.0f))->Append(Linear(&y, 3.0f, 1.0f))->SetLoops(2, LoopType::Yoyo);
    Frames(1, 2.0);
    EXPECT_NEAR(y, 3.0f, 1e-5f);
    // Going back 1.5 s leaves the timeline at 0.5. The later tween has to be rewound to its start,
    // 1, before the earlier one writes 0.5; in the other order y would end at 1.
    Frames(1, 1.5);
    EXPECT_NEAR(y, 0.5f, 1e-5f);
}

TEST_F(SequenceTiming, OneLongFrameFinishesEveryLoopItCrosses) {
    float x = 0.0f;
    int ends = 0;
    NewSequence()->Append(Linear(&x, 1.0f, 1.0f))->AppendCallback([&] { ++ends; })->SetLoops(-1);
    // 3.5 s cross three loop ends and stop halfway through the fourth loop. The callback has to
    // run for each loop crossed, not once per frame.
    Frames(1, 3.5);
    EXPECT_EQ(ends, 3);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
}

TEST_F(SequenceTiming, TabSwitchCompletedByTheNextSwitch) {
    // Two tabs slide together; the end callback settles them. A new switch
    // first completes the running one.
    Box* current = MakeBox("current");
    Box* target = MakeBox("target");
    auto slide = [&](Box* from, Box* to, float width) {
        // The start callback runs in a later frame, so it captures these references by value;
        // capturing the parameters by reference would leave it with dead locals.
        Ref<Box> f(from), t(to);
        Sequence s = NewSequence();
        // This has to run before the tweens read their start values. Otherwise the incoming box
        // would slide from wherever it was left, 555 in this case, instead of from -width.
        s->OnStart([f, t, width] {
             f->value = 0.0f;
             t->value = -width;
         })
            ->Append(Linear(from, width, 0.4f)->SetEase(Ease::OutCubic))
            ->Join(Linear(to, 0.0f, 0.4f)->SetEase(Ease::OutCubic))
            ->AppendCallback(Note(from->gameObject()->name() + " disappears"));
        return s;
    };
    target->value = 555.0f;  // wherever it was left
    Sequence first = slide(current, target, 1080.0f);
    // A frame of zero length starts the sequence without moving it, so the placed value can be
    // seen unchanged.
    Frames(1, 0.0);
    EXPECT_EQ(target->value, -1080.0f) << "placed by the start callback before it moves";
    Frames(6, 1.0 / 60.0);
    EXPECT_GT(current->value, 0.0f);
    EXPECT_LT(current->value, 1080.0f);

    // Completing jumps both boxes to their ends and still runs the end callback, in frame 7
    // because one and then six frames have passed.
    first->Kill(true);
    EXPECT_EQ(current->value, 1080.0f);
    EXPECT_EQ(target->value, 0.0f);
    EXPECT_EQ(log, std::vector<std::string>{"current disappears@7"});
    // The sequence has already ended, so a repeated kill must not run the callback again.
    first->Kill(true);
    EXPECT_EQ(log.size(), 1u);

    // The negative width turns the slide around: target goes from 0 to -1080 while current comes
    // in from 1080. 0.4 s is 24 frames, so the end falls in frame 7 + 24 = 31.
    Sequence second = slide(target, current, -1080.0f);
    Frames(30, 1.0 / 60.0);
    EXPECT_EQ(target->value, -1080.0f);
    EXPECT_EQ(current->value, 0.0f);
    EXPECT_EQ(log.back(), "target disappears@31");
    EXPECT_FALSE(second.IsActive());
}

TEST_F(SequenceTiming, PulseLoopsWithoutEndAndResetsWhenStopped) {
    // The monologue pulse: a panel and a picture scale up and back, the
    // picture a quarter second behind.
    Box* panel = MakeBox("panel");
    Box* picture = MakeBox("picture");
    Ref<Box> p(panel), q(picture);
    Sequence pulse = NewSequence();
    pulse->OnStart([p, q] {
             p->value = 1.0f;
             q->value = 1.0f;
         })
        ->Append(Linear(panel, 1.2f, 0.5f))
        ->Join(Linear(picture, 1.2f, 0.5f)->SetDelay(0.25f))
        ->Append(Linear(panel, 1.0f, 0.5f))
        ->Join(Linear(picture, 1.0f, 0.5f)->SetDelay(0.25f))
        ->SetLoops(-1, LoopType::Restart)
        ->OnKill([p, q] {
            p->value = 1.0f;
            q->value = 1.0f;
        });
    // The argument asks for one loop, as the endless total would have no useful length. A joined
    // picture ends at 0.25 + 0.5 = 0.75, later than its panel, and two such steps make 1.5.
    EXPECT_FLOAT_EQ(pulse->Duration(false), 1.5f) << "each step lasts until its delayed picture is done";
    std::vector<float> firstLoop, thirdLoop;
    // Six frames of 0.25 s are one loop. Values are stored in pairs, panel at the even and picture
    // at the odd places, so index 3 is the picture at 0.5 s, halfway along its own tween.
    for (int i = 0; i < 6; ++i) {
        Frames(1, 0.25);
        firstLoop.push_back(panel->value);
        firstLoop.push_back(picture->value);
    }
    // Skips the second loop: comparing the first with the third also catches an error that grows
    // from loop to loop.
    Frames(6, 0.25);
    for (int i = 0; i < 6; ++i) {
        Frames(1, 0.25);
        thirdLoop.push_back(panel->value);
        thirdLoop.push_back(picture->value);
    }
    EXPECT_NEAR(firstLoop[0], 1.1f, 1e-5f);
    EXPECT_NEAR(firstLoop[3], 1.1f, 1e-5f) << "the picture follows a quarter second later";
    for (std::size_t i = 0; i < firstLoop.size(); ++i) EXPECT_NEAR(firstLoop[i], thirdLoop[i], 1e-5f) << i;

    // One frame into the fourth loop the panel is away from 1, so the checks after the kill can
    // only pass if the OnKill callback resets it.
    Frames(1, 0.25);
    pulse->Kill();
    EXPECT_EQ(panel->value, 1.0f);
    EXPECT_EQ(picture->value, 1.0f);
    Frames(1, 0.25);
    EXPECT_EQ(manager().BodyCount(), 0u);
}

TEST_F(SequenceTiming, KilledSequenceEndsItsTweensFirst) {
    float x = 0.0f;
    // The handle is kept outside to show that a tween put into a sequence is still active under
    // its own handle until the sequence ends it.
    Tween inner = Linear(&x, 1.0f, 1.0f)->OnKill(Note("inner kill"));
    Sequence s = NewSequence();
    s->Append(inner)->OnKill(Note("sequence kill"))->OnComplete(Note("complete"));
    Frames(1, 0.25);
    EXPECT_TRUE(inner.IsActive());
    // A kill without completion leaves x where it stands, at 0.25, and does not call OnComplete.
    s->Kill();
    EXPECT_FALSE(inner.IsActive());
    EXPECT_EQ(log, (std::vector<std::string>{"inner kill@1", "sequence kill@1"}));
    EXPECT_NEAR(x, 0.25f, 1e-5f);
}

TEST_F(SequenceTiming, KillWithCompletionRunsTheRestOfTheTimeline) {
    float x = 0.0f, y = 0.0f;
    Sequence s = NewSequence();
    s->Append(Linear(&x, 1.0f, 1.0f)->OnComplete(Note("x done")))
        ->AppendCallback(Note("middle"))
        ->Append(Linear(&y, 1.0f, 1.0f)->OnStart(Note("y start")))
        ->SetLoops(-1)
        ->OnComplete(Note("complete"));
    // 1.25 s: frame 4 reached the end of the first tween and, at the same time, ran the callback
    // and started the second.
    Frames(5, 0.25);  // in the second tween of the first loop
    EXPECT_EQ(log, (std::vector<std::string>{"x done@4", "middle@4", "y start@4"}));
    log.clear();
    // An endless sequence has no last loop, so completing finishes only the one in progress. The
    // notes already passed are not repeated, which leaves a single entry.
    s->Kill(true);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"complete@5"});
}

TEST_F(SequenceTiming, ATweenWhoseTargetIsGoneStopsWhileTheRestPlaysOn) {
    Box* gone = MakeBox("gone");
    float x = 0.0f;
    Sequence s = NewSequence();
    s->Append(Linear(gone, 1.0f, 1.0f)->OnComplete(Note("gone done")))
        ->Join(Linear(&x, 1.0f, 1.0f))
        ->OnComplete(Note("complete"));
    Frames(1, 0.25);
    // The destroyed box stops its own tween without its OnComplete and without an error. The
    // timeline keeps its length, so the sequence still completes in frame 4.
    world.Destroy(gone->gameObject());
    Frames(4, 0.25);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"complete@4"});
    EXPECT_TRUE(errors.empty());

    // A sequence's own target ends all of it quietly.
    Box* owner = MakeBox("owner");
    const Ref<Box> ownerRef(owner);
    float y = 0.0f;
    Sequence owned = NewSequence();
    owned->Append(Linear(&y, 1.0f, 1.0f))->SetTarget(owner)->OnKill(Note("never"));
    Frames(1, 0.25);
    // Here the target belongs to the sequence itself, so the whole sequence ends, and neither
    // OnKill nor an error note is logged: the log stays at one entry.
    world.Destroy(owner->gameObject());
    Frames(2, 0.25);
    EXPECT_FALSE(owned.IsActive());
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(DOKill(ownerRef), 0);
}

TEST_F(SequenceTiming, SequencesNestWithTheirOwnLoops) {
    float x = 0.0f;
    int innerLoops = 0;
    Sequence inner = NewSequence();
    inner->Append(Linear(&x, 1.0f, 0.5f))->SetLoops(2, LoopType::Yoyo)->OnStepComplete([&] { ++innerLoops; });
    Sequence outer = NewSequence();
    outer->AppendInterval(0.5f)->Append(inner)->SetDelay(0.5f)->SetLoops(2)->OnComplete(Note("complete"));
    // Two loops of 0.5 s interval plus 1 s for the inner sequence's own two loops. The outer delay
    // is not part of this length and is waited only once, so the end comes at 3.5 s, in frame 14.
    EXPECT_FLOAT_EQ(outer->Duration(), 3.0f);
    // Delay 0.5, interval 0.5, then the inner out-and-back; twice.
    const float expected[] = {0, 0, 0, 0, 0.5f, 1, 0.5f, 0, 0, 0, 0.5f, 1, 0.5f, 0};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        Frames(1, 0.25);
        EXPECT_NEAR(x, expected[i], 1e-5f) << "t=" << 0.25 * static_cast<double>(i + 1);
    }
    EXPECT_EQ(log, std::vector<std::string>{"complete@14"});
    // The inner sequence is rewound for each outer loop and plays its two loops again: 2 * 2 = 4.
    EXPECT_EQ(innerLoops, 4);
}

TEST_F(SequenceTiming, EndedTweensAddNothingAndEmptySequencesEndAtOnce) {
    float x = 0.0f;
    Tween ended = Linear(&x, 1.0f, 1.0f);
    // Ended before it is appended, so it takes no time on the timeline. The sequence then holds
    // only a callback at 0 and completes in its first frame, after that callback.
    ended->Kill();
    Sequence s = NewSequence();
    s->Append(ended)->AppendCallback(Note("only"))->OnComplete(Note("complete"));
    EXPECT_FLOAT_EQ(s->Duration(), 0.0f);
    Frames(1, 0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"only@1", "complete@1"}));
    // A default-made handle refers to no sequence. Calls through it have to be accepted and do
    // nothing, and chaining has to keep working on their result.
    Sequence stale;
    stale->Append(Linear(&x, 2.0f, 1.0f))->AppendInterval(1.0f);
    EXPECT_FALSE(stale.IsActive());
}

}  // namespace
}  // namespace orin::tween::testing
