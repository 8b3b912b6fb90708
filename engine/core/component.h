#pragma once
// A behaviour attached to a GameObject, which owns it. The world calls its
// hooks: Awake once when its object first becomes active, OnEnable/OnDisable
// as it becomes active-and-enabled or stops being so, Start before its first
// Update, Update and LateUpdate each frame while active and enabled, and
// OnDestroy at the end of the frame it was destroyed in (only if it awoke).
// Routines and invokes started here end with it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/method_map.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace orin {

class GameObject;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return m_gameObject; }
    World& world() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return m_activeEnabled; }
    bool IsDestroyed() const { return m_destroyQueued; }

    template <class T>
    T* GetComponent() const;

    // Starts a routine now: it runs until its first wait, then each frame in
    // the routine pass. Refused (reported) when the object is inactive.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    bool IsRunning(RoutineHandle handle) const;

    // Calls the method registered under `name` after `delay` seconds of
    // scaled time; a delay of 0 runs in the next frame's update pass.
    void Invoke(std::string name, double delay);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // Calls a method registered in Methods(); false when there is none.
    bool CallMethod(std::string_view name, const MethodArg& arg = {});
    bool HasMethod(std::string_view name);

    // A short name of the component's type, for messages.
    virtual std::string_view TypeName() const { return "Component"; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions tell the world this type has no per-frame work, so
    // the frame skips it without touching the component again.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void Methods(MethodMap& /*m*/) {}

private:
    friend class GameObject;
    friend class World;

    const MethodMap& GetMethods();

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_activeEnabled = false;
    bool m_destroyQueued = false;
    std::int64_t m_behaviourIndex = -1;
    std::vector<std::uint32_t> m_routines;
    std::unique_ptr<MethodMap> m_methods;
};

}  // namespace orin
