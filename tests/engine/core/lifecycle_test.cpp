// Hook order, activation cascades, queued destruction, weak handles and
// invokes: what every screen's setup and teardown relies on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace orin {
namespace {

// Thirty steps make the half-second delay used below, and six make 0.1 s.
constexpr double kFrame = 1.0 / 60.0;

// Writes each hook call to a log as "id:hook". Components of different objects can share one log,
// which makes the order between objects visible. The log is not owned, and without one the hooks
// stay silent, as in the tree test, where this is just a component type to search for.
class Hooks : public Component {
public:
    std::vector<std::string>* log = nullptr;
    std::string id;
    int fired = 0;

    void Fire() {
        ++fired;
        Add("fire");
    }

protected:
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
    void OnApplicationFocus(bool focus) override { Add(focus ? "Focus" : "Blur"); }
    void OnApplicationQuit() override { Add("Quit"); }
    // Makes Fire callable by its name. Invoke looks names up here, and one that is not listed is
    // reported as an error.
    void Methods(MethodMap& m) override { m("Fire", &Hooks::Fire); }

private:
    void Add(const char* what) {
        if (log) log->push_back(id + ":" + what);
    }
};

// Sets its log before Awake runs, the way a template sets fields.
Hooks* AddHooks(GameObject* o, std::vector<std::string>* log, std::string id) {
    const bool wasActive = o->activeSelf();
    // On an active object Awake would run inside AddComponent, while log is still null, and its
    // line would be lost. Switching the object off and on has a price: hooks already on it or on
    // its active children log an extra OnDisable and OnEnable.
    o->SetActive(false);
    auto* h = o->AddComponent<Hooks>();
    h->log = log;
    h->id = std::move(id);
    // An object that was inactive stays so, and its Awake waits for the first activation.
    o->SetActive(wasActive);
    return h;
}

TEST(Lifecycle, HooksRunInOrderThroughCreationActivationAndDestruction) {
    std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
    World world;
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = parent->CreateChild("child");
    // The parent has to come first. With the child's hooks already in place, switching the parent
    // off and on would add lines for the child and break the expected list.
    AddHooks(parent, &log, "p");
    AddHooks(child, &log, "c");
    EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));

    log.clear();
    world.Step(kFrame);
    // Each phase finishes for both objects before the next begins: the two Starts, then the two
    // Updates, then the two LateUpdates, with the parent ahead of the child in each.
    EXPECT_EQ(log, (std::vector<std::string>{"p:Start", "c:Start", "p:Update", "c:Update", "p:LateUpdate",
                                             "c:LateUpdate"}));

    log.clear();
    parent->SetActive(false);
    world.Step(kFrame);  // inactive objects get no Update
    EXPECT_EQ(log, (std::vector<std::string>{"p:OnDisable", "c:OnDisable"}));

    log.clear();
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"p:OnEnable", "c:OnEnable"}));  // no second Awake or Start

    log.clear();
    // Taken while the objects are alive, because the raw pointers must not be used after the step
    // that destroys them.
    Ref<GameObject> parentRef(parent);
    Ref<Hooks> childHooks(child->GetComponent<Hooks>());
    world.Destroy(parent);
    EXPECT_TRUE(parentRef);  // gone at the end of the frame, not before
    world.Step(kFrame);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childHooks);
    // The frame's updates skip the doomed objects; children end first.
    EXPECT_EQ(log, (std::vector<std::string>{"c:OnDisable", "c:OnDestroy", "p:OnDisable", "p:OnDestroy"}));
    EXPECT_EQ(world.RootCount(), 0u);
}

TEST(Lifecycle, ComponentsOfInactiveObjectsAwakeOnFirstActivation) {
    std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
    World world;
    GameObject* hidden = world.CreateObject("hidden", nullptr, false);
    // The object is inactive, so Awake has not run and the fields can be set directly, without
    // AddHooks.
    auto* h = hidden->AddComponent<Hooks>();
    h->log = &log;
    h->id = "h";
    world.Step(kFrame);
    EXPECT_TRUE(log.empty());
    hidden->SetActive(true);
    world.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"h:Awake", "h:OnEnable", "h:Start", "h:Update", "h:LateUpdate"}));

    // A disabled component keeps its object's state but gets no updates.
    log.clear();
    h->SetEnabled(false);
    world.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"h:OnDisable"}));
}

TEST(Lifecycle, DestroyedObjectsNeverRunTheirRoutinesOrInvokes) {
    std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
    World world;
    auto* h = AddHooks(world.CreateObject("o"), &log, "o");
    h->Invoke("Fire", 0.0);
    // The component is passed as a parameter because a coroutine copies its parameters into its
    // own frame. A capture would live in the lambda, which is gone at the end of this statement,
    // before the routine resumes.
    h->StartCoroutine([](Hooks* self) -> Routine {
        co_await NextFrame{};
        self->Fire();
    }(h));
    // Both calls are pending at this point: the invoke is due in the next frame and the routine
    // waits for one. Two steps give each of them time to run if destruction had not ended it.
    world.Destroy(h->gameObject());
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_EQ(log.back(), "o:OnDestroy");
    for (const auto& line : log) EXPECT_EQ(line.find("fire"), std::string::npos) << line;
}

TEST(Lifecycle, InvokesRunInTheUpdatePassAfterTheirDelay) {
    std::vector<std::string> log;
    std::vector<std::string> errors;
    World world;
    world.SetErrorSink([&](std::string_view m) { errors.emplace_back(m); });
    auto* h = AddHooks(world.CreateObject("o"), &log, "o");
    // Gets Awake and Start out of the way, so the steps below measure the invokes alone.
    world.Step(kFrame);

    h->Invoke("Fire", 0.0);
    EXPECT_TRUE(h->IsInvoking("Fire"));
    EXPECT_EQ(h->fired, 0);
    world.Step(kFrame);
    EXPECT_EQ(h->fired, 1);  // a delay of 0 is the next frame
    EXPECT_FALSE(h->IsInvoking());

    h->Invoke("Fire", 0.5);
    // After 29 frames 0.483 s have passed, so the call is still waiting; the 30th reaches 0.5 s.
    for (int i = 0; i < 29; ++i) world.Step(kFrame);
    EXPECT_EQ(h->fired, 1);
    world.Step(kFrame);
    EXPECT_EQ(h->fired, 2);

    h->Invoke("Fire", 0.1);
    h->CancelInvoke("Fire");
    // Ten frames are past the six the cancelled call would have needed.
    for (int i = 0; i < 10; ++i) world.Step(kFrame);
    EXPECT_EQ(h->fired, 2);

    h->Invoke("NoSuchMethod", 0.0);
    // The unknown name is reported by Invoke itself, before any frame runs.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("NoSuchMethod"), std::string::npos);
}

TEST(Lifecycle, AppEventsReachActiveComponents) {
    std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
    World world;
    AddHooks(world.CreateObject("a"), &log, "a");
    auto* b = AddHooks(world.CreateObject("b"), &log, "b");
    b->gameObject()->SetActive(false);
    world.Step(kFrame);
    log.clear();
    world.input().PushFocus(false);
    world.input().PushQuit();
    world.Step(kFrame);
    // The queued events are handed out at the start of the frame, in the order pushed and ahead of
    // Update. The quit does not cut the frame short, and the inactive b hears nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Blur", "a:Quit", "a:Update", "a:LateUpdate"}));
    EXPECT_FALSE(world.input().HasFocus());
}

TEST(Objects, TreeQueriesPathsTagsAndSiblingOrder) {
    World world;
    GameObject* canvas = world.CreateObject("Canvas");
    canvas->SetTag("MainCanvas");
    GameObject* panel = canvas->CreateChild("Panel");
    GameObject* button = panel->CreateChild("Button");
    GameObject* label = button->CreateChild("Text");
    GameObject* hidden = panel->CreateChild("Hidden", false);
    hidden->SetTag("Popup");
    hidden->AddComponent<Hooks>();

    EXPECT_EQ(canvas->Find("Panel/Button/Text"), label);
    // A search from the world begins with the root's own name, while one from an object begins
    // with its children.
    EXPECT_EQ(world.Find("Canvas/Panel/Button"), button);
    EXPECT_EQ(canvas->Find("Panel/Nope"), nullptr);
    EXPECT_EQ(label->GetPath(), "Canvas/Panel/Button/Text");
    EXPECT_EQ(world.FindWithTag("MainCanvas"), canvas);
    EXPECT_EQ(world.FindWithTag("Popup"), nullptr);
    EXPECT_EQ(world.FindWithTag("Popup", true), hidden);
    EXPECT_EQ(canvas->GetComponentInChildren<Hooks>(), nullptr);
    EXPECT_NE(canvas->GetComponentInChildren<Hooks>(true), nullptr);
    EXPECT_EQ(canvas->GetComponentsInChildren<Hooks>(true).size(), 1u);

    EXPECT_EQ(button->GetSiblingIndex(), 0);
    button->SetAsLastSibling();
    // Hidden is the other child, so the last place is index 1.
    EXPECT_EQ(panel->GetChild(1), button);
    button->SetAsFirstSibling();
    EXPECT_EQ(panel->GetChild(0), button);

    // Moving under an inactive parent deactivates; moving out reactivates.
    label->SetParent(hidden);
    EXPECT_FALSE(label->activeInHierarchy());
    EXPECT_TRUE(label->activeSelf());
    label->SetParent(nullptr);
    EXPECT_TRUE(label->activeInHierarchy());
    EXPECT_EQ(label->parent(), nullptr);
    // The label is now a root beside Canvas.
    EXPECT_EQ(world.RootCount(), 2u);
}

TEST(Objects, ProgrammerErrorsNameTheCall) {
    ScopedThrowingAsserts asserts;
    World world;
    GameObject* a = world.CreateObject("a");
    GameObject* b = a->CreateChild("b");
    // Written as a try block because the message is checked too, which EXPECT_THROW does not do. b
    // is a child of a, so putting a under b would close a loop.
    try {
        a->SetParent(b);
        FAIL() << "no assertion";
    } catch (const AssertionError& e) {
        EXPECT_STREQ(e.what(), "GameObject::SetParent(): would make a cycle");
    }
    EXPECT_THROW(a->GetChild(5), AssertionError);
}

TEST(Refs, AHandleNeverResolvesToAReusedSlot) {
    World world;
    GameObject* first = world.CreateObject("first");
    Ref<GameObject> ref(first);
    // Takes effect at once, unlike Destroy, so the handle is empty without a step.
    world.DestroyImmediate(first);
    EXPECT_FALSE(ref);
    GameObject* second = world.CreateObject("second");  // may take the same slot
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<GameObject>(second));

    // A handle from another world reads empty here.
    Ref<GameObject> fromOld;
    {
        // Ends with this block, and its object with it. The handle must then read empty and not
        // find an object of the first world that sits in the same slot.
        World other;
        fromOld = Ref<GameObject>(other.CreateObject("x"));
        EXPECT_TRUE(fromOld);
    }
    EXPECT_FALSE(fromOld);
}

}  // namespace
}  // namespace orin
