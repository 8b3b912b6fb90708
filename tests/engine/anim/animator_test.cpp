/*
 * Checks how an Animator moves between states, shows sprites and sends clip events. The fixture
 * builds a controller whose slots start empty, lays an override controller over it, and puts a
 * receiver and an animator on one object. A test fills a slot with a made-up clip, starts it by
 * trigger or with Play, and steps the world. It then compares the sprites collected in shown and
 * the calls noted by the receiver. Most steps last 1/60 s, so a clip frame at 10 fps takes six of
 * them and the expected sprites can be counted by hand.
 */
#include "engine/anim/animator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/anim/animator_override_controller.h"
#include "engine/core/world.h"

namespace orin::anim {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr double kFrame = 1.0 / 60.0;

// Stands for the game's animated popover: the clip events call into it.
class Receiver final : public Component {
public:
    // Calls in the order they arrived, as text. The end event adds the world's frame count, so a
    // test can check when it came as well as that it came.
    std::vector<std::string> calls;
    // Runs inside the event call, so a test can disturb the animator in the middle of its own
    // step.
    std::function<void()> onEnd;

    void OnAnimationEnd() {
        calls.push_back("end@" + std::to_string(world().time().frameCount));
        // Calling an empty std::function throws, and most tests leave this one unset.
        if (onEnd) onEnd();
    }
    void PlayEffectSound(const std::string& name) { calls.push_back("sound:" + name); }
    void Mark(int n) { calls.push_back("mark" + std::to_string(n)); }

protected:
    // Clip events find a method by its string, so the names here must match those in the test
    // clips.
    void Methods(MethodMap& m) override {
        m("OnAnimationEnd", &Receiver::OnAnimationEnd);
        m("PlayEffectSound", &Receiver::PlayEffectSound);
        m("Mark", &Receiver::Mark);
    }
};

// Makes a clip whose sprites are name_000, name_001 and so on. The fixed "00" gives three digits
// only up to ten frames.
std::shared_ptr<const AnimationClip> Clip(std::string name, float rate, bool loop, int frames,
                                          std::vector<AnimationEvent> events = {}) {
    std::vector<std::string> names;
    for (int i = 0; i < frames; ++i) names.push_back(name + "_00" + std::to_string(i));
    // The name is moved only here, after the loop has built the sprite names from it.
    return std::make_shared<const AnimationClip>(std::move(name), rate, loop, std::move(names), std::move(events));
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
        base = std::make_shared<AnimatorController>();
        // The third field names the state that follows when the clip ends, and an empty one means
        // none. So anim_door returns to Idle by itself, while spin leaves through the "stop"
        // trigger.
        base->AddState({"Idle", "Idle_Empty", "", 1.0f});
        base->AddState({"anim_door", "anim_door_Empty", "Idle", 1.0f});
        base->AddState({"spin", "spin_Empty", "", 1.0f});
        base->AddTransition({"*", "anim_door", "anim_door"});
        base->AddTransition({"*", "spin", "spin"});
        base->AddTransition({"spin", "stop", "Idle"});
        controller = std::make_shared<AnimatorOverrideController>(base);

        object = world.CreateObject("Popover");
        receiver = object->AddComponent<Receiver>();
        animator = object->AddComponent<Animator>();
        animator->SetFrameTarget([this](std::string_view sprite) { shown.emplace_back(sprite); });
        animator->SetController(controller);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }

    World world;
    std::vector<std::string> reports;
    std::shared_ptr<AnimatorController> base;
    std::shared_ptr<AnimatorOverrideController> controller;
    // Borrowed pointers to what the world created; the fixture deletes none of them.
    GameObject* object = nullptr;
    Receiver* receiver = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> shown;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndShowsNothingForAnEmptySlot) {
    // Setting a controller enters no state yet; the first step does that.
    EXPECT_EQ(animator->CurrentStateName(), "");
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // Idle's slot holds no clip, and a state with nothing to play counts as finished.
    EXPECT_TRUE(animator->IsFinished());
    EXPECT_TRUE(shown.empty());
}

// A 10 fps clip of 10 frames, entered by its trigger: one frame to enter,
// then one second to its end event.
TEST_F(AnimatorTest, TriggerPlaysTheSlotsClipAndItsEventsAtTheirFrames) {
    // Event frame 10 is one past the last index, 9, so it falls due when the full second is over.
    controller->SetClip("anim_door_Empty",
                        Clip("door", 10.0f, false, 10,
                             {{3, "PlayEffectSound", std::string("efm_door")}, {10, "OnAnimationEnd", {}}}));
    Frames(1);
    animator->SetTrigger("anim_door");
    Frames(1);
    // The clip's zero point. Ten frames of six steps each put the end event 60 steps after it.
    const auto entered = world.time().frameCount;
    EXPECT_EQ(animator->CurrentStateName(), "anim_door");
    EXPECT_FALSE(animator->IsTriggerSet("anim_door")) << "the transition used the trigger";
    EXPECT_THAT(shown, ElementsAre("door_000"));
    // Event frame 3 is due after 3 x 6 = 18 steps, so after 17 nothing may have been sent.
    Frames(17);
    EXPECT_TRUE(receiver->calls.empty());
    Frames(1);  // 18 frames: 0.3 s
    EXPECT_THAT(receiver->calls, ElementsAre("sound:efm_door"));
    EXPECT_EQ(animator->CurrentSprite(), "door_003");
    Frames(42);
    EXPECT_THAT(receiver->calls,
                ElementsAre("sound:efm_door", "end@" + std::to_string(entered + 60)));
    EXPECT_EQ(shown.size(), 10u) << "each frame shown once, in order";
    EXPECT_EQ(shown.back(), "door_009");
    // The clip does not loop and its state hands over to Idle at its end.
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, FramesFollowScaledTimeAndSpeed) {
    controller->SetClip("spin_Empty", Clip("spin", 10.0f, true, 4));
    animator->Play("spin");
    Frames(1);
    world.time().timeScale = 0.5f;
    Frames(12);  // 0.1 s of game time
    EXPECT_EQ(animator->CurrentSprite(), "spin_001");
    world.time().timeScale = 0.0f;
    // At scale zero these steps add no game time, so the sprite must stand still.
    Frames(30);
    EXPECT_EQ(animator->CurrentSprite(), "spin_001");
    world.time().timeScale = 1.0f;
    animator->SetSpeed(2.0f);
    Frames(3);  // 0.1 s at double speed
    EXPECT_EQ(animator->CurrentSprite(), "spin_002");
    // 9/60 s at double speed is 0.3 s, three frames on from frame 2: 3, 0, 1.
    Frames(9);
    EXPECT_EQ(animator->CurrentSprite(), "spin_001") << "looped";
}

TEST_F(AnimatorTest, LoopingClipSendsItsEventsEveryLoopEvenInOneLongFrame) {
    // The loop lasts 0.2 s. Event frame 2 is its end and frame 0 the start of the next, so at each
    // wrap mark2 comes before mark0.
    controller->SetClip("spin_Empty", Clip("spin", 10.0f, true, 2, {{0, "Mark", 0}, {2, "Mark", 2}}));
    animator->SetTrigger("spin");
    Frames(1);
    EXPECT_THAT(receiver->calls, ElementsAre("mark0"));
    Frames(12);  // 0.2 s: one loop ends, then the next begins
    EXPECT_THAT(receiver->calls, ElementsAre("mark0", "mark2", "mark0"));
    receiver->calls.clear();
    // 0.6 s holds three ends of a 0.2 s loop, and each sends the pair mark2, mark0. None may be
    // lost or merged because they fall into one step.
    world.Step(0.6);  // a stalled frame spans three loops
    EXPECT_THAT(receiver->calls, ElementsAre("mark2", "mark0", "mark2", "mark0", "mark2", "mark0"));
}

TEST_F(AnimatorTest, UnusedTriggersStayUntilATransitionTakesThemOrTheyAreReset) {
    controller->SetClip("spin_Empty", Clip("spin", 10.0f, true, 2));
    Frames(1);
    animator->SetTrigger("stop");  // only leaves "spin"
    Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(animator->IsTriggerSet("stop"));
    animator->SetTrigger("spin");
    // Both triggers are set now, but this step only enters spin; "stop" has to wait for the next
    // one.
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "spin");
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle") << "the waiting trigger fires from the new state";
    animator->SetTrigger("spin");
    // No step lies between set and reset, so no transition can take the trigger.
    animator->ResetTrigger("spin");
    Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FALSE(animator->Play("nowhere"));
}

TEST_F(AnimatorTest, AClipWithoutNextHoldsItsLastFrame) {
    // Added after the override controller was built on the base, and Play must still find it.
    base->AddState({"hold", "hold_Empty", "", 1.0f});
    controller->SetClip("hold_Empty", Clip("hold", 10.0f, false, 3));
    animator->Play("hold");
    // One second, well past the 0.3 s the clip lasts.
    Frames(60);
    EXPECT_EQ(animator->CurrentStateName(), "hold");
    EXPECT_TRUE(animator->IsFinished());
    EXPECT_EQ(animator->CurrentSprite(), "hold_002");
    EXPECT_EQ(shown.size(), 3u);
}

TEST_F(AnimatorTest, ASlotRefilledWhilePlayingStartsOver) {
    controller->SetClip("spin_Empty", Clip("spin", 10.0f, true, 4));
    animator->Play("spin");
    // One step to enter and twelve more for 0.2 s, which leads to frame 2.
    Frames(13);
    EXPECT_EQ(animator->CurrentSprite(), "spin_002");
    // The state stays the same and only its clip changes. The next step must begin the new clip at
    // frame 0 and not carry over the time reached.
    controller->SetClip("spin_Empty", Clip("twirl", 10.0f, true, 4));
    Frames(1);
    EXPECT_EQ(animator->CurrentSprite(), "twirl_000");
    controller->ClearOverrides();  // the game unloads its clips
    Frames(1);
    EXPECT_EQ(animator->CurrentClip(), nullptr);
    EXPECT_TRUE(animator->IsFinished());
}

TEST_F(AnimatorTest, EventsWithoutAReceiverAreReportedOnce) {
    // A single frame at 10 fps loops every 0.1 s, so the event falls due again and again, but only
    // its first failure is reported.
    controller->SetClip("spin_Empty", Clip("spin", 10.0f, true, 1, {{0, "NoSuchMethod", {}}}));
    animator->Play("spin");
    Frames(30);  // five loops
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("'NoSuchMethod' of clip 'spin'"));
    EXPECT_THAT(reports[0], HasSubstr("Popover"));
}

TEST_F(AnimatorTest, EventsGoToTheChosenReceiver) {
    GameObject* other = world.CreateObject("Other");
    auto* otherReceiver = other->AddComponent<Receiver>();
    animator->SetEventReceiver(other);
    controller->SetClip("spin_Empty", Clip("spin", 10.0f, true, 2, {{0, "Mark", 7}}));
    animator->Play("spin");
    Frames(1);
    EXPECT_THAT(otherReceiver->calls, ElementsAre("mark7"));
    EXPECT_TRUE(receiver->calls.empty());
}

// The game's end event moves the story on, which may hide the popover or
// start another animation: what comes after it in that frame is dropped.
TEST_F(AnimatorTest, AnEventThatStopsOrRedirectsTheAnimatorEndsThatStep) {
    // The events lie at 0.1 s and 0.2 s, so one step of 0.25 s reaches both.
    controller->SetClip("spin_Empty", Clip("spin", 10.0f, true, 3, {{1, "OnAnimationEnd", {}}, {2, "Mark", 2}}));
    // Hides the animator's own object from inside the event. The Mark that is due later in the
    // same step must then not be sent, which leaves one call.
    receiver->onEnd = [this] { object->SetActive(false); };
    animator->Play("spin");
    Frames(1);
    world.Step(0.25);  // passes both events
    EXPECT_EQ(receiver->calls.size(), 1u);
    EXPECT_FALSE(object->activeInHierarchy());

    receiver->calls.clear();
    object->SetActive(true);
    // Here the event takes the controller away while the animator is still working through its
    // clip. The step has to end there, with no current state left.
    receiver->onEnd = [this] { animator->SetController(nullptr); };
    world.Step(0.25);
    EXPECT_EQ(receiver->calls.size(), 1u);
    EXPECT_EQ(animator->CurrentStateName(), "");
    Frames(5);
    EXPECT_EQ(receiver->calls.size(), 1u);
}

}  // namespace
}  // namespace orin::anim
