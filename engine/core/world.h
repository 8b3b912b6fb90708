#pragma once
// The one scene: it owns every game object, the clock, input, the main-thread
// queue, the routine runner, pending invokes and the per-world services, and
// runs the frame:
//
//   poll input and platform events -> MainThread tasks -> Update (Start first,
//   then invokes) -> routines -> tweens -> LateUpdate -> layout -> render
//   -> end-of-frame routines -> queued destruction
//
// Modules above the core (tweens, layout, render, network polling) hook into
// their phase with AddPhaseHook. Step(dt) runs one frame of a given length
// (tests, the scripted front end); StepRealtime() measures the real clock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/main_thread.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/services.h"
#include "engine/core/time.h"

namespace orin {

class CompletionGate;

enum class FramePhase : int {
    Input = 0,       // after input and app events were dispatched: network polling, event system
    Update = 1,      // after components' Update and invokes, before routines
    Tweens = 2,
    LateUpdate = 3,  // after components' LateUpdate
    Layout = 4,
    Render = 5,
    EndOfFrame = 6,  // after end-of-frame routines, before destruction
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world static accessors resolve through; nullptr when none exists.
    static World* Current();
    // Current() that must exist.
    static World& Get();
    void MakeCurrent();

    std::uint32_t Serial() const { return m_serial; }

    // Objects.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr, bool active = true);
    // Queues the destruction to the end of the frame. Routines and invokes of
    // the object's components end at once.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Destroys at once (world teardown, tests). Never from inside a hook of
    // the object itself.
    void DestroyImmediate(GameObject* object);

    std::size_t RootCount() const;
    GameObject* GetRoot(std::size_t index) const;
    GameObject* Find(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag, bool includeInactive = false) const;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& root : m_root->Children()) {
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& root : m_root->Children()) {
            auto part = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    // The frame.
    void Step(double dt);
    void StepRealtime();
    Time& time() { return m_time; }
    const Time& time() const { return m_time; }
    Input& input() { return m_input; }
    MainThread& mainThread() { return *m_mainThread; }
    std::shared_ptr<MainThread> mainThreadQueue() const { return m_mainThread; }
    Services& services() { return m_services; }
    bool InFrame() const { return m_inFrame; }
    FramePhase CurrentPhase() const { return m_phase; }

    using HookId = std::uint32_t;
    HookId AddPhaseHook(FramePhase phase, std::function<void()> hook);
    void RemovePhaseHook(HookId id);

    // Where completions from outside the frame are noted or held (a replay
    // record or a replay; engine/core/completion_gate.h); nullptr: none.
    void SetCompletionGate(CompletionGate* gate) { m_gate = gate; }
    CompletionGate* completionGate() const { return m_gate; }

    // Errors of content and recoverable failures.
    void SetErrorSink(std::function<void(std::string_view)> sink) { m_errorSink = std::move(sink); }
    void Report(std::string_view message);
    bool ReportOnce(std::string_view key, std::string_view message);

    // Handles.
    Object* Resolve(Handle handle) const;

    // Routine runner (used by Component).
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(std::uint32_t id);
    bool IsRoutineRunning(std::uint32_t id) const;
    std::size_t RoutineCount() const { return m_tasks.size(); }

    // Per-frame hooks a component does not implement (used by Component).
    static constexpr std::uint8_t kSkipUpdate = 1;
    static constexpr std::uint8_t kSkipLateUpdate = 2;
    void SkipHooks(const Component& c, std::uint8_t bits);

    // Invokes (used by Component).
    void ScheduleInvoke(Component& owner, std::string name, double delay);
    void CancelInvokes(const Component& owner, std::string_view name, bool all);
    bool HasInvoke(const Component& owner, std::string_view name, bool any) const;

private:
    friend class GameObject;
    friend class Component;
    friend struct RoutineTask;
    friend class Routine;
    friend struct NextFrame;
    friend struct WaitForEndOfFrame;
    friend struct WaitForSeconds;
    friend struct WaitForSecondsRealtime;
    friend struct WaitUntil;

    void Register(Object& object);
    void Unregister(Object& object);

    // Lifecycle.
    void Activate(GameObject& object);     // object became active in hierarchy
    void Deactivate(GameObject& object);   // object stopped being active in hierarchy
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void QueueDestroy(GameObject& object);
    void FinishDestroy(GameObject& object);
    void FinishDestroy(Component& component);
    void EndRoutinesOf(Component& c);
    void RunPhaseHooks(FramePhase phase);
    void DispatchAppEvents();
    void RunUpdate();
    void RunInvokes();
    void RunRoutines();
    void RunEndOfFrameRoutines();
    void RunLateUpdate();
    void FlushDestroyQueue();
    void CompactBehaviours();

    void DriveTask(RoutineTask& task);
    void ParkTask(RoutineTask& task);
    void EraseTask(std::uint32_t id);
    RoutineTask* FindTask(std::uint32_t id) const;

    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };

    struct Invocation {
        Handle owner;
        std::string name;
        double due = 0.0;
        std::uint64_t frame = 0;
        std::uint64_t seq = 0;
    };

    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
    };

    struct TimerEntry {
        double due;
        std::uint64_t seq;
        std::uint32_t task;
        bool operator>(const TimerEntry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };

    std::uint32_t m_serial;
    World* m_previous = nullptr;
    std::unique_ptr<GameObject> m_root;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_freeSlots;

    Time m_time;
    Input m_input;
    std::shared_ptr<MainThread> m_mainThread;
    Services m_services;
    bool m_inFrame = false;
    FramePhase m_phase = FramePhase::Input;
    std::chrono::steady_clock::time_point m_lastRealtime;
    bool m_realtimeStarted = false;

    std::vector<Component*> m_behaviours;   // active and enabled, in enable order; null = removed
    std::vector<std::uint8_t> m_behaviourSkip;  // kSkip* bits, parallel to m_behaviours
    bool m_behavioursDirty = false;
    int m_iterating = 0;
    std::vector<Ref<Component>> m_pendingStart;

    std::vector<Hook> m_hooks;
    HookId m_nextHook = 0;

    std::vector<Invocation> m_invokes;
    std::uint64_t m_invokeSeq = 0;

    std::unordered_map<std::uint32_t, std::unique_ptr<RoutineTask>> m_tasks;
    std::uint32_t m_nextTaskId = 0;
    std::uint64_t m_taskSeq = 0;
    std::vector<std::uint32_t> m_nextFrame;
    std::vector<std::uint32_t> m_endOfFrame;
    std::vector<std::uint32_t> m_until;
    std::vector<TimerEntry> m_scaledTimers;    // min-heaps
    std::vector<TimerEntry> m_realTimers;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_ready;  // scratch

    std::vector<Ref<GameObject>> m_destroyQueue;
    std::vector<Ref<Component>> m_componentDestroyQueue;

    CompletionGate* m_gate = nullptr;
    std::function<void(std::string_view)> m_errorSink;
    std::set<std::string, std::less<>> m_reportedOnce;
};

}  // namespace orin
