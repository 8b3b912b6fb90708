#pragma once
// A weak handle to a component seen through an interface it implements (a
// dropdown's caption is "some text element", a list view's delegate is "some
// delegate"). Like Ref, it reads as empty once the component is gone.

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace orin {

template <class I>
class InterfaceRef {
public:
    InterfaceRef() = default;
    // `component` must implement I (or be null).
    explicit InterfaceRef(Component* component) : m_ref(component) {}

    I* Get() const { return dynamic_cast<I*>(m_ref.Get()); }
    I* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    Component* component() const { return m_ref.Get(); }
    void Reset() { m_ref.Reset(); }

private:
    Ref<Component> m_ref;
};

}  // namespace orin
