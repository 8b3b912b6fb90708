// Timing and ordering of routines: the waits the story player's delays and
// fades are written with.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace orin {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Records the frame phases it sees, so routine steps can be placed between them.
class Probe : public Component {
public:
    // While this is null, Add drops its entries, so a test can let steps pass unrecorded.
    std::vector<std::string>* log = nullptr;

protected:
    void Update() override { Add("update"); }
    void LateUpdate() override { Add("late"); }

public:
    // Tags each entry with the frame it happened in, for example "update@1" during the first Step.
    void Add(const std::string& s) {
        if (log) log->push_back(s + "@" + std::to_string(world().time().frameCount));
    }
};

// The vectors are declared before the world, so they are destroyed after it. The error sink holds
// a pointer to this fixture and routines hold pointers to log, and both must stay valid while the
// world is torn down.
struct Fixture : ::testing::Test {
    std::vector<std::string> log;
    std::vector<std::string> errors;
    World world;
    Probe* probe = nullptr;

    Fixture() {
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        probe = world.CreateObject("probe")->AddComponent<Probe>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
};

using RoutineTiming = Fixture;

// The body runs inside StartCoroutine up to its first co_await, so "start" carries the frame count
// at the time of the call. The log and the world are passed as pointers and must outlive the
// routine.
Routine WaitThenMark(std::vector<std::string>* log, World* world, double seconds, bool realtime) {
    log->push_back("start@" + std::to_string(world->time().frameCount));
    if (realtime) {
        co_await WaitForSecondsRealtime(seconds);
    } else {
        co_await WaitForSeconds(seconds);
    }
    log->push_back("done@" + std::to_string(world->time().frameCount));
}

TEST_F(RoutineTiming, WaitsLastTheFramesTheirTimeCovers) {
    struct Case {
        double seconds;
        float timeScale;
        bool realtime;
        // The test steps once before starting, so a wait of n frames ends in frame 1 + n. At scale
        // 0.5 each Step adds 1/120 s of scaled time, so one second takes 120 frames and ends in
        // frame 121.
        int expectedFrame;  // started after frame 1 ends
    };
    const Case cases[] = {
        {0.0, 1.0f, false, 2},    // a 0-second wait lasts exactly one frame
        {kFrame, 1.0f, false, 2},
        {1.0, 1.0f, false, 61},   // 60 frames of 1/60 s are one second
        {0.5, 1.0f, false, 31},
        {1.0, 0.5f, false, 121},  // scaled time runs at half speed
        {1.0, 0.5f, true, 61},    // real time does not
        {0.0, 0.0f, true, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> l;
        World w;
        auto* p = w.CreateObject("p")->AddComponent<Probe>();
        w.time().timeScale = c.timeScale;
        w.Step(kFrame);
        p->StartCoroutine(WaitThenMark(&l, &w, c.seconds, c.realtime));
        // The bound turns a wait that never ends into a failed assertion instead of a hang; the
        // longest case needs 120 steps.
        for (int i = 0; i < 200 && l.size() < 2; ++i) w.Step(kFrame);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0], "start@1");
        EXPECT_EQ(l[1], "done@" + std::to_string(c.expectedFrame))
            << "seconds=" << c.seconds << " scale=" << c.timeScale << " realtime=" << c.realtime;
    }
}

Routine PhaseSteps(Probe* p) {
    p->Add("r-start");
    co_await NextFrame{};
    p->Add("r-next");
    co_await WaitForEndOfFrame{};
    p->Add("r-eof");
    co_await WaitForEndOfFrame{};
    p->Add("r-eof2");
}

TEST_F(RoutineTiming, RoutinesRunAfterUpdateAndEndOfFrameAfterLateUpdate) {
    probe->log = &log;
    probe->StartCoroutine(PhaseSteps(probe));
    Frames(3);
    // "r-start" shows frame 0 because the start runs before any Step. The second end-of-frame wait
    // begins during the end of frame 1, so it is not met by that same pass and resumes in frame 2.
    const std::vector<std::string> expected = {
        "r-start@0",
        "update@1", "r-next@1", "late@1", "r-eof@1",
        "update@2", "late@2", "r-eof2@2",
        "update@3", "late@3",
    };
    EXPECT_EQ(log, expected);
}

// Each level first waits for the level below it, then for one frame of its own. With depth 1,
// level 0 ends in frame 1 and level 1 in frame 2.
Routine Inner(Probe* p, int depth) {
    p->Add("inner" + std::to_string(depth) + "-begin");
    if (depth > 0) co_await Inner(p, depth - 1);
    co_await NextFrame{};
    p->Add("inner" + std::to_string(depth) + "-end");
}

Routine Outer(Probe* p) {
    co_await Inner(p, 1);
    p->Add("outer-after");  // same frame as the nested routine's end
    co_await NextFrame{};
    p->Add("outer-end");
}

TEST_F(RoutineTiming, NestedRoutinesResumeTheirCallerInTheSameFrame) {
    probe->StartCoroutine(Outer(probe));
    // Attached only after the start, so the "begin" entries written before the first wait are not
    // in the expected list.
    probe->log = &log;
    Frames(3);
    const std::vector<std::string> expected = {
        "update@1", "inner0-end@1", "late@1",
        "update@2", "inner1-end@2", "outer-after@2", "late@2",
        "update@3", "outer-end@3", "late@3",
    };
    EXPECT_EQ(log, expected);
}

// Lives in a routine's coroutine frame, so its destructor writes to the log at the moment that
// frame is destroyed, which shows both when and in which order nested routines end.
struct Tracked {
    std::vector<std::string>* log;
    std::string name;
    ~Tracked() { log->push_back("~" + name); }
};

// The name is taken by value because parameters are kept in the coroutine frame; a reference to
// the caller's temporary string would dangle after the first suspension.
Routine Forever(std::vector<std::string>* log, std::string name) {
    Tracked t{log, name};
    for (;;) co_await NextFrame{};
}

Routine OuterForever(std::vector<std::string>* log) {
    Tracked t{log, "outer"};
    co_await Forever(log, "inner");
}

TEST_F(RoutineTiming, EndingTheOwnerEndsNestedRoutines) {
    enum class How { Stop, StopAll, DeactivateParent, Destroy };
    for (How how : {How::Stop, How::StopAll, How::DeactivateParent, How::Destroy}) {
        // Declared before the world so that it outlives any routine the world still holds when a
        // failed assertion leaves the test early.
        std::vector<std::string> l;
        World w;
        GameObject* parent = w.CreateObject("parent");
        auto* p = parent->CreateChild("child")->AddComponent<Probe>();
        RoutineHandle h = p->StartCoroutine(OuterForever(&l));
        w.Step(kFrame);
        ASSERT_TRUE(p->IsRunning(h));
        switch (how) {
            case How::Stop: p->StopCoroutine(h); break;
            case How::StopAll: p->StopAllCoroutines(); break;
            // Only the parent is switched off here, so the child's routines must end because of a
            // change further up the tree.
            case How::DeactivateParent: parent->SetActive(false); break;
            case How::Destroy: w.Destroy(p->gameObject()); break;
        }
        // Innermost first, and at once: not even the destroy waits for the frame's end.
        EXPECT_EQ(l, (std::vector<std::string>{"~inner", "~outer"})) << static_cast<int>(how);
        EXPECT_EQ(w.RoutineCount(), 0u);
        // A further Step shows that nothing is left to resume and that no destructor entry is
        // added later.
        w.Step(kFrame);
        EXPECT_EQ(l.size(), 2u);
    }
}

Routine Throws(std::vector<std::string>* log) {
    log->push_back("before");
    co_await NextFrame{};
    throw std::runtime_error("broken step");
}

Routine Counts(int* n) {
    for (;;) {
        ++*n;
        co_await NextFrame{};
    }
}

TEST_F(RoutineTiming, AThrowingRoutineIsReportedAndEndsWhileOthersGoOn) {
    int count = 0;
    probe->StartCoroutine(Throws(&log));
    probe->StartCoroutine(Counts(&count));
    Frames(3);
    EXPECT_EQ(log, std::vector<std::string>{"before"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken step"), std::string::npos);
    // One count comes from the start itself and one from each of the three frames.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(world.RoutineCount(), 1u);
}

Routine StopsItself(Component* self, std::vector<std::string>* log) {
    log->push_back("a");
    self->StopAllCoroutines();
    log->push_back("b");  // runs on to its next wait, then ends there
    co_await NextFrame{};
    log->push_back("never");
}

TEST_F(RoutineTiming, ARoutineStoppingItselfEndsAtItsNextWait) {
    probe->StartCoroutine(StopsItself(probe, &log));
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(world.RoutineCount(), 0u);
}

Routine WaitFlag(bool* flag, std::vector<std::string>* log, World* w) {
    co_await WaitUntil([flag] { return *flag; });
    log->push_back("go@" + std::to_string(w->time().frameCount));
}

TEST_F(RoutineTiming, WaitUntilChecksEachFrameAndStartsInOrder) {
    bool flag = false;
    probe->StartCoroutine(WaitFlag(&flag, &log, &world));
    // Three frames with the flag down log nothing; once it is raised, the check made in frame 4
    // lets the routine go on.
    Frames(3);
    EXPECT_TRUE(log.empty());
    flag = true;
    Frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"go@4"});

    // A predicate that is already true does not wait at all.
    log.clear();
    probe->StartCoroutine(WaitFlag(&flag, &log, &world));
    // No Step lies between the start and this check, so the frame count is still 4 and the whole
    // body ran inside StartCoroutine.
    EXPECT_EQ(log, std::vector<std::string>{"go@4"});
}

Routine Tagged(std::vector<std::string>* log, std::string name, double wait) {
    co_await WaitForSeconds(wait);
    log->push_back(name);
}

TEST_F(RoutineTiming, RoutinesDueInOneFrameResumeInStartOrder) {
    probe->StartCoroutine(Tagged(&log, "a", 0.1));
    probe->StartCoroutine(Tagged(&log, "b", 0.0));
    probe->StartCoroutine(Tagged(&log, "c", 0.05));
    // A single 0.2 s step covers all three waits at once. Resuming by due time would give b, c, a,
    // so the expected a, b, c shows that start order decides.
    world.Step(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RoutineTiming, InactiveObjectsCannotStartRoutines) {
    probe->gameObject()->SetActive(false);
    RoutineHandle h = probe->StartCoroutine(Tagged(&log, "x", 0.0));
    // A refused start gives a handle that tests false and reports one error; nothing is thrown.
    EXPECT_FALSE(h);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("inactive"), std::string::npos);
}

}  // namespace
}  // namespace orin
