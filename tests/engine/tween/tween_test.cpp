// Timing of single tweens: frames, delays, loops, the left-over time of a
// frame, kills with and without completing, targets that go away, time scale.

#include <gtest/gtest.h>

#include <stdexcept>

#include "tween_fixture.h"

namespace orin::tween::testing {
namespace {

// Steps a world by hand and compares three things after each run of frames: the tweened value,
// whether the handle is still active, and a log of callbacks. A test builds its tweens, sets them
// up through chained calls, then calls Frames, which is what starts and advances them; explicit
// kills act at once, between frames. Log entries carry the frame count, so one comparison checks
// both the order and the timing of callbacks. The fixture gives each test a new world, so the
// first step is frame 1. Many tests step by 0.25 or 0.5 s, which binary floats hold exactly, so
// expected values can be worked out by hand.
constexpr double kFrame = 1.0 / 60.0;

using TweenTiming = TweenFixture;

TEST_F(TweenTiming, OneSecondTweenEndsExactlyOnTheSixtiethFrame) {
    float x = 0.0f;
    Tween t = Linear(&x, 10.0f, 1.0f)->OnComplete(Note("complete"))->OnKill(Note("kill"));
    Frames(30, kFrame);
    EXPECT_NEAR(x, 5.0f, 1e-3f);
    // Frame 59 is the last on which the tween may be active, with x near 9.83. As 1/60 has no
    // exact binary form, the next step checks that rounding in the sum neither ends it early nor
    // costs an extra frame.
    Frames(29, kFrame);
    EXPECT_TRUE(t.IsActive());
    EXPECT_LT(x, 10.0f);
    Frames(1, kFrame);
    EXPECT_EQ(x, 10.0f) << "lands exactly on the end value";
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(log, (std::vector<std::string>{"complete@60", "kill@60"}));
    // Further frames must not repeat either callback, so the log stays at two entries.
    Frames(5, kFrame);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(manager().BodyCount(), 0u) << "an ended tween is freed";

    // Three frames of 0.9 s add up to a hair less than a 2.7 s tween in
    // floats; it still ends on the third.
    float y = 0.0f;
    Tween t2 = Linear(&y, 1.0f, 2.7f);
    Frames(3, 0.9);
    EXPECT_EQ(y, 1.0f);
    EXPECT_FALSE(t2.IsActive());
}

// Made inside a frame, a tween shows its start that frame and then takes its
// whole duration in world time; made between frames, the next frame advances it.
class MakesTweenInUpdate : public Component {
public:
    float x = 0.0f;
    // Zero stands for "no tween made yet". That works because the first step already counts as
    // frame 1, so a stored frame count is not zero.
    std::uint64_t madeAt = 0;
    std::uint64_t endedAt = 0;
    // Counts setter calls, because x alone cannot show that the start state was written: it is 0
    // before and after that write.
    int writes = 0;

protected:
    void Update() override {
        if (madeAt == 0) {
            madeAt = world().time().frameCount;
            // The lambdas hold a bare this and no target is passed, so the component has to
            // outlive the tween. Here its object stays in the world for the whole test.
            To([this] { return x; }, [this](float v) { x = v; ++writes; }, 1.0f, 0.5f)
                ->OnComplete([this] { endedAt = world().time().frameCount; });
        }
    }
};

TEST_F(TweenTiming, TweenMadeDuringAFrameTakesItsDurationFromThatFrame) {
    auto* maker = world.CreateObject("maker")->AddComponent<MakesTweenInUpdate>();
    Frames(1, kFrame);
    EXPECT_EQ(maker->madeAt, 1u);
    EXPECT_EQ(maker->writes, 1) << "the start state is shown in the frame it was made";
    EXPECT_EQ(maker->x, 0.0f);
    Frames(40, kFrame);
    EXPECT_EQ(maker->endedAt, 31u) << "30 frames of 1/60 s after frame 1";

    // 41 frames have run by now. This tween is made between frames, so frame 42 already advances
    // it, and its 30 frames end on 41 + 30 = 71.
    float y = 0.0f;
    Linear(&y, 1.0f, 0.5f)->OnComplete(Note("between"));
    Frames(30, kFrame);
    EXPECT_EQ(log, std::vector<std::string>{"between@71"});
}

TEST_F(TweenTiming, DelayHandsItsLeftOverTimeToTheTween) {
    float x = 0.0f;
    Linear(&x, 1.0f, 1.0f)->SetDelay(0.25f)->OnStart(Note("start"));
    // Two frames reach 0.2 s, still inside the 0.25 s delay, so neither the setter's effect nor
    // OnStart may show yet.
    Frames(2, 0.1);
    EXPECT_EQ(x, 0.0f);
    EXPECT_TRUE(log.empty());
    Frames(1, 0.1);
    EXPECT_NEAR(x, 0.05f, 1e-5f) << "0.3 s minus the 0.25 s delay";
    EXPECT_EQ(log, std::vector<std::string>{"start@3"});
}

TEST_F(TweenTiming, OnStartRunsBeforeTheStartValueIsRead) {
    Box* box = MakeBox();
    box->value = -100.0f;
    Tween t = Linear(box, 20.0f, 1.0f);
    t->OnStart([box] { box->value = 10.0f; });
    // A frame of no length starts the tween without moving it, which makes the value set by
    // OnStart visible on its own.
    Frames(1, 0.0);
    EXPECT_EQ(box->value, 10.0f);
    // Half of the way from 10 to 20 is 15. Had the getter run before OnStart, the start would be
    // -100 and the halfway value -40.
    Frames(2, 0.25);
    EXPECT_NEAR(box->value, 15.0f, 1e-5f);
}

TEST_F(TweenTiming, LoopsRestartYoyoAndIncrement) {
    struct Case {
        LoopType type;
        int loops;
        // value after each 0.5 s of a 0 -> 1 tween of 1 s
        std::vector<float> values;
        // The last loop counts as well, so a tween of three loops reports three step completions.
        int stepCompletes;
    };
    // Each row has seven samples, up to 3.5 s, while the longest tween lasts 3 s, so the tail
    // shows that the final value holds. Two yoyo loops end at 0 because the second runs backwards.
    // Incremental loops start where the last one ended, so the third goes from 2 to 3.
    const Case cases[] = {
        {LoopType::Restart, 3, {0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}, 3},
        {LoopType::Yoyo, 3, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}, 3},
        {LoopType::Yoyo, 2, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f}, 2},
        {LoopType::Incremental, 3, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.0f}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("loop type " + std::to_string(static_cast<int>(c.type)) + " x" + std::to_string(c.loops));
        float x = 0.0f;
        int stepCompletes = 0;
        // The callbacks refer to locals of this loop pass, so the tween has to end before the pass
        // does. The seven samples see to that.
        Tween t = Linear(&x, 1.0f, 1.0f)->SetLoops(c.loops, c.type)->OnStepComplete([&] { ++stepCompletes; });
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            Frames(1, 0.5);
            // A restart loop's boundary shows the start of the next loop.
            EXPECT_NEAR(x, c.values[i], 1e-5f) << "after " << 0.5 * static_cast<double>(i + 1) << " s";
        }
        EXPECT_EQ(stepCompletes, c.stepCompletes);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTiming, OneLongFrameCrossesSeveralLoops) {
    float x = 0.0f;
    int stepCompletes = 0;
    Linear(&x, 1.0f, 1.0f)->SetLoops(4, LoopType::Restart)->OnStepComplete([&] { ++stepCompletes; })
        ->OnComplete(Note("complete"));
    // 2.5 s crosses the loop ends at 1 s and 2 s, giving two step completions, and leaves 0.5 s
    // for the third loop.
    Frames(1, 2.5);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    EXPECT_EQ(stepCompletes, 2);
    // Far more time than the 1.5 s that remain: the last two loops each report their completion,
    // the value stops at 1 and the surplus is dropped.
    Frames(1, 10.0);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(stepCompletes, 4);
    EXPECT_EQ(log, std::vector<std::string>{"complete@2"});
}

TEST_F(TweenTiming, EndlessLoopsNeverCompleteUntilKilledWithCompletion) {
    struct Case {
        LoopType type;
        double played;
        float valueAfterKill;  // the end of the loop that was playing
    };
    const Case cases[] = {
        {LoopType::Restart, 100.25, 1.0f},
        {LoopType::Yoyo, 100.25, 1.0f},   // an even loop plays forwards
        {LoopType::Yoyo, 101.25, 0.0f},   // an odd one backwards, back to the start
        {LoopType::Incremental, 2.25, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("loop type " + std::to_string(static_cast<int>(c.type)) + " after " + std::to_string(c.played));
        // The cases share the fixture's log and world. The log is emptied for each one, but the
        // frame count runs on, which is why the expected entries below take their frame from the
        // world.
        log.clear();
        float x = 0.0f;
        Tween t = Linear(&x, 1.0f, 1.0f)->SetLoops(-1, c.type)->OnComplete(Note("complete"))->OnKill(Note("kill"));
        EXPECT_TRUE(std::isinf(t->Duration()));
        // The played times are multiples of 0.25, so the division is exact and the cast loses no
        // frame: 100.25 s gives 401 frames.
        Frames(static_cast<int>(c.played / 0.25), 0.25);
        EXPECT_TRUE(t.IsActive());
        EXPECT_TRUE(log.empty());
        // With no last loop to jump to, a completing kill finishes the loop being played. After
        // 2.25 s of incremental loops that is the third, running from 2 to 3.
        t->Kill(true);
        EXPECT_NEAR(x, c.valueAfterKill, 1e-5f);
        const std::string frame = std::to_string(world.time().frameCount);
        EXPECT_EQ(log, (std::vector<std::string>{"complete@" + frame, "kill@" + frame}));
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTiming, RelativeTweensAddToTheirStart) {
    float angle = 30.0f;
    Linear(&angle, 360.0f, 1.0f)->SetRelative()->SetLoops(2, LoopType::Restart);
    Frames(2, 0.25);
    EXPECT_NEAR(angle, 210.0f, 1e-4f);
    // Eight frames in all make 2 s, the end of the second loop, at 30 + 360 = 390. A start read
    // again at 390 would lead to 750.
    Frames(6, 0.25);
    EXPECT_NEAR(angle, 390.0f, 1e-4f) << "each restart begins from the value captured at the start";
}

TEST_F(TweenTiming, KillStopsWhereItIsOrJumpsToTheEnd) {
    float a = 0.0f, b = 0.0f;
    Tween ta = Linear(&a, 1.0f, 1.0f)->OnComplete(Note("a complete"))->OnKill(Note("a kill"));
    Tween tb = Linear(&b, 1.0f, 1.0f)->SetDelay(5.0f)->OnStart(Note("b start"))->OnComplete(Note("b complete"))
                   ->OnKill(Note("b kill"));
    Frames(1, 0.25);
    ta->Kill();
    EXPECT_NEAR(a, 0.25f, 1e-5f);
    tb->Kill(true);
    EXPECT_EQ(b, 1.0f) << "a tween still in its delay jumps to its end too";
    // A completing kill runs the callbacks that were still due in their usual order, so b's
    // OnStart comes first although its delay never ran out. A plain kill logs no completion.
    EXPECT_EQ(log, (std::vector<std::string>{"a kill@1", "b start@1", "b complete@1", "b kill@1"}));
    // Stale handles lead to the inert tween: every call is ignored.
    ta->Kill(true);
    ta->SetEase(Ease::OutBack)->OnComplete(Note("never"))->SetLoops(3);
    // These frames would have carried a to its end at 1 s had the tween lived on. They also show
    // that the callback set through the stale handle was not stored.
    Frames(4, 0.25);
    EXPECT_NEAR(a, 0.25f, 1e-5f);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_FALSE(Tween().IsActive());
    Tween()->Kill();
}

TEST_F(TweenTiming, CallbacksMayKillTheirOwnTween) {
    float x = 0.0f;
    // Declared before it is assigned because the callback captures the handle by reference and
    // uses it later, when a frame runs.
    Tween t;
    t = Linear(&x, 1.0f, 1.0f)->OnUpdate([&] {
        if (x >= 0.5f) t->Kill(true);
    })->OnComplete(Note("complete"))->OnKill(Note("kill"));
    // The second frame brings x to 0.5 and triggers the kill from inside the update. The third
    // shows that the tween is not advanced or completed again.
    Frames(3, 0.25);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"complete@2", "kill@2"}));
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTiming, TweenOfADestroyedTargetEndsQuietly) {
    Box* box = MakeBox();
    Box* other = MakeBox("other");
    // The raw box pointer must not be used once the object is gone, so later checks ask this
    // reference instead.
    const Ref<Box> ref(box);
    int reads = 0, writes = 0;
    Tween t = To([ref, &reads] { ++reads; return ref->value; },
                 [ref, &writes](float v) { ++writes; ref->value = v; }, 1.0f, 1.0f, ref)
                  ->OnComplete(Note("complete"))->OnKill(Note("kill"));
    Tween u = Linear(other, 1.0f, 1.0f);
    Frames(1, 0.25);
    world.Destroy(box->gameObject());
    Frames(1, 0.25);  // it is destroyed at the end of this frame
    EXPECT_FALSE(ref.IsAlive());
    // Taken after the frame in which the object dies, as the tween may still write during that
    // frame. From here on the count has to stand still.
    const int writesWhileAlive = writes;
    Frames(8, 0.25);
    EXPECT_FALSE(t.IsActive());
    // The start value is read once, when the tween starts, and not again on later frames.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(writes, writesWhileAlive) << "no setter call once the object is gone";
    EXPECT_TRUE(log.empty()) << "no callback runs for an object that is gone";
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(other->value, 1.0f) << "other tweens go on";
    t->Kill(true);
    EXPECT_FALSE(u.IsActive());
}

TEST_F(TweenTiming, KillByTargetFindsOnlyThatTargetsTweens) {
    Box* a = MakeBox("a");
    Box* b = MakeBox("b");
    Linear(a, 1.0f, 1.0f);
    Linear(a, 2.0f, 1.0f)->SetDelay(3.0f);
    Linear(b, 1.0f, 1.0f);
    Frames(2, 0.25);
    EXPECT_TRUE(IsTweening(a));
    // The count includes the tween still in its 3 s delay. Completing in creation order writes 1
    // and then 2; the reverse order would leave 1.
    EXPECT_EQ(DOKill(a, true), 2);
    EXPECT_EQ(a->value, 2.0f) << "both completed, in the order they were made";
    EXPECT_FALSE(IsTweening(a));
    EXPECT_TRUE(IsTweening(b));
    EXPECT_NEAR(b->value, 0.5f, 1e-5f);
    EXPECT_EQ(DOKill(a), 0);
    EXPECT_EQ(DOKill(nullptr), 0);
    EXPECT_EQ(KillAll(), 1);
    EXPECT_EQ(manager().ActiveCount(), 0u);
}

TEST_F(TweenTiming, ScaledAndUnscaledTime) {
    float scaled = 0.0f, unscaled = 0.0f;
    Linear(&scaled, 1.0f, 1.0f);
    Linear(&unscaled, 1.0f, 1.0f)->SetIgnoreTimeScale();
    world.time().timeScale = 0.0f;
    Frames(2, 0.25);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-5f);
    // The 0.25 s frame counts as 0.5 s for the scaled tween, which has not moved so far, while the
    // unscaled one goes from 0.5 to 0.75.
    world.time().timeScale = 2.0f;
    Frames(1, 0.25);
    EXPECT_NEAR(scaled, 0.5f, 1e-5f);
    EXPECT_NEAR(unscaled, 0.75f, 1e-5f);
}

TEST_F(TweenTiming, PausedTweensHoldTheirPlace) {
    float x = 0.0f;
    Tween t = Linear(&x, 1.0f, 1.0f);
    Frames(1, 0.25);
    t->Pause();
    // A whole second passes while paused. None of it is made up later: after Play the value goes
    // from 0.25 to 0.5 in one frame.
    Frames(4, 0.25);
    EXPECT_NEAR(x, 0.25f, 1e-5f);
    EXPECT_FALSE(t->IsPlaying());
    t->Play();
    Frames(1, 0.25);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
}

TEST_F(TweenTiming, ZeroDurationEndsOnItsFirstFrame) {
    float x = 0.0f;
    Tween t = Linear(&x, 7.0f, 0.0f)->OnComplete(Note("complete"));
    Frames(1, kFrame);
    EXPECT_EQ(x, 7.0f);
    // Frame 1, not 0: even without a duration the tween waits for a frame to complete instead of
    // doing so when it is made.
    EXPECT_EQ(log, std::vector<std::string>{"complete@1"});
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTiming, EasesShapeTheValuesAndVectorsColoursMoveAsAWhole) {
    Vec2 p{0.0f, 10.0f};
    Vec3 s{1.0f, 1.0f, 1.0f};
    Color c = Color::White();
    To([&] { return p; }, [&](Vec2 v) { p = v; }, Vec2{100.0f, 0.0f}, 1.0f)->SetEase(Ease::OutQuad);
    To([&] { return s; }, [&](Vec3 v) { s = v; }, Vec3{2.0f, 3.0f, 1.0f}, 1.0f)->SetEase(Ease::InQuad);
    To([&] { return c; }, [&](Color v) { c = v; }, Color{1.0f, 0.0f, 0.0f, 0.5f}, 1.0f)->SetEase(Ease::Linear);
    // At half time OutQuad gives 0.75, so p.x is 75 and p.y is 10 - 7.5 = 2.5. InQuad gives 0.25,
    // so s.y is 1 + 2 * 0.25 = 1.5. The linear alpha goes from 1 towards 0.5 and stands at 0.75.
    Frames(2, 0.25);
    EXPECT_NEAR(p.x, 75.0f, 1e-3f);
    EXPECT_NEAR(p.y, 2.5f, 1e-4f);
    EXPECT_NEAR(s.x, 1.25f, 1e-5f);
    EXPECT_NEAR(s.y, 1.5f, 1e-5f);
    EXPECT_NEAR(c.g, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.75f, 1e-5f);
    // The default ease of new tweens is the manager's.
    manager().SetDefaultEase(Ease::InCubic);
    float x = 0.0f;
    To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f);
    // InCubic at half time is 0.5 cubed, 0.125; no SetEase call is made, so the value can only
    // come from the default.
    Frames(2, 0.25);
    EXPECT_NEAR(x, 0.125f, 1e-5f);
}

TEST_F(TweenTiming, AFailingSetterIsReportedAndOnlyItsTweenEnds) {
    float x = 0.0f;
    Tween bad = To([] { return 0.0f; }, [](float) { throw std::runtime_error("no such image"); }, 1.0f, 1.0f);
    Linear(&x, 1.0f, 1.0f);
    Frames(4, 0.25);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(x, 1.0f);
    // One report over four frames means the tween was ended by its first throw. This has to be an
    // ASSERT because the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no such image"), std::string::npos);
}

TEST_F(TweenTiming, StaleHandlesNeverReachATweenThatReusedTheirSlot) {
    float x = 0.0f, y = 0.0f;
    Tween old = Linear(&x, 1.0f, 1.0f);
    old->Kill();
    Frames(1, 0.25);  // frees it
    Tween fresh = Linear(&y, 1.0f, 1.0f);
    // Checks that the slot really is reused. Without that, the kill through the old handle below
    // would prove nothing.
    EXPECT_EQ(fresh.id().slot, old.id().slot);
    old->Kill();
    EXPECT_TRUE(fresh.IsActive());
    // And a handle of another world reaches nothing.
    {
        World other;
        EXPECT_FALSE(fresh.IsActive());
    }
    // The second world became the current one when it was built, and handles are looked up in the
    // current world. The first has to be made current again before fresh can be found.
    world.MakeCurrent();
    EXPECT_TRUE(fresh.IsActive());
    // Churn: many short tweens leave nothing behind.
    for (int i = 0; i < 200; ++i) Linear(&x, 1.0f, 0.1f * static_cast<float>(i % 7));
    // The longest of the short tweens lasts 0.6 s and fresh lasts 1 s, so 2.5 s is enough to end
    // and free them all.
    Frames(10, 0.25);
    EXPECT_EQ(manager().BodyCount(), 0u);
}

TEST_F(TweenTiming, MisusesAreProgrammerErrors) {
    // Makes a failed assertion throw an AssertionError while in scope, so that its message can be
    // caught and compared.
    ScopedThrowingAsserts throwing;
    float x = 0.0f;
    Tween started = Linear(&x, 1.0f, 1.0f);
    // One step of 0.25 s leaves this tween started but unfinished. No frame runs after this, so it
    // stays in that state for every case.
    Frames(1, 0.25);
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Tween::SetDelay(): the tween has started or is in a sequence", [&] { started->SetDelay(1.0f); }},
        {"Tween::SetLoops(): the tween has started or is in a sequence", [&] { started->SetLoops(2); }},
        {"Sequence::Append(): the tween has already started", [&] { NewSequence()->Append(started); }},
        {"Sequence::Join(): a tween with endless loops cannot be in a sequence",
         [&] { NewSequence()->Join(Linear(&x, 1.0f, 1.0f)->SetLoops(-1)); }},
        {"Sequence::SetLoops(): incremental loops need a single tween",
         [&] { NewSequence()->SetLoops(2, LoopType::Incremental); }},
        {"Sequence::SetRelative(): a sequence has no value of its own", [&] { NewSequence()->TweenBody::SetRelative(); }},
        {"Tween::Kill(): the tween is in a sequence; kill the sequence", [&] {
             Tween inner = Linear(&x, 1.0f, 1.0f);
             NewSequence()->Append(inner);
             inner->Kill();
         }},
        {"Sequence::Append(): the tween is already in a sequence", [&] {
             Tween inner = Linear(&x, 1.0f, 1.0f);
             NewSequence()->Append(inner);
             NewSequence()->Append(inner);
         }},
        {"Sequence::Append(): a sequence cannot hold itself", [&] {
             Sequence s = NewSequence();
             s->Append(s);
         }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only if the call returned normally. It records a failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "no assertion: " << c.message;
        } catch (const AssertionError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace orin::tween::testing
