/*
 * Forwards a component's requests for routines, invokes and enabling to the world, which it
 * reaches through its game object. Only the enabled flag and a lazily built table of named methods
 * are handled here. Most calls need an attached component, since world() asserts otherwise.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace orin {

Component::~Component() = default;

World& Component::world() const {
    ORIN_ASSERT(m_gameObject != nullptr, "Component::world(): component is not attached");
    return m_gameObject->world();
}

void Component::SetEnabled(bool value) {
    if (m_enabled == value) return;
    m_enabled = value;
    // While the object is inactive or the component is being destroyed, only the flag changes and
    // the world is not told.
    if (!m_gameObject || !m_gameObject->activeInHierarchy() || m_destroyQueued) return;
    if (value) {
        world().EnableComponent(*this);
    } else {
        world().DisableComponent(*this);
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) { return world().StartRoutine(*this, std::move(routine)); }

void Component::StopCoroutine(RoutineHandle handle) {
    if (handle) world().StopRoutine(handle.id);
}

void Component::StopAllCoroutines() {
    // Without a game object this does nothing, where world() would assert.
    if (m_gameObject) world().EndRoutinesOf(*this);
}

bool Component::IsRunning(RoutineHandle handle) const {
    return handle && m_gameObject && world().IsRoutineRunning(handle.id);
}

void Component::Invoke(std::string name, double delay) { world().ScheduleInvoke(*this, std::move(name), delay); }

// The last argument chooses between one name (false) and all of this component's invokes (true,
// name left empty).
void Component::CancelInvoke(std::string_view name) { world().CancelInvokes(*this, name, false); }

void Component::CancelInvoke() { world().CancelInvokes(*this, {}, true); }

bool Component::IsInvoking(std::string_view name) const { return world().HasInvoke(*this, name, false); }

bool Component::IsInvoking() const { return world().HasInvoke(*this, {}, true); }

void Component::Update() {
    if (m_gameObject) world().SkipHooks(*this, World::kSkipUpdate);
}

void Component::LateUpdate() {
    if (m_gameObject) world().SkipHooks(*this, World::kSkipLateUpdate);
}

const MethodMap& Component::GetMethods() {
    if (!m_methods) {
        // The table exists before Methods fills it, so a lookup made from inside Methods finds the
        // partly filled table instead of recursing.
        m_methods = std::make_unique<MethodMap>();
        Methods(*m_methods);
    }
    return *m_methods;
}

bool Component::HasMethod(std::string_view name) { return GetMethods().Find(name) != nullptr; }

bool Component::CallMethod(std::string_view name, const MethodArg& arg) {
    const MethodMap::Fn* fn = GetMethods().Find(name);
    if (!fn) return false;
    (*fn)(*this, arg);
    return true;
}

}  // namespace orin
