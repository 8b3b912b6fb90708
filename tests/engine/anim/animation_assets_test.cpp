/*
 * Parses small JSON texts held in the tests and checks the clips and controller graphs that come
 * out, with no asset files involved. Broken input must be refused with an error that names the
 * source and the JSON path of the fault. Clips are also built directly to check how time maps to a
 * frame. The last test layers an override controller over a parsed base, where slot names join the
 * states to the clips they play.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_override_controller.h"

namespace orin::anim {
namespace {

using ::testing::HasSubstr;

// The events are written at frames 3, 1, 1, 0 and must come out as 0, 1, 1, 3, with the two at
// frame 1 in their written order. Frame 3 is valid although the last index is 2, since an event
// may sit at the very end of the clip.
TEST(AnimationClip, ReadsFramesRateLoopAndEventsInFrameOrder) {
    const auto r = AnimationClip::Parse(R"({
        "frameRate": 10, "loop": true, "frames": ["a_000", "a_001", "a_002"],
        "events": [ {"frame": 3, "function": "OnAnimationEnd"},
                    {"frame": 1, "function": "PlayEffectSound", "string": "efm_door"},
                    {"frame": 1, "function": "SetCount", "int": 4},
                    {"frame": 0, "function": "Fade", "float": 0.5} ]})",
                                        "door.json", "anim_door");
    ASSERT_TRUE(r.ok()) << r.error;
    const AnimationClip& c = r.clip;
    EXPECT_EQ(c.name(), "anim_door");
    EXPECT_FLOAT_EQ(c.frameRate(), 10.0f);
    EXPECT_TRUE(c.loop());
    // Three frames at 10 per second last 0.3 seconds.
    EXPECT_DOUBLE_EQ(c.length(), 0.3);
    ASSERT_EQ(c.events().size(), 4u);
    EXPECT_EQ(c.events()[0].function, "Fade");
    // std::get throws when the variant holds another type, so these lines check the argument's
    // type as well as its value.
    EXPECT_EQ(std::get<float>(c.events()[0].argument), 0.5f);
    EXPECT_EQ(c.events()[1].function, "PlayEffectSound");
    EXPECT_EQ(std::get<std::string>(c.events()[1].argument), "efm_door");
    EXPECT_EQ(c.events()[2].function, "SetCount") << "same frame: asset order";
    EXPECT_EQ(std::get<int>(c.events()[2].argument), 4);
    EXPECT_EQ(c.events()[3].function, "OnAnimationEnd");
    // An event written without an argument holds the empty alternative, not a zero or an empty
    // string.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(c.events()[3].argument));
}

TEST(AnimationClip, RejectsWhatIsNotAClip) {
    struct Case {
        const char* text;
        const char* path;
    };
    // Both a wrong root type and unreadable JSON are reported at the root path. With one frame,
    // event frames 0 and 1 are allowed, so 2 and -1 are refused. An event with two arguments is
    // blamed as a whole, since neither field is wrong alone.
    const Case cases[] = {
        {"[]", "/"},
        {"{ broken", "/"},
        {R"({"frames": []})", "/frames"},
        {R"({"frames": ["a", 2]})", "/frames/1"},
        {R"({"frames": ["a"], "frameRate": 0})", "/frameRate"},
        {R"({"frames": ["a"], "frameRate": "fast"})", "/frameRate"},
        {R"({"frames": ["a"], "loop": "yes"})", "/loop"},
        {R"({"frames": ["a"], "events": [{"frame": 2, "function": "F"}]})", "/events/0/frame"},
        {R"({"frames": ["a"], "events": [{"frame": -1, "function": "F"}]})", "/events/0/frame"},
        {R"({"frames": ["a"], "events": [{"frame": 0}]})", "/events/0/function"},
        {R"({"frames": ["a"], "events": [{"frame": 0, "function": "F", "int": 1, "string": "x"}]})", "/events/0"},
        {R"({"frames": ["a"], "events": [{"frame": 0, "function": "F", "int": 1.5}]})", "/events/0/int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = AnimationClip::Parse(c.text, "clip.json", "x");
        ASSERT_FALSE(r.ok());
        // The colon after the path pins its end: an error at "/frames/1" would not satisfy the
        // case that expects "/frames".
        EXPECT_THAT(r.error, HasSubstr(std::string("clip.json: ") + c.path + ":"));
    }
}

TEST(AnimationClip, FrameAtWrapsOrHolds) {
    const AnimationClip once("once", 10.0f, false, {"f0", "f1", "f2"});
    const AnimationClip looped("looped", 10.0f, true, {"f0", "f1", "f2"});
    struct Case {
        double seconds;
        std::size_t once;
        std::size_t looped;
    };
    // At 10 frames per second, 0.45 s falls in step 4: the single run holds the last index, 2, and
    // the loop gives 4 mod 3 = 1. At exactly 0.3 s the loop is back at 0, and at 10 s step 100
    // gives 100 mod 3 = 1.
    const Case cases[] = {
        {0.0, 0, 0}, {0.099, 0, 0}, {0.1, 1, 1}, {0.29, 2, 2}, {0.3, 2, 0}, {0.45, 2, 1}, {10.0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(once.FrameAt(c.seconds), c.once);
        EXPECT_EQ(looped.FrameAt(c.seconds), c.looped);
    }
    // Summed float frame steps may end a hair short of a boundary.
    EXPECT_EQ(once.FrameAt(0.1 - 1e-8), 1u);
}

// Shared by two tests below. It mixes full and sparse states: Idle has no next or speed, Blank has
// no clip, and one transition starts from the wildcard "*".
const char* kControllerJson = R"({
    "defaultState": "Idle",
    "states": [ {"name": "Idle", "clip": "Idle_Empty"},
                {"name": "anim_door", "clip": "anim_door_Empty", "next": "Idle", "speed": 2},
                {"name": "Blank"} ],
    "transitions": [ {"from": "*", "trigger": "anim_door", "to": "anim_door"},
                     {"from": "anim_door", "trigger": "stop", "to": "Idle"} ]})";

TEST(AnimatorController, ReadsStatesSlotsAndTransitions) {
    const auto r = AnimatorController::Parse(kControllerJson, "ctl.json");
    ASSERT_TRUE(r.ok()) << r.error;
    const AnimatorController& c = *r.controller;
    EXPECT_EQ(c.defaultState(), "Idle");
    ASSERT_EQ(c.states().size(), 3u);
    EXPECT_EQ(c.FindState("anim_door")->next, "Idle");
    EXPECT_FLOAT_EQ(c.FindState("anim_door")->speed, 2.0f);
    // A state without a clip is valid and has an empty slot name. It adds nothing to Slots(),
    // which lists the other two in state order.
    EXPECT_EQ(c.FindState("Blank")->slot, "");
    EXPECT_EQ(c.Slots(), (std::vector<std::string>{"Idle_Empty", "anim_door_Empty"}));
    ASSERT_EQ(c.transitions().size(), 2u);
    EXPECT_EQ(c.transitions()[0].from, "*");
    EXPECT_EQ(c.transitions()[1].from, "anim_door");
}

TEST(AnimatorController, RejectsBrokenGraphs) {
    struct Case {
        const char* text;
        const char* path;
    };
    // A repeated name is blamed on the second state, and a name that matches no state on the field
    // that refers to it. This holds for next, defaultState and both ends of a transition.
    const Case cases[] = {
        {R"({"states": []})", "/states"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name"},
        {R"({"states": [{"name": "A", "next": "B"}]})", "/states/0/next"},
        {R"({"states": [{"name": "A", "speed": -1}]})", "/states/0/speed"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "/defaultState"},
        {R"({"states": [{"name": "A"}], "transitions": [{"trigger": "t", "to": "B"}]})", "/transitions/0/to"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "B", "trigger": "t", "to": "A"}]})",
         "/transitions/0/from"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A"}]})", "/transitions/0/trigger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = AnimatorController::Parse(c.text, "ctl.json");
        ASSERT_FALSE(r.ok());
        EXPECT_THAT(r.error, HasSubstr(std::string("ctl.json: ") + c.path + ":"));
    }
}

TEST(AnimatorOverrideController, ReplacesSlotsByNameOverTheBase) {
    auto base = AnimatorController::Parse(kControllerJson, "ctl.json").controller;
    auto idle = std::make_shared<const AnimationClip>("idle", 1.0f, true, std::vector<std::string>{"i"});
    auto door = std::make_shared<const AnimationClip>("anim_door", 1.0f, false, std::vector<std::string>{"d"});
    // Fills only the Idle slot in the base, so the door slot starts with no clip on either level.
    base->SetClip("Idle_Empty", idle);
    AnimatorOverrideController over(base);

    EXPECT_EQ(over.ClipFor("Idle_Empty"), idle) << "not overridden: the base's clip";
    EXPECT_EQ(over.ClipFor("anim_door_Empty"), nullptr);
    // A refused slot must leave no trace, which the next line confirms.
    EXPECT_FALSE(over.SetClip("anim_window_Empty", door)) << "no state plays that slot";
    EXPECT_FALSE(over.IsOverridden("anim_window_Empty"));
    ASSERT_TRUE(over.SetClip("anim_door_Empty", door));
    EXPECT_EQ(over.ClipFor("anim_door_Empty"), door);
    // Null is a real override here: it hides the base's clip instead of letting it show through,
    // unlike a slot that was never set.
    ASSERT_TRUE(over.SetClip("Idle_Empty", nullptr));
    EXPECT_EQ(over.ClipFor("Idle_Empty"), nullptr) << "an emptied slot plays nothing";
    auto clips = over.Clips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[1].first, "anim_door_Empty");
    EXPECT_EQ(clips[1].second, door);
    // The returned list holds its own references to the clips, so it is emptied first; otherwise
    // the use count at the end would include them.
    clips.clear();
    over.ClearOverrides();
    EXPECT_EQ(over.ClipFor("Idle_Empty"), idle);
    EXPECT_EQ(over.ClipFor("anim_door_Empty"), nullptr);
    // Only the local pointer is left, which shows that clearing released the clip as well as
    // hiding it.
    EXPECT_EQ(door.use_count(), 1) << "cleared overrides hold nothing";
}

}  // namespace
}  // namespace orin::anim
