/*
 * Keeps the object tree consistent as objects are moved, reordered, switched on or off and given
 * components. A node owns its children and they point back through m_parent; SetParent changes
 * both sides together. Effective activity flows from parent to child through
 * UpdateActiveInHierarchy, which hands each change to the world.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace orin {

GameObject::GameObject(World& world, std::string name) : m_world(&world), m_name(std::move(name)) {}

GameObject::~GameObject() = default;

// The world's root object is hidden from callers, so a top-level object reports nullptr here
// although its m_parent is set. GetPath relies on this to leave the root's name out.
GameObject* GameObject::parent() const {
    if (!m_parent || m_parent == m_world->m_root.get()) return nullptr;
    return m_parent;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    if (m_destroyQueued) return;
    UpdateActiveInHierarchy(m_parent ? m_parent->m_activeInHierarchy : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool next = parentActive && m_activeSelf && !m_destroyQueued;
    // No change here means none below, since descendants depend on this flag and their own.
    // Stopping also keeps the world from being told twice.
    if (next == m_activeInHierarchy) return;
    m_activeInHierarchy = next;
    if (next) {
        m_world->Activate(*this);
    } else {
        m_world->Deactivate(*this);
    }
    // Hooks may add or remove children; walk by index and re-read the size.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        // Passes the member rather than next, because a hook may have flipped it in the meantime.
        m_children[i]->UpdateActiveInHierarchy(m_activeInHierarchy);
    }
}

void GameObject::SetParent(GameObject* newParent, int siblingIndex) {
    GameObject* target = newParent ? newParent : m_world->m_root.get();
    ORIN_ASSERT(target != this && !target->IsChildOf(this), "GameObject::SetParent(): would make a cycle");
    ORIN_ASSERT(&target->world() == m_world, "GameObject::SetParent(): parent belongs to another world");
    std::unique_ptr<GameObject> self;
    auto& siblings = m_parent->m_children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            self = std::move(*it);
            siblings.erase(it);
            break;
        }
    }
    ORIN_ASSERT(self != nullptr, "GameObject::SetParent(): object missing from its parent");
    auto& dest = target->m_children;
    // Counted after the object has left its old list. Moving A in [A, B, C] to index 2 under the
    // same parent finds dest as [B, C] and gives [B, C, A]; -1 or anything past the end appends.
    const auto index = siblingIndex < 0 || static_cast<std::size_t>(siblingIndex) > dest.size()
                           ? dest.size()
                           : static_cast<std::size_t>(siblingIndex);
    dest.insert(dest.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    m_parent = target;
    // Runs last, so hooks see the object already in its new place.
    UpdateActiveInHierarchy(target->m_activeInHierarchy);
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = m_parent; o; o = o->m_parent) {
        if (o == ancestor) return true;
    }
    return false;
}

GameObject* GameObject::GetChild(std::size_t index) const {
    ORIN_ASSERT(index < m_children.size(), "GameObject::GetChild(): index out of range");
    return m_children[index].get();
}

GameObject* GameObject::CreateChild(std::string name, bool active) {
    return m_world->CreateObject(std::move(name), this, active);
}

int GameObject::GetSiblingIndex() const {
    if (!m_parent) return 0;
    const auto& siblings = m_parent->m_children;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    const auto from = static_cast<std::size_t>(GetSiblingIndex());
    std::size_t to = index < 0 ? 0 : static_cast<std::size_t>(index);
    if (to >= siblings.size()) to = siblings.size() - 1;
    if (from == to) return;
    std::unique_ptr<GameObject> self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(to), std::move(self));
}

void GameObject::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(static_cast<int>(m_parent->m_children.size()) - 1);
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* node = this;
    while (!path.empty() && node) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skips empty parts, so "/Panel//Text" reads as "Panel/Text".
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        // The first child with the name that is not queued for destruction wins, even if inactive;
        // the search never returns to try a later namesake.
        for (const auto& child : node->m_children) {
            if (!child->m_destroyQueued && child->m_name == part) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    // A path with no names in it never leaves this object and counts as not found.
    return const_cast<GameObject*>(node == this ? nullptr : node);
}

std::string GameObject::GetPath() const {
    std::string path = m_name;
    for (const GameObject* o = parent(); o; o = o->parent()) path = o->m_name + "/" + path;
    return path;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    ORIN_ASSERT(component != nullptr, "GameObject::AddComponent(): null component");
    ORIN_ASSERT(!m_destroyQueued, "GameObject::AddComponent(): object is being destroyed");
    Component& c = *component;
    c.m_gameObject = this;
    m_world->Register(c);
    m_components.push_back(std::move(component));
    if (m_activeInHierarchy) {
        // UpdateActiveInHierarchy would see no change on an object that is already active, so the
        // world is called directly for the new component.
        m_world->Activate(*this);
    }
}

bool GameObject::SendMessage(std::string_view method, const MethodArg& arg) {
    bool any = false;
    // Walks by index, since a called method may add components and reallocate the vector; those
    // added are reached in the same pass.
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        if (c->m_destroyQueued) continue;
        // The call stands left of ||, so a component still gets it after an earlier one answered.
        any = c->CallMethod(method, arg) || any;
    }
    return any;
}

}  // namespace orin
