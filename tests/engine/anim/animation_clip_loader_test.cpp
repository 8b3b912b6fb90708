/*
 * Runs the clip loader against a real World and real JSON files in a temporary folder. A test asks
 * for clips with Load and then calls Step, since callbacks run during a step and not inside Load.
 * It then checks what the callbacks received, how many files were read, what stays cached and
 * which reports reached the world's error sink. The last test joins the loader to two animators
 * and a shared override controller, from the request to the sprites shown.
 */
#include "engine/anim/animation_clip_loader.h"

#include <unistd.h>

#include <fstream>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/animator_override_controller.h"

namespace orin::anim {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr double kFrame = 1.0 / 60.0;

// An empty component, there only so that a request can be tied to something that Destroy takes
// away.
class Owner final : public Component {};

class AnimationClipLoaderTest : public ::testing::Test {
protected:
    AnimationClipLoaderTest() {
        // The process id and a random number keep test processes that run side by side out of each
        // other's folders.
        std::random_device rd;
        root = std::filesystem::temp_directory_path() /
               ("vela_anim_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        // Two frames at 10 fps last 0.2 s. Event frame 2 is one past the last index, so it marks
        // the end of the clip.
        Write("Animation_Clips/anim_door.json",
              R"({"frameRate": 10, "frames": ["door_000", "door_001"],
                  "events": [{"frame": 2, "function": "OnAnimationEnd"}]})");
        Write("Animation_Clips/anim_fan.json", R"({"frameRate": 5, "loop": true, "frames": ["fan_000"]})");
        // Valid JSON without a frames list: reading it works and only the parse fails.
        Write("Animation_Clips/not_a_clip.json", R"({"texture": "bg__factory_00"})");
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
        // The fixture only borrows the loader: it keeps the address and never deletes it.
        loader = &AnimationClipLoader::Install(world, root);
    }
    ~AnimationClipLoaderTest() override {
        // With an error_code a failed clean-up is ignored. The throwing overload could end the
        // process from this destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void Write(const std::string& path, const std::string& text) {
        // An ofstream does not create folders and would fail without a word. The unnamed stream
        // below closes at the end of its statement, so the file is complete when Write returns.
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }

    std::filesystem::path root;
    World world;
    std::vector<std::string> reports;
    AnimationClipLoader* loader = nullptr;
};

TEST_F(AnimationClipLoaderTest, CompletesInALaterFrame) {
    std::shared_ptr<const AnimationClip> got;
    int calls = 0;
    loader->Load("Animation_Clips/anim_door", [&](std::shared_ptr<const AnimationClip> c) {
        got = std::move(c);
        ++calls;
    });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(loader->IsLoading("Animation_Clips/anim_door"));
    world.Step(kFrame);
    ASSERT_EQ(calls, 1);
    // This check has to stop the test, because the lines below read through the pointer.
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->name(), "anim_door") << "named after its file";
    EXPECT_EQ(got->frames().size(), 2u);
    EXPECT_FALSE(loader->IsLoading("Animation_Clips/anim_door"));
    // Asked for without the ending and looked up with it: both spellings must lead to the same
    // cache entry.
    EXPECT_EQ(loader->Cached("Animation_Clips/anim_door.json"), got);
    EXPECT_EQ(AnimationClipLoader::Find(), loader);
}

TEST_F(AnimationClipLoaderTest, RequestsForOneClipShareOneReadAndAllAreAnswered) {
    std::vector<std::string> order;
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    // Builds a callback that notes who was answered. It copies the name, since the parameter is
    // gone when the callback runs, and refers to the two vectors, which must outlive the step.
    auto record = [&](std::string who) {
        return [&, who](std::shared_ptr<const AnimationClip> c) {
            order.push_back(who);
            clips.push_back(std::move(c));
        };
    };
    loader->Load("Animation_Clips/anim_door", record("first"));
    loader->Load("Animation_Clips/anim_fan", record("fan"));
    loader->Load("Animation_Clips/anim_door.json", record("second"));
    world.Step(kFrame);
    // Answers are grouped by clip: "second" was asked last, but it joins the door request, which
    // came before the fan.
    EXPECT_THAT(order, ElementsAre("first", "second", "fan"));
    EXPECT_EQ(loader->FileReads(), 2u);
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0], clips[1]);
    // A clip already held is not read again, but still answers in a later frame.
    int again = 0;
    loader->Load("Animation_Clips/anim_door", [&](std::shared_ptr<const AnimationClip> c) {
        // The same clip adds 1 and another adds 100, so a sum of 1 proves a single call with the
        // right clip.
        again += c == clips[0] ? 1 : 100;
    });
    EXPECT_EQ(again, 0);
    world.Step(kFrame);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(loader->FileReads(), 2u);
}

TEST_F(AnimationClipLoaderTest, RequestsMadeInACallbackWaitForTheNextFrame) {
    int fanCalls = 0;
    loader->Load("Animation_Clips/anim_door", [&](std::shared_ptr<const AnimationClip>) {
        // Asked for while the first step is handing out answers, so it is kept for the second
        // step.
        loader->Load("Animation_Clips/anim_fan", [&](std::shared_ptr<const AnimationClip> c) { fanCalls += c ? 1 : 0; });
    });
    world.Step(kFrame);
    EXPECT_EQ(fanCalls, 0);
    world.Step(kFrame);
    EXPECT_EQ(fanCalls, 1);
}

TEST_F(AnimationClipLoaderTest, MissingBadOrOutsideAssetsAnswerNothingAndAreReported) {
    // The first two name places inside the root; the last two leave it, one by climbing up and one
    // by being absolute.
    const char* paths[] = {"Animation_Clips/anim_none", "Animation_Clips/not_a_clip", "../outside/clip",
                           "/etc/hostname"};
    int nulls = 0;
    for (const char* p : paths) {
        // Counts null answers, so a request that is never answered leaves the sum short of 4.
        loader->Load(p, [&](std::shared_ptr<const AnimationClip> c) { nulls += c ? 0 : 1; });
    }
    world.Step(kFrame);
    EXPECT_EQ(nulls, 4);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_THAT(reports[0], HasSubstr("anim_none.json: cannot be read"));
    EXPECT_THAT(reports[1], HasSubstr("not_a_clip.json: /frames:"));
    EXPECT_THAT(reports[2], HasSubstr("not a path inside the resource folder"));
    EXPECT_THAT(reports[3], HasSubstr("not a path inside the resource folder"));
    EXPECT_EQ(loader->CachedCount(), 0u);
    // The missing file counts as a read, and so does the one that fails to parse. The two outside
    // paths are refused without one.
    EXPECT_EQ(loader->FileReads(), 2u);
}

TEST_F(AnimationClipLoaderTest, CallbacksOfAGoneOwnerAreDropped) {
    GameObject* cell = world.CreateObject("Cell");
    auto* owner = cell->AddComponent<Owner>();
    int calls = 0;
    loader->Load("Animation_Clips/anim_door", Ref<Component>(owner), [&](auto) { ++calls; });
    loader->Load("Animation_Clips/anim_door", [&](auto) { calls += 10; });
    world.Destroy(cell);
    world.Step(kFrame);
    // 10 and not 11: the request without an owner is answered although it shared its clip with the
    // dropped one.
    EXPECT_EQ(calls, 10);
}

TEST_F(AnimationClipLoaderTest, UnloadUnusedFreesOnlyClipsNothingHolds) {
    std::shared_ptr<const AnimationClip> kept;
    loader->Load("Animation_Clips/anim_door", [&](auto c) { kept = c; });
    // This callback lets its pointer go, so after the step only the cache holds the fan clip,
    // while kept still shares the door clip.
    loader->Load("Animation_Clips/anim_fan", [](auto) {});
    world.Step(kFrame);
    EXPECT_EQ(loader->CachedCount(), 2u);
    EXPECT_EQ(loader->UnloadUnused(), 1u);
    EXPECT_EQ(loader->Cached("Animation_Clips/anim_fan"), nullptr);
    EXPECT_EQ(loader->Cached("Animation_Clips/anim_door"), kept);
    kept.reset();
    EXPECT_EQ(loader->UnloadUnused(), 1u);
    loader->Load("Animation_Clips/anim_door", [](auto) {});
    world.Step(kFrame);
    // Door and fan once each, then door again after it was freed: 2 + 1 = 3.
    EXPECT_EQ(loader->FileReads(), 3u) << "a freed clip is read again";
}

// Two animated cells ask for one clip at once: each puts it into the shared
// controller's "<clip>_Empty" slot and sets the clip's trigger when it comes.
TEST_F(AnimationClipLoaderTest, TwoCellsShareOneClipThroughTheEmptySlot) {
    auto base = std::make_shared<AnimatorController>();
    base->AddState({"Idle", "", "", 1.0f});
    base->AddState({"anim_door", "anim_door_Empty", "Idle", 1.0f});
    base->AddTransition({"*", "anim_door", "anim_door"});
    auto shared = std::make_shared<AnimatorOverrideController>(base);

    struct Cell {
        Animator* animator;
        std::vector<std::string> shown;
        int loaded = 0;
    };
    // The frame targets and load callbacks below hold references to these elements, so they must
    // not move; a fixed array guarantees that.
    Cell cells[2];
    for (Cell& cell : cells) {
        GameObject* o = world.CreateObject("Cell");
        cell.animator = o->AddComponent<Animator>();
        cell.animator->SetController(shared);
        cell.animator->SetFrameTarget([&cell](std::string_view s) { cell.shown.emplace_back(s); });
    }
    for (Cell& cell : cells) {
        loader->Load("Animation_Clips/anim_door", Ref<Component>(cell.animator),
                     [&cell, shared](std::shared_ptr<const AnimationClip> clip) {
                         // The slot is filled before the trigger is set, so the state finds its
                         // clip when it is entered.
                         shared->SetClip("anim_door_Empty", clip);
                         ++cell.loaded;
                         cell.animator->SetTrigger("anim_door");
                     });
    }
    world.Step(kFrame);
    EXPECT_EQ(loader->FileReads(), 1u);
    EXPECT_EQ(shared->ClipFor("anim_door_Empty"), loader->Cached("Animation_Clips/anim_door"));
    // The clip needs 0.2 s, which is 12 steps; 15 carry it past its end.
    for (int i = 0; i < 15; ++i) world.Step(kFrame);
    for (const Cell& cell : cells) {
        EXPECT_EQ(cell.loaded, 1);
        EXPECT_THAT(cell.shown, ElementsAre("door_000", "door_001"));
    }
    // Neither cell has an OnAnimationEnd: one report for the clip's event.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("'OnAnimationEnd' of clip 'anim_door'"));
}

}  // namespace
}  // namespace orin::anim
