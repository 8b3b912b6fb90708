/*
 * Owns the tree of game objects below a hidden root and runs it frame by frame. Step advances the
 * clock, then goes through input, updates, invokes, routines, tweens, late updates, layout, render
 * and the end of the frame in that fixed order. Handles resolve through m_slots; invokes, tasks
 * and destroy queues hold handles or ids and look them up again before use, since a hook may
 * destroy what they refer to. Destroy marks and queues, and FlushDestroyQueue removes at the end
 * of Step. Component hooks run through Guarded, so one that throws does not stop the others.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>

#include "engine/core/assert.h"
#include "engine/core/report.h"
#include "engine/core/routine_task.h"

namespace orin {
namespace {

// Time comparisons of accumulated frame lengths: 60 frames of 1/60 s must
// count as one second.
constexpr double kTimeEpsilon = 1e-9;

World* g_current = nullptr;
// Incremented before use, so the first world gets serial 1 and 0 stays free for null handles.
std::atomic<std::uint32_t> g_nextSerial{0};

// Runs one hook so that its exception becomes a report and the caller's loop carries on. `c` is
// null for calls that belong to no component; otherwise its type and object path go into the
// message.
template <class Fn>
void Guarded(World& world, std::string_view what, const Component* c, Fn&& fn) {
    try {
        fn();
    } catch (const AssertionError&) {
        throw;  // tests check programmer errors
    } catch (...) {
        std::string message(what);
        if (c) {
            message += " of ";
            message += c->TypeName();
            if (c->gameObject()) message += " on \"" + c->gameObject()->GetPath() + "\"";
        }
        message += " failed: " + DescribeException(std::current_exception());
        world.Report(message);
    }
}

}  // namespace

Object* ResolveHandle(Handle handle) {
    World* world = World::Current();
    return world ? world->Resolve(handle) : nullptr;
}

World::World()
    : m_serial(++g_nextSerial), m_mainThread(std::make_shared<MainThread>()) {
    m_previous = g_current;
    g_current = this;
    MainThread::SetCurrent(m_mainThread);
    m_slots.emplace_back();  // slot 0 is never used: a zero handle is null
    m_root.reset(new GameObject(*this, "<world>"));
    Register(*m_root);
    m_root->m_activeInHierarchy = true;
}

World::~World() {
    // Hooks and Refs used during teardown resolve through the current world, which may be a
    // different one at this moment.
    MakeCurrent();
    // Routines first (their frames may hold locals that touch objects), then
    // the objects with their OnDisable/OnDestroy, then the services.
    m_tasks.clear();
    while (!m_root->m_children.empty()) {
        FinishDestroy(*m_root->m_children.back());
    }
    // Cleared by hand while this world is still current, so a service that reaches for
    // World::Current() as it ends finds this one.
    m_services.Clear();
    g_current = m_previous;
    MainThread::SetCurrent(m_previous ? m_previous->m_mainThread : nullptr);
}

World* World::Current() { return g_current; }

World& World::Get() {
    ORIN_ASSERT(g_current != nullptr, "World::Get(): no world exists");
    return *g_current;
}

void World::MakeCurrent() {
    g_current = this;
    MainThread::SetCurrent(m_mainThread);
}

// ---- handles ----------------------------------------------------------------

void World::Register(Object& object) {
    std::uint32_t index;
    // Freed slots are reused last in, first out. A slot keeps the generation that Unregister
    // raised, so the new object's handle differs from its predecessor's.
    if (!m_freeSlots.empty()) {
        index = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    m_slots[index].object = &object;
    object.m_handle = {m_serial, index, m_slots[index].generation};
}

void World::Unregister(Object& object) {
    const Handle h = object.m_handle;
    if (h.world != m_serial || h.index >= m_slots.size()) return;
    Slot& slot = m_slots[h.index];
    if (slot.object != &object) return;
    slot.object = nullptr;
    // Handles given out before now stop resolving: an object in slot 5 with generation 0 leaves
    // generation 1 behind, and its handle {serial, 5, 0} reads as null.
    ++slot.generation;
    m_freeSlots.push_back(h.index);
}

Object* World::Resolve(Handle handle) const {
    if (handle.world != m_serial || handle.index >= m_slots.size()) return nullptr;
    const Slot& slot = m_slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}

// ---- objects ----------------------------------------------------------------

GameObject* World::CreateObject(std::string name, GameObject* parent, bool active) {
    GameObject* target = parent ? parent : m_root.get();
    ORIN_ASSERT(&target->world() == this, "World::CreateObject(): parent belongs to another world");
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* raw = object.get();
    Register(*raw);
    raw->m_activeSelf = active;
    raw->m_parent = target;
    raw->m_activeInHierarchy = active && target->m_activeInHierarchy && !target->m_destroyQueued;
    target->m_children.push_back(std::move(object));
    return raw;
}

std::size_t World::RootCount() const { return m_root->m_children.size(); }

GameObject* World::GetRoot(std::size_t index) const {
    ORIN_ASSERT(index < m_root->m_children.size(), "World::GetRoot(): index out of range");
    return m_root->m_children[index].get();
}

GameObject* World::Find(std::string_view path) const { return m_root->Find(path); }

namespace {

// Searches depth first, each node before its children, and appends matches to `out`. Without
// includeInactive an inactive child is skipped together with its whole subtree, as is a child
// queued for destruction in either case.
void CollectTagged(const GameObject& node, std::string_view tag, bool includeInactive, bool firstOnly,
                   std::vector<GameObject*>& out) {
    for (const auto& child : node.Children()) {
        if (child->IsDestroyed()) continue;
        if (!includeInactive && !child->activeInHierarchy()) continue;
        if (child->tag() == tag) {
            out.push_back(child.get());
            if (firstOnly) return;
        }
        CollectTagged(*child, tag, includeInactive, firstOnly, out);
        if (firstOnly && !out.empty()) return;
    }
}

}  // namespace

GameObject* World::FindWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<GameObject*> out;
    CollectTagged(*m_root, tag, includeInactive, true, out);
    return out.empty() ? nullptr : out.front();
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<GameObject*> out;
    CollectTagged(*m_root, tag, includeInactive, false, out);
    return out;
}

// Brings an object's components to life: Awake once per component, even a disabled one, then
// OnEnable for those that are enabled. The index loop allows these hooks to add components to the
// list.
void World::Activate(GameObject& object) {
    auto& components = object.m_components;
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (c.m_destroyQueued) continue;
        if (!c.m_awoken) {
            c.m_awoken = true;
            Guarded(*this, "Awake", &c, [&] { c.Awake(); });
        }
        // Checked after Awake, which may have disabled the component or deactivated the object.
        if (c.m_enabled && object.m_activeInHierarchy) EnableComponent(c);
    }
}

void World::Deactivate(GameObject& object) {
    auto& components = object.m_components;
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        // DisableComponent does not end routines and returns early for a component that is
        // disabled already, so they are ended here in either case.
        EndRoutinesOf(c);
        DisableComponent(c);
    }
}

void World::EnableComponent(Component& c) {
    if (c.m_activeEnabled || c.m_destroyQueued) return;
    // Set before OnEnable runs, so a nested call for the same component returns at once instead of
    // adding a second entry.
    c.m_activeEnabled = true;
    c.m_behaviourIndex = static_cast<std::int64_t>(m_behaviours.size());
    m_behaviours.push_back(&c);
    // A new entry starts with no skip bits, so after a disable and enable both hooks are called
    // again until SkipHooks sets the bits anew.
    m_behaviourSkip.push_back(0);
    // RunUpdate calls Start later. A component toggled several times before that is queued more
    // than once, and m_started lets only the first entry through.
    if (!c.m_started) m_pendingStart.emplace_back(&c);
    Guarded(*this, "OnEnable", &c, [&] { c.OnEnable(); });
}

void World::DisableComponent(Component& c) {
    if (!c.m_activeEnabled) return;
    c.m_activeEnabled = false;
    if (c.m_behaviourIndex >= 0) {
        // The entry is emptied, not erased: the update loops walk this list by index, and a shift
        // would make them miss a component. CompactBehaviours closes the gap later.
        m_behaviours[static_cast<std::size_t>(c.m_behaviourIndex)] = nullptr;
        m_behavioursDirty = true;
    }
    c.m_behaviourIndex = -1;
    Guarded(*this, "OnDisable", &c, [&] { c.OnDisable(); });
}

namespace {

// Visits the object before its descendants, reading the child list anew at each step so that it
// may grow during the walk.
template <class Fn>
void ForSubtree(GameObject& object, Fn&& fn) {
    fn(object);
    for (std::size_t i = 0; i < object.Children().size(); ++i) ForSubtree(*object.Children()[i], fn);
}

}  // namespace

void World::Destroy(GameObject* object) {
    if (!object || object->m_destroyQueued || object == m_root.get()) return;
    // Doomed objects get no more updates, routines or invokes; their hooks
    // OnDisable/OnDestroy run at the end of the frame.
    ForSubtree(*object, [&](GameObject& o) {
        o.m_destroyQueued = true;
        for (auto& c : o.m_components) {
            EndRoutinesOf(*c);
            CancelInvokes(*c, {}, true);
            c->m_destroyQueued = true;
        }
    });
    // One entry for the top of the subtree is enough, since FinishDestroy takes the descendants
    // along.
    m_destroyQueue.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->m_destroyQueued) return;
    EndRoutinesOf(*component);
    CancelInvokes(*component, {}, true);
    component->m_destroyQueued = true;
    m_componentDestroyQueue.emplace_back(component);
}

// Runs OnDisable and OnDestroy and frees the object before returning, so the pointer is dead
// afterwards. Routines and invokes of the whole subtree are ended before the first of these hooks
// runs.
void World::DestroyImmediate(GameObject* object) {
    if (!object || object == m_root.get()) return;
    ForSubtree(*object, [&](GameObject& o) {
        o.m_destroyQueued = true;
        for (auto& c : o.m_components) {
            EndRoutinesOf(*c);
            CancelInvokes(*c, {}, true);
        }
    });
    FinishDestroy(*object);
}

// OnDestroy is paired with Awake, so a component that never awoke gets none. The handle is retired
// last, which lets Refs to the component still resolve inside both hooks.
void World::FinishDestroy(Component& c) {
    EndRoutinesOf(c);
    DisableComponent(c);
    if (c.m_awoken) {
        c.m_awoken = false;
        Guarded(*this, "OnDestroy", &c, [&] { c.OnDestroy(); });
    }
    Unregister(c);
}

void World::FinishDestroy(GameObject& object) {
    object.m_destroyQueued = true;
    // Children first, last sibling first, so a parent's OnDestroy still finds
    // nothing half-gone above it.
    while (!object.m_children.empty()) FinishDestroy(*object.m_children.back());
    for (auto& c : object.m_components) {
        c->m_destroyQueued = true;
        FinishDestroy(*c);
    }
    object.m_activeInHierarchy = false;
    Unregister(object);
    GameObject* parent = object.m_parent;
    if (!parent) return;
    auto& siblings = parent->m_children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == &object) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            siblings.erase(it);
            break;  // `owned` frees the object (and its components) here
        }
    }
}

void World::FlushDestroyQueue() {
    // OnDestroy may destroy more; bounded so a hook that keeps creating and
    // destroying cannot hang the frame.
    for (int round = 0; round < 16 && (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()); ++round) {
        // The queues are taken over whole, so what OnDestroy adds goes to the next round; after 16
        // rounds the rest waits for the next frame.
        auto components = std::move(m_componentDestroyQueue);
        m_componentDestroyQueue.clear();
        for (const Ref<Component>& ref : components) {
            Component* c = ref.Get();
            if (!c) continue;
            GameObject* owner = c->gameObject();
            FinishDestroy(*c);
            auto& list = owner->m_components;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->get() == c) {
                    list.erase(it);
                    break;
                }
            }
        }
        auto objects = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        for (const Ref<GameObject>& ref : objects) {
            if (GameObject* o = ref.Get()) FinishDestroy(*o);
        }
    }
}

void World::SkipHooks(const Component& c, std::uint8_t bits) {
    if (c.m_behaviourIndex >= 0) m_behaviourSkip[static_cast<std::size_t>(c.m_behaviourIndex)] |= bits;
}

void World::CompactBehaviours() {
    // Moving entries under a running loop would make its index skip or repeat components, so
    // nothing happens while m_iterating is above zero.
    if (!m_behavioursDirty || m_iterating > 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_behaviours.size(); ++i) {
        Component* c = m_behaviours[i];
        if (!c) continue;
        // Order is kept and the skip bits move along: {A, null, C} becomes {A, C}, with C's index
        // going from 2 to 1.
        c->m_behaviourIndex = static_cast<std::int64_t>(out);
        m_behaviourSkip[out] = m_behaviourSkip[i];
        m_behaviours[out++] = c;
    }
    m_behaviours.resize(out);
    m_behaviourSkip.resize(out);
    m_behavioursDirty = false;
}

// ---- errors -----------------------------------------------------------------

void World::Report(std::string_view message) {
    if (m_errorSink) {
        m_errorSink(message);
        return;
    }
    std::fprintf(stderr, "vela: %.*s\n", static_cast<int>(message.size()), message.data());
}

bool World::ReportOnce(std::string_view key, std::string_view message) {
    if (m_reportedOnce.find(key) != m_reportedOnce.end()) return false;
    m_reportedOnce.emplace(key);
    Report(message);
    return true;
}

// ---- phase hooks ------------------------------------------------------------

World::HookId World::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    const HookId id = ++m_nextHook;
    m_hooks.push_back({id, phase, std::move(hook)});
    return id;
}

void World::RemovePhaseHook(HookId id) {
    for (Hook& h : m_hooks) {
        if (h.id == id) {
            // Emptied in place, since a hook may call this while RunPhaseHooks walks the list; the
            // entry is erased after the end-of-frame hooks.
            h.id = 0;
            h.fn = nullptr;
        }
    }
}

void World::RunPhaseHooks(FramePhase phase) {
    m_phase = phase;
    // Hooks added during the pass lie beyond `count` and wait for the next run of their phase.
    const std::size_t count = m_hooks.size();
    for (std::size_t i = 0; i < count && i < m_hooks.size(); ++i) {
        if (m_hooks[i].id == 0 || m_hooks[i].phase != phase) continue;
        auto fn = m_hooks[i].fn;  // the hook may add hooks
        Guarded(*this, "frame hook", nullptr, fn);
    }
    if (phase == FramePhase::EndOfFrame) {
        std::erase_if(m_hooks, [](const Hook& h) { return h.id == 0; });
    }
}

// ---- the frame ----------------------------------------------------------------

void World::Step(double dt) {
    ORIN_ASSERT(!m_inFrame, "World::Step(): called from inside a frame");
    ORIN_ASSERT(dt >= 0.0, "World::Step(): negative frame length");
    MakeCurrent();
    m_inFrame = true;

    m_time.frameCount += 1;
    m_time.unscaledDeltaTime = static_cast<float>(dt);
    // With dt 0.02 and a timeScale of 0.5, scaled time gains 0.01 and unscaled time 0.02. The sums
    // use the double values, so the float rounding of deltaTime does not pile up in them.
    const double scaled = dt * static_cast<double>(m_time.timeScale);
    m_time.deltaTime = static_cast<float>(scaled);
    m_time.time += scaled;
    m_time.unscaledTime += dt;
    // StepRealtime adds the measured time itself, so adding dt here too would count it twice.
    if (!m_realtimeStarted) m_time.realtimeSinceStartup += dt;

    m_phase = FramePhase::Input;
    m_input.BeginFrame(m_time.unscaledTime);
    DispatchAppEvents();
    RunPhaseHooks(FramePhase::Input);

    m_mainThread->Drain(m_gate);

    m_phase = FramePhase::Update;
    RunUpdate();
    RunInvokes();
    RunPhaseHooks(FramePhase::Update);

    // Comes between updates and tweens, so what a routine changes is seen by the tween, late
    // update, layout and render passes of the same frame.
    RunRoutines();

    RunPhaseHooks(FramePhase::Tweens);

    m_phase = FramePhase::LateUpdate;
    RunLateUpdate();
    RunPhaseHooks(FramePhase::LateUpdate);

    RunPhaseHooks(FramePhase::Layout);
    RunPhaseHooks(FramePhase::Render);

    m_phase = FramePhase::EndOfFrame;
    RunEndOfFrameRoutines();
    RunPhaseHooks(FramePhase::EndOfFrame);
    // Queued objects stay in the tree until here, after the frame's hooks; compaction comes last
    // because this call disables further components.
    FlushDestroyQueue();
    CompactBehaviours();

    m_inFrame = false;
}

void World::StepRealtime() {
    const auto now = std::chrono::steady_clock::now();
    double dt = 0.0;
    if (m_realtimeStarted) {
        dt = std::chrono::duration<double>(now - m_lastRealtime).count();
        // Takes the full measured span, while Step gets at most 0.25: after a stall of 3 s real
        // time gains 3 and unscaled time 0.25.
        m_time.realtimeSinceStartup += dt;
    }
    m_realtimeStarted = true;
    m_lastRealtime = now;
    // A long stall (a debugger, a suspended laptop) must not fast-forward
    // every wait at once.
    Step(std::min(dt, 0.25));
}

void World::DispatchAppEvents() {
    for (const AppEvent& e : m_input.AppEvents()) {
        ++m_iterating;
        // Counted per event, so components enabled by one event's hooks do not get that event but
        // do get the next one.
        const std::size_t count = m_behaviours.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = m_behaviours[i];
            if (!c) continue;
            switch (e.kind) {
                case AppEvent::Kind::Focus:
                    Guarded(*this, "OnApplicationFocus", c, [&] { c->OnApplicationFocus(e.value); });
                    break;
                case AppEvent::Kind::Pause:
                    Guarded(*this, "OnApplicationPause", c, [&] { c->OnApplicationPause(e.value); });
                    break;
                case AppEvent::Kind::Quit:
                    Guarded(*this, "OnApplicationQuit", c, [&] { c->OnApplicationQuit(); });
                    break;
            }
        }
        --m_iterating;
    }
}

void World::RunUpdate() {
    std::vector<Ref<Component>> pending;
    // Swapped out, so a component first enabled by a Start is queued for the next frame; until its
    // own Start it gets no Update either, as m_started is still false.
    pending.swap(m_pendingStart);
    for (const Ref<Component>& ref : pending) {
        Component* c = ref.Get();
        // A component disabled before its Start is dropped here; EnableComponent queues it again,
        // because m_started stays false.
        if (!c || c->m_started || !c->m_activeEnabled) continue;
        c->m_started = true;
        Guarded(*this, "Start", c, [&] { c->Start(); });
    }
    ++m_iterating;
    // Entries appended by an Update lie beyond `count` and are first updated in the next frame.
    const std::size_t count = m_behaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_behaviourSkip[i] & kSkipUpdate) continue;
        Component* c = m_behaviours[i];
        if (!c || !c->m_started || c->m_destroyQueued) continue;
        Guarded(*this, "Update", c, [&] { c->Update(); });
    }
    --m_iterating;
}

void World::RunLateUpdate() {
    ++m_iterating;
    const std::size_t count = m_behaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_behaviourSkip[i] & kSkipLateUpdate) continue;
        Component* c = m_behaviours[i];
        if (!c || !c->m_started || c->m_destroyQueued) continue;
        Guarded(*this, "LateUpdate", c, [&] { c->LateUpdate(); });
    }
    --m_iterating;
}

// ---- invokes ------------------------------------------------------------------

void World::ScheduleInvoke(Component& owner, std::string name, double delay) {
    if (owner.m_destroyQueued) return;
    if (!owner.HasMethod(name)) {
        Report(std::string("Invoke: ") + std::string(owner.TypeName()) + " has no method \"" + name + "\"");
        return;
    }
    // The frame number keeps even a delay of 0 from running before the next frame, and a negative
    // delay counts as 0. The delay is in scaled time, so a timeScale of 0 holds it up.
    m_invokes.push_back({owner.GetHandle(), std::move(name), m_time.time + std::max(0.0, delay),
                         m_time.frameCount, ++m_invokeSeq});
}

// With `all` the name is ignored, which is why Destroy can pass an empty one.
void World::CancelInvokes(const Component& owner, std::string_view name, bool all) {
    const Handle h = owner.GetHandle();
    std::erase_if(m_invokes, [&](const Invocation& inv) { return inv.owner == h && (all || inv.name == name); });
}

bool World::HasInvoke(const Component& owner, std::string_view name, bool any) const {
    const Handle h = owner.GetHandle();
    return std::any_of(m_invokes.begin(), m_invokes.end(),
                       [&](const Invocation& inv) { return inv.owner == h && (any || inv.name == name); });
}

void World::RunInvokes() {
    // Due calls are noted by sequence number, not by position, because a called method may
    // schedule or cancel others and shift the list. They run in the order they were scheduled: one
    // due at 1.0 but scheduled first runs before one due at 0.5 if both fall into this frame.
    std::vector<std::uint64_t> due;
    for (const Invocation& inv : m_invokes) {
        if (inv.frame < m_time.frameCount && m_time.time + kTimeEpsilon >= inv.due) due.push_back(inv.seq);
    }
    for (std::uint64_t seq : due) {
        // An earlier invoke of this pass may have cancelled this one.
        auto it = std::find_if(m_invokes.begin(), m_invokes.end(), [&](const Invocation& i) { return i.seq == seq; });
        if (it == m_invokes.end()) continue;
        Invocation inv = std::move(*it);
        // Removed before the call, so the method may schedule itself again by the same name, and
        // HasInvoke no longer counts this one.
        m_invokes.erase(it);
        auto* c = static_cast<Component*>(Resolve(inv.owner));
        if (!c || c->m_destroyQueued) continue;
        Guarded(*this, "Invoke(\"" + inv.name + "\")", c, [&] { c->CallMethod(inv.name); });
    }
}

// ---- routines -----------------------------------------------------------------

RoutineTask* World::FindTask(std::uint32_t id) const {
    auto it = m_tasks.find(id);
    return it == m_tasks.end() ? nullptr : it->second.get();
}

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
    // On these early returns `routine` still owns its frame and destroys it, so no line of the
    // body runs.
    if (!routine.IsValid()) return {};
    if (owner.m_destroyQueued) return {};
    if (!owner.m_gameObject || !owner.m_gameObject->activeInHierarchy()) {
        Report(std::string("StartCoroutine: ") + std::string(owner.TypeName()) + " on \"" +
               (owner.m_gameObject ? owner.m_gameObject->GetPath() : std::string("?")) +
               "\" cannot start a routine while its object is inactive");
        return {};
    }
    auto task = std::make_unique<RoutineTask>();
    // An id of 0 means no routine, so it is skipped when the counter wraps.
    if (++m_nextTaskId == 0) ++m_nextTaskId;
    task->id = m_nextTaskId;
    task->seq = ++m_taskSeq;
    task->owner = owner.GetHandle();
    task->world = this;
    // The task's stack takes over the frame. The promise must know the task before the first
    // resume, as the awaits look it up there.
    Routine::Handle h = routine.Release();
    h.promise().task = task.get();
    task->stack.push_back(h);
    RoutineTask& raw = *task;
    owner.m_routines.push_back(raw.id);
    m_tasks.emplace(raw.id, std::move(task));
    // Copied out first: DriveTask runs the body up to its first wait at once and may free the
    // task, in which case the caller gets the id of a routine that is already over.
    const RoutineHandle handle{raw.id};
    DriveTask(raw);
    return handle;
}

void World::StopRoutine(std::uint32_t id) {
    RoutineTask* task = FindTask(id);
    if (!task) return;
    // A coroutine frame must not be destroyed while it is executing.
    if (task->running) {
        task->stopped = true;  // ended once its current step suspends
        return;
    }
    EraseTask(id);
}

bool World::IsRoutineRunning(std::uint32_t id) const {
    const RoutineTask* task = FindTask(id);
    return task && !task->stopped;
}

void World::EndRoutinesOf(Component& c) {
    if (c.m_routines.empty()) return;
    // Copied, because EraseTask removes ids from c.m_routines during the loop.
    const std::vector<std::uint32_t> ids = c.m_routines;
    for (std::uint32_t id : ids) StopRoutine(id);
}

void World::EraseTask(std::uint32_t id) {
    auto it = m_tasks.find(id);
    if (it == m_tasks.end()) return;
    std::unique_ptr<RoutineTask> task = std::move(it->second);
    // Out of the map before the frames are destroyed: destructors of their locals may call back
    // into the world and must not find a task that is half gone.
    m_tasks.erase(it);
    if (auto* owner = static_cast<Component*>(Resolve(task->owner))) {
        std::erase(owner->m_routines, id);
    }
    // `task` destroys the coroutine frames, innermost first.
}

// Runs a task until it has to wait or ends. The back of the stack is the innermost routine: a
// nested await pushes a child and loops to start it, and a finished child is popped and loops to
// resume its parent. If A awaits B and B never waits, one call goes A, B, A. The task may have
// been erased when this returns, so callers must not touch it afterwards.
void World::DriveTask(RoutineTask& task) {
    task.running = true;
    while (!task.stopped) {
        Routine::Handle h = task.stack.back();
        task.wait = RoutineTask::Wait::None;
        h.resume();
        if (h.done()) {
            std::exception_ptr error = h.promise().error;
            task.stack.pop_back();
            h.destroy();
            if (error) {
                std::string message = "Routine";
                if (auto* owner = static_cast<Component*>(Resolve(task.owner))) {
                    message += " of " + std::string(owner->TypeName());
                    if (owner->gameObject()) message += " on \"" + owner->gameObject()->GetPath() + "\"";
                }
                message += " failed: " + DescribeException(error);
                Report(message);
                // An error in a nested routine ends the whole task; it is not thrown into the
                // awaiting parents, whose frames EraseTask destroys.
                task.stopped = true;
                break;
            }
            if (task.stack.empty()) {
                task.stopped = true;
                break;
            }
            continue;  // the caller resumes in the same frame
        }
        if (task.wait == RoutineTask::Wait::Nested) continue;
        if (task.wait == RoutineTask::Wait::None) {
            // Suspended on a foreign awaitable: treat as a one-frame wait.
            task.wait = RoutineTask::Wait::NextFrame;
            task.suspendedFrame = m_time.frameCount;
        }
        break;
    }
    task.running = false;
    if (task.stopped) {
        EraseTask(task.id);
        return;
    }
    ParkTask(task);
}

void World::ParkTask(RoutineTask& task) {
    switch (task.wait) {
        case RoutineTask::Wait::NextFrame:
            m_nextFrame.push_back(task.id);
            break;
        case RoutineTask::Wait::EndOfFrame:
            m_endOfFrame.push_back(task.id);
            break;
        case RoutineTask::Wait::ScaledTime:
            m_scaledTimers.push_back({task.resumeAt, task.seq, task.id});
            std::push_heap(m_scaledTimers.begin(), m_scaledTimers.end(), std::greater<>{});
            break;
        case RoutineTask::Wait::RealTime:
            m_realTimers.push_back({task.resumeAt, task.seq, task.id});
            std::push_heap(m_realTimers.begin(), m_realTimers.end(), std::greater<>{});
            break;
        case RoutineTask::Wait::Until:
            m_until.push_back(task.id);
            break;
        // DriveTask does not park these: it goes on with Nested itself and turns None into
        // NextFrame.
        case RoutineTask::Wait::None:
        case RoutineTask::Wait::Nested:
            break;
    }
}

// Gathers tasks whose wait is over from the next-frame list, both timer heaps and the predicate
// list, then drives them in start order, whatever they waited for. suspendedFrame must lie before
// this frame, so a task suspended earlier in the frame, say by an Update, is not resumed in it.
void World::RunRoutines() {
    const std::uint64_t frame = m_time.frameCount;
    m_ready.clear();

    // A task sits in exactly one wait list at a time (it is parked once per
    // suspension and removed from the list when it is picked), so a list entry
    // whose task is gone or waits for something else is stale and dropped.
    std::size_t keep = 0;
    for (std::uint32_t id : m_nextFrame) {
        RoutineTask* t = FindTask(id);
        if (!t || t->wait != RoutineTask::Wait::NextFrame) continue;
        if (t->suspendedFrame < frame) {
            m_ready.emplace_back(t->seq, id);
        } else {
            m_nextFrame[keep++] = id;
        }
    }
    m_nextFrame.resize(keep);

    // Pops due entries off a heap whose front is the earliest. An entry counts if its task still
    // waits for this kind of time and for this exact resumeAt.
    auto popTimers = [&](std::vector<TimerEntry>& heap, double now, RoutineTask::Wait kind) {
        std::vector<TimerEntry> deferred;
        while (!heap.empty() && heap.front().due <= now + kTimeEpsilon) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>{});
            TimerEntry e = heap.back();
            heap.pop_back();
            RoutineTask* t = FindTask(e.task);
            if (!t || t->wait != kind || t->resumeAt != e.due) continue;
            if (t->suspendedFrame < frame) {
                m_ready.emplace_back(t->seq, e.task);
            } else {
                // Due but suspended in this frame, as after WaitForSeconds(0) started in an
                // Update. It is set aside until the loop ends, since pushing it back at once would
                // pop it again forever.
                deferred.push_back(e);
            }
        }
        for (const TimerEntry& e : deferred) {
            heap.push_back(e);
            std::push_heap(heap.begin(), heap.end(), std::greater<>{});
        }
    };
    popTimers(m_scaledTimers, m_time.time, RoutineTask::Wait::ScaledTime);
    popTimers(m_realTimers, m_time.realtimeSinceStartup, RoutineTask::Wait::RealTime);

    keep = 0;
    // Goes by index because a predicate may start routines that append to m_until; those entries
    // were suspended in this frame and are kept.
    for (std::size_t i = 0; i < m_until.size(); ++i) {
        const std::uint32_t id = m_until[i];
        RoutineTask* t = FindTask(id);
        if (!t || t->wait != RoutineTask::Wait::Until) continue;
        bool ready = false;
        if (t->suspendedFrame < frame) {
            // A predicate that throws is reported and counts as not ready, so it is asked again
            // next frame.
            Guarded(*this, "WaitUntil predicate", nullptr, [&] { ready = !t->until || t->until(); });
        }
        if (ready) {
            m_ready.emplace_back(t->seq, id);
        } else {
            m_until[keep++] = id;
        }
    }
    m_until.resize(keep);

    std::sort(m_ready.begin(), m_ready.end());
    // Copy: driving a task may start others that run now and park for later.
    const auto ready = m_ready;
    for (const auto& [seq, id] : ready) {
        RoutineTask* t = FindTask(id);
        if (!t || t->stopped) continue;
        // Drops the predicate and what it captured before the body goes on.
        t->until = nullptr;
        DriveTask(*t);
    }
}

void World::RunEndOfFrameRoutines() {
    std::vector<std::uint32_t> list;
    // Swapped out, so a task that waits for the end of the frame again while being driven lands in
    // the fresh list and resumes in the next frame.
    list.swap(m_endOfFrame);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> ready;
    for (std::uint32_t id : list) {
        RoutineTask* t = FindTask(id);
        if (!t || t->wait != RoutineTask::Wait::EndOfFrame) continue;
        if (t->suspendedAtEndOfFrame && t->suspendedFrame == m_time.frameCount) {
            m_endOfFrame.push_back(id);  // awaited during this pass: next frame's end
            continue;
        }
        ready.emplace_back(t->seq, id);
    }
    std::sort(ready.begin(), ready.end());
    for (const auto& [seq, id] : ready) {
        RoutineTask* t = FindTask(id);
        // Looked up again, as a task driven earlier in this loop may have stopped this one.
        if (!t || t->stopped || t->wait != RoutineTask::Wait::EndOfFrame) continue;
        DriveTask(*t);
    }
}

}  // namespace orin
