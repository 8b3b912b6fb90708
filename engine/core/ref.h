#pragma once
// A weak handle to a game object or component. It looks the object up in the
// current world every time it is read, so it reads as empty once the object
// is gone (or when another world is current) instead of dangling. Tweens,
// routines, invokes and callbacks keep Refs, never raw pointers.

#include <type_traits>

#include "engine/core/object.h"

namespace orin {

Object* ResolveHandle(Handle handle);

template <class T>
class Ref {
    static_assert(std::is_base_of_v<Object, T>, "Ref<T>: T must be a GameObject or Component type");

public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* object) : m_handle(object ? object->GetHandle() : Handle{}) {}  // NOLINT: implicit on purpose

    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : m_handle(other.GetHandle()) {}  // NOLINT

    T* Get() const {
        if (m_handle.IsNull()) return nullptr;
        return static_cast<T*>(ResolveHandle(m_handle));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }

    Handle GetHandle() const { return m_handle; }
    void Reset() { m_handle = {}; }

    bool operator==(const Ref& o) const { return m_handle == o.m_handle; }

private:
    Handle m_handle;
};

}  // namespace orin
