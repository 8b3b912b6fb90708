/*
 * Checks how animation clips are loaded at run time into the slots of one override controller that
 * all animators share. The fixture writes clip files to a scratch folder and builds a base
 * controller with an empty slot per clip. A test hands a cell's animator to the shared controller,
 * starts a load and steps the world, since loads finish in a later frame. It then looks at the
 * slots, the callbacks, the number of file reads and the reports. An animator has to take the
 * shared controller before a load can fill a slot.
 */
#include "game/media/animation_utility.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/anim/animation_clip_loader.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "media_test_support.h"

namespace vela {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using orin::anim::AnimationClipLoader;
using orin::anim::Animator;
using orin::anim::AnimatorController;

constexpr double kFrame = 1.0 / 60.0;

// The frames have the indices 0 and 1, so the event on frame 2 lies one past the last and marks
// the end of the clip, 2/12 of a second after its start.
const char* kDoorClip = R"({ "name": "anim_door", "frameRate": 12, "loop": false,
    "frames": ["anim_door_000", "anim_door_001"],
    "events": [ { "frame": 2, "function": "OnAnimationEnd" } ] })";

// Stands for an animated chat cell or popover.
class AnimatedCell final : public orin::Component {
public:
    std::vector<std::string> log;

    // Loads a clip inside a routine of its own and notes when it is there.
    // The awaited routine is a named local: GCC 12 destroys the captures of
    // a lambda temporary in a co_await expression twice.
    orin::Routine ShowAfterLoad(std::string clip) {
        // The callback runs before the awaiting routine goes on, so "loaded" is logged before
        // "show". The clip name is taken by value and lives in the routine's frame, which keeps it
        // valid while the routine is suspended.
        orin::Routine load = AnimationUtility::LoadClip2(clip, [this, clip] { log.push_back("loaded " + clip); });
        co_await load;
        log.push_back("show " + clip);
    }
};

class AnimationUtilityTest : public ::testing::Test {
protected:
    AnimationUtilityTest() {
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
        folder.WriteText("Animation_Clips/anim_door.json", kDoorClip);
        folder.WriteText("Animation_Clips/anim_wave.json",
                         R"({"name": "anim_wave", "frameRate": 10, "loop": true, "frames": ["w0", "w1"]})");
        // This file is valid JSON but has no frames, so it is no clip. The next one is a usable
        // clip, but the controller below gets no slot for it.
        folder.WriteText("Animation_Clips/anim_bad.json", R"({"frameRate": 12})");
        folder.WriteText("Animation_Clips/anim_loose.json", R"({"frameRate": 12, "frames": ["x"]})");
        orin::Resources::Get().SetRoot(folder.path());

        base = std::make_shared<AnimatorController>();
        base->AddState({"Idle", "", "", 1.0f});
        for (const char* clip : {"anim_door", "anim_wave", "anim_bad"}) {
            // A slot is named after its clip with "_Empty" added: "anim_door" is loaded into
            // "anim_door_Empty". The trigger and the state carry the plain clip name, so
            // SetTrigger("anim_door") leads to the state that plays this slot.
            base->AddState({clip, std::string(clip) + "_Empty", "Idle", 1.0f});
            base->AddTransition({"*", clip, clip});
        }
    }

    // The new animator runs on the plain base controller. It joins the shared one only when a test
    // calls GetAnimatorOverrideController() for it.
    AnimatedCell* Cell(const std::string& name) {
        orin::GameObject* object = world.CreateObject(name);
        auto* cell = object->AddComponent<AnimatedCell>();
        object->AddComponent<Animator>()->SetController(base);
        return cell;
    }

    Animator& AnimatorOf(AnimatedCell* cell) { return *cell->GetComponent<Animator>(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }

    // Call this only after an animator has taken the shared controller, because before that the
    // pointer dereferenced here is null. The result is null for a slot without a clip.
    std::shared_ptr<const orin::anim::AnimationClip> Slot(std::string_view slot) {
        return AnimationUtility::AnimatorOverrideController()->ClipFor(slot);
    }

    // Declared before the world so that it is destroyed after it: the files are still there while
    // the world is torn down.
    vela_test::ScratchFolder folder;
    orin::World world;
    std::vector<std::string> reports;
    std::shared_ptr<AnimatorController> base;
};

TEST_F(AnimationUtilityTest, EveryAnimatorSharesTheControllerMadeFromTheFirst) {
    // The shared controller does not exist until the first animator is handed over, and that
    // animator's own controller becomes its base.
    EXPECT_EQ(AnimationUtility::AnimatorOverrideController(), nullptr);
    AnimatedCell* a = Cell("A");
    AnimatedCell* b = Cell("B");
    const auto shared = AnimationUtility::GetAnimatorOverrideController(AnimatorOf(a));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->base(), base);
    EXPECT_EQ(AnimatorOf(a).runtimeAnimatorController(), shared);
    EXPECT_EQ(AnimationUtility::GetAnimatorOverrideController(AnimatorOf(b)), shared);
    EXPECT_EQ(AnimatorOf(b).runtimeAnimatorController(), shared);
    EXPECT_EQ(AnimationUtility::GetAnimatorOverrideController(AnimatorOf(a)), shared) << "asking again changes nothing";
    EXPECT_EQ(AnimationUtility::AnimatorOverrideController(), shared);

    // A clip loaded for one cell is there for the other.
    AnimationUtility::LoadClip(*a, "anim_door", nullptr);
    Frames(2);
    AnimatorOf(b).SetTrigger("anim_door");
    Frames(2);
    EXPECT_EQ(AnimatorOf(b).CurrentStateName(), "anim_door");
    // The two steps last 2/60 = 0.033 seconds at most, less than one clip frame of 1/12 = 0.083
    // seconds, so the first sprite is still showing.
    EXPECT_EQ(AnimatorOf(b).CurrentSprite(), "anim_door_000");
}

TEST_F(AnimationUtilityTest, AnAnimatorWithoutControllerCannotStartTheSharedOne) {
    orin::GameObject* object = world.CreateObject("Bare");
    Animator* bare = object->AddComponent<Animator>();
    // The shared controller is built over the controller of the first animator. A bare one offers
    // no base, so the call returns null and reports the object by name.
    EXPECT_EQ(AnimationUtility::GetAnimatorOverrideController(*bare), nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("'Bare' has no controller"));
    // Once one exists, a bare animator simply takes it.
    AnimationUtility::GetAnimatorOverrideController(AnimatorOf(Cell("A")));
    EXPECT_EQ(AnimationUtility::GetAnimatorOverrideController(*bare), AnimationUtility::AnimatorOverrideController());
}

TEST_F(AnimationUtilityTest, TwoCellsAskingForOneClipBothGetItInItsSlot) {
    AnimatedCell* a = Cell("A");
    AnimatedCell* b = Cell("B");
    AnimationUtility::GetAnimatorOverrideController(AnimatorOf(a));
    AnimationUtility::GetAnimatorOverrideController(AnimatorOf(b));
    std::vector<std::string> calls;
    AnimationUtility::LoadClip(*a, "anim_door", [&] { calls.push_back("a"); });
    // The second request arrives while the first is still pending. It has to join that load, which
    // the single file read below shows, and still get its own callback, in the order of the
    // requests.
    AnimationUtility::LoadClip(*b, "anim_door", [&] { calls.push_back("b"); });
    EXPECT_TRUE(calls.empty()) << "loads finish in a later frame";
    Frames(3);
    EXPECT_THAT(calls, ElementsAre("a", "b"));
    ASSERT_NE(Slot("anim_door_Empty"), nullptr);
    EXPECT_EQ(Slot("anim_door_Empty")->name(), "anim_door");
    EXPECT_EQ(AnimationClipLoader::Find()->FileReads(), 1u) << "one read for both";
    EXPECT_EQ(Slot("anim_wave_Empty"), nullptr);
    EXPECT_TRUE(reports.empty());
}

TEST_F(AnimationUtilityTest, AnAssetThatIsNoClipEmptiesTheSlotAndStillCallsBack) {
    AnimatedCell* a = Cell("A");
    AnimationUtility::GetAnimatorOverrideController(AnimatorOf(a));
    // The slot of "anim_bad" first holds a real clip, to see it emptied.
    AnimationUtility::AnimatorOverrideController()->SetClip(
        "anim_bad_Empty", std::make_shared<const orin::anim::AnimationClip>(
                              "old", 12.0f, false, std::vector<std::string>{"old_0"}));
    int loaded = 0;
    AnimationUtility::LoadClip(*a, "anim_bad", [&] { ++loaded; });
    // This name has neither a file nor a slot, so it causes two of the three reports, one for the
    // load and one for the slot. "anim_bad" has a slot and causes only one.
    AnimationUtility::LoadClip(*a, "anim_missing", [&] { ++loaded; });
    Frames(3);
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(Slot("anim_bad_Empty"), nullptr);
    // The slot is overridden with no clip, which is different from never having been touched. The
    // old clip is gone, so a failed load cannot leave a stale animation playing under this name.
    EXPECT_TRUE(AnimationUtility::AnimatorOverrideController()->IsOverridden("anim_bad_Empty"));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_THAT(reports[0], HasSubstr("anim_bad.json"));
    EXPECT_THAT(reports[1], HasSubstr("anim_missing"));
    EXPECT_THAT(reports[2], HasSubstr("no clip slot 'anim_missing_Empty'"));
}

TEST_F(AnimationUtilityTest, AClipWithoutASlotOrWithoutASharedControllerIsReported) {
    AnimatedCell* a = Cell("A");
    int loaded = 0;
    // No animator has taken the shared controller yet, so there is no slot to fill. The callback
    // runs all the same, since a caller waiting for it would otherwise hang.
    AnimationUtility::LoadClip(*a, "anim_door", [&] { ++loaded; });
    Frames(2);
    EXPECT_EQ(loaded, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("before any animator took the shared controller"));

    AnimationUtility::GetAnimatorOverrideController(AnimatorOf(a));
    AnimationUtility::LoadClip(*a, "anim_loose", [&] { ++loaded; });
    Frames(2);
    EXPECT_EQ(loaded, 2);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_THAT(reports[1], HasSubstr("no clip slot 'anim_loose_Empty'"));
}

TEST_F(AnimationUtilityTest, AClipNameLeavingTheClipFolderLoadsNothing) {
    AnimatedCell* a = Cell("A");
    AnimationUtility::GetAnimatorOverrideController(AnimatorOf(a));
    // The file really exists one level above the clip folder. With no file read counted, the name
    // itself must have been refused and the load did not fail merely because nothing was found.
    folder.WriteText("secret.json", kDoorClip);
    int loaded = 0;
    AnimationUtility::LoadClip(*a, "../secret", [&] { ++loaded; });
    Frames(2);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(AnimationClipLoader::Find()->FileReads(), 0u);
    ASSERT_FALSE(reports.empty());
    EXPECT_THAT(reports[0], HasSubstr("not a path inside the resource folder"));
}

TEST_F(AnimationUtilityTest, NothingIsCalledForASenderThatIsGone) {
    AnimatedCell* a = Cell("A");
    AnimationUtility::GetAnimatorOverrideController(AnimatorOf(a));
    int loaded = 0;
    AnimationUtility::LoadClip(*a, "anim_door", [&] { ++loaded; });
    // The sender goes away while its load is pending. The callback must be dropped, as it may
    // refer to objects that went with the sender, and this is a normal event that is not reported.
    world.Destroy(a->gameObject());
    Frames(3);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(reports.empty());
}

TEST_F(AnimationUtilityTest, LoadClip2RunsInsideTheCallersRoutine) {
    AnimatedCell* a = Cell("A");
    AnimationUtility::GetAnimatorOverrideController(AnimatorOf(a));
    a->StartCoroutine(a->ShowAfterLoad("anim_wave"));
    // Starting the routine runs it only up to the awaited load, so nothing is logged within the
    // call itself.
    EXPECT_TRUE(a->log.empty());
    Frames(3);
    EXPECT_THAT(a->log, ElementsAre("loaded anim_wave", "show anim_wave"));
    EXPECT_EQ(Slot("anim_wave_Empty")->name(), "anim_wave");
}

TEST_F(AnimationUtilityTest, UnloadClipsEmptiesTheSlotsAndFreesWhatNothingPlays) {
    AnimatedCell* a = Cell("A");
    AnimationUtility::GetAnimatorOverrideController(AnimatorOf(a));
    AnimationUtility::LoadClip(*a, "anim_door", nullptr);
    AnimationUtility::LoadClip(*a, "anim_wave", nullptr);
    Frames(2);
    AnimatorOf(a).SetTrigger("anim_wave");
    Frames(2);
    // The wave clip must really be playing before the unload, because the animator's hold on it is
    // what the counts below depend on.
    ASSERT_EQ(AnimatorOf(a).CurrentClip()->name(), "anim_wave");
    auto* loader = AnimationClipLoader::Find();
    ASSERT_EQ(loader->CachedCount(), 2u);

    // Both slots are emptied, but only the door clip leaves the cache: 2 clips become 1.
    AnimationUtility::UnloadClips();
    EXPECT_EQ(Slot("anim_door_Empty"), nullptr);
    EXPECT_EQ(Slot("anim_wave_Empty"), nullptr);
    EXPECT_EQ(loader->CachedCount(), 1u) << "the clip on screen stays until nothing plays it";
    EXPECT_NE(loader->Cached("Animation_Clips/anim_wave"), nullptr);

    // Asked for again, a freed clip is read again.
    AnimationUtility::LoadClip(*a, "anim_door", nullptr);
    Frames(2);
    // Three reads in total: door and wave at first, then door again after it was freed.
    EXPECT_EQ(loader->FileReads(), 3u);
    EXPECT_EQ(Slot("anim_door_Empty")->name(), "anim_door");
}

TEST_F(AnimationUtilityTest, UsesAnInstalledLoaderOrOneOnTheResourceRoot) {
    AnimatedCell* a = Cell("A");
    AnimationUtility::GetAnimatorOverrideController(AnimatorOf(a));
    EXPECT_EQ(AnimationClipLoader::Find(), nullptr);
    AnimationUtility::LoadClip(*a, "anim_door", nullptr);
    // The first load creates a loader by itself, within the call and before any frame has passed.
    ASSERT_NE(AnimationClipLoader::Find(), nullptr);

    vela_test::ScratchFolder other;
    other.WriteText("Animation_Clips/anim_door.json", R"({"name": "door_from_other", "frames": ["d"]})");
    AnimationClipLoader::Install(world, other.path());
    AnimationUtility::LoadClip(*a, "anim_door", nullptr);
    Frames(2);
    EXPECT_EQ(Slot("anim_door_Empty")->name(), "door_from_other");
}

}  // namespace
}  // namespace vela
