#pragma once
// Pools of template instances, per world: popups, timeline nodes and links,
// note rows. Spawn hands out an inactive pooled instance (or makes one),
// parents it and activates it; Recycle deactivates an instance and parks it
// under the pool's root object (tagged "ObjectPool") for the next Spawn.
// Instances are never destroyed by the pool; an instance destroyed by someone
// else simply drops out of it.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/resources/template.h"

namespace orin::ui {

class ObjectPool {
public:
    static constexpr const char* kRootTag = "ObjectPool";

    explicit ObjectPool(World& world) : m_world(world) {}
    static ObjectPool& Get();  // of the current world
    static ObjectPool& Of(World& world);

    // Makes `initialSize` inactive instances ready (fewer if some exist).
    void CreatePool(const TemplateRef& tpl, int initialSize);
    bool HasPool(const TemplateRef& tpl) const;

    // An instance under `parent`, active. Makes the pool if there is none.
    GameObject* Spawn(const TemplateRef& tpl, GameObject* parent);
    template <class T>
    T* Spawn(const TemplateRef& tpl, GameObject* parent) {
        GameObject* go = Spawn(tpl, parent);
        return go ? go->GetComponent<T>() : nullptr;
    }

    // Deactivates and keeps a spawned instance; an object that did not come
    // from a pool is reported and only deactivated.
    void Recycle(GameObject* instance);
    // Every spawned instance of the template.
    void RecycleAll(const TemplateRef& tpl);

    bool IsSpawned(const GameObject* instance) const;
    int CountPooled(const TemplateRef& tpl) const;
    int CountSpawned(const TemplateRef& tpl) const;

    // The object pooled instances wait under (made on first use).
    GameObject* root();

private:
    struct Pool {
        TemplateRef tpl;
        std::vector<Ref<GameObject>> pooled;
        std::vector<Ref<GameObject>> spawned;
    };

    static std::uint64_t Key(const GameObject* o) {
        const Handle h = o->GetHandle();
        return (static_cast<std::uint64_t>(h.generation) << 32) | h.index;
    }
    Pool* Find(const Template* tpl) const;
    Pool& Make(const TemplateRef& tpl);
    GameObject* NewInstance(Pool& pool);

    World& m_world;
    std::vector<std::unique_ptr<Pool>> m_pools;
    std::unordered_map<std::uint64_t, Pool*> m_owner;
    Ref<GameObject> m_root;
};

}  // namespace orin::ui
