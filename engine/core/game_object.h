#pragma once
// A node of the world's object tree: name, tag, active flag, an ordered list
// of owned children (sibling order is draw and hit-test order: later is on
// top) and owned components. Created through World::CreateObject or
// CreateChild; destroyed through World::Destroy, which queues the removal to
// the end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/component.h"
#include "engine/core/method_map.h"
#include "engine/core/object.h"

namespace orin {

class World;

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Cascades OnEnable/OnDisable to the components below; deactivation ends
    // their routines.
    void SetActive(bool active);
    bool IsDestroyed() const { return m_destroyQueued; }

    World& world() const { return *m_world; }

    // The parent, or nullptr for a top-level object.
    GameObject* parent() const;
    // Moves this object (with its subtree) under `newParent` (nullptr: top
    // level) at `siblingIndex` (-1: last).
    void SetParent(GameObject* newParent, int siblingIndex = -1);
    bool IsChildOf(const GameObject* ancestor) const;

    std::size_t ChildCount() const { return m_children.size(); }
    GameObject* GetChild(std::size_t index) const;
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_children; }
    GameObject* CreateChild(std::string name, bool active = true);

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // A descendant by a path of names ("Panel/Button/Text"); nullptr if absent.
    GameObject* Find(std::string_view path) const;
    // A path of names from the top level down to this object.
    std::string GetPath() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from orin::Component");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components) {
            if (c->m_destroyQueued) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components) {
            if (c->m_destroyQueued) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }

    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : m_children) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent()) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    // Calls the named method on every component of this object that has it;
    // false when none did.
    bool SendMessage(std::string_view method, const MethodArg& arg = {});

private:
    friend class World;
    friend class Component;

    GameObject(World& world, std::string name);
    void Attach(std::unique_ptr<Component> component);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (const auto& c : m_components) {
            if (c->m_destroyQueued) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (const auto& child : m_children) child->CollectInChildren<T>(out, includeInactive);
    }

    void UpdateActiveInHierarchy(bool parentActive);

    World* m_world;
    std::string m_name;
    std::string m_tag = "Untagged";
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyQueued = false;
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T>
T* Component::GetComponent() const {
    return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}

}  // namespace orin
