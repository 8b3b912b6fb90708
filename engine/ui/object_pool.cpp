/*
 * Keeps one Pool per template in a service of the world and lists its instances as pooled or
 * spawned. Spawn moves an instance from the first list to the second and Recycle moves it back,
 * finding the pool through m_owner, which NewInstance fills. Both lists hold Refs, so an instance
 * destroyed elsewhere leaves a dead entry that later calls skip or drop.
 */
#include "engine/ui/object_pool.h"

#include <algorithm>

#include "engine/core/report.h"
#include "engine/ui/rect_transform.h"

namespace orin::ui {

ObjectPool& ObjectPool::Get() { return Of(World::Get()); }

ObjectPool& ObjectPool::Of(World& world) {
    if (ObjectPool* found = world.services().Find<ObjectPool>()) return *found;
    return world.services().Emplace<ObjectPool>(world);
}

GameObject* ObjectPool::root() {
    if (GameObject* r = m_root.Get(); r && !r->IsDestroyed()) return r;
    GameObject* r = m_world.CreateObject("ObjectPool");
    r->SetTag(kRootTag);
    r->AddComponent<RectTransform>();
    m_root = r;
    return r;
}

ObjectPool::Pool* ObjectPool::Find(const Template* tpl) const {
    for (const auto& p : m_pools) {
        if (p->tpl.get() == tpl) return p.get();
    }
    return nullptr;
}

// The returned reference stays valid while m_pools grows, since the vector holds unique_ptrs;
// m_owner relies on that for its raw Pool pointers.
ObjectPool::Pool& ObjectPool::Make(const TemplateRef& tpl) {
    if (Pool* p = Find(tpl.get())) return *p;
    m_pools.push_back(std::make_unique<Pool>());
    m_pools.back()->tpl = tpl;
    return *m_pools.back();
}

GameObject* ObjectPool::NewInstance(Pool& pool) {
    GameObject* go = pool.tpl->Instantiate(root(), false);
    // The key carries the handle's generation, so an object that later takes the same index does
    // not match this entry.
    if (go) m_owner[Key(go)] = &pool;
    return go;
}

void ObjectPool::CreatePool(const TemplateRef& tpl, int initialSize) {
    ORIN_ASSERT(tpl != nullptr, "ObjectPool::CreatePool(): null template");
    Pool& pool = Make(tpl);
    // Dead entries go first, or they would count toward initialSize: with 5 entries, 2 of them
    // dead, and a size of 5, two instances are made.
    std::erase_if(pool.pooled, [](const Ref<GameObject>& r) { return !r.Get(); });
    while (static_cast<int>(pool.pooled.size()) < initialSize) {
        GameObject* go = NewInstance(pool);
        // Without this, a template that fails to instantiate would keep the loop running forever.
        if (!go) break;
        pool.pooled.emplace_back(go);
    }
}

bool ObjectPool::HasPool(const TemplateRef& tpl) const { return Find(tpl.get()) != nullptr; }

GameObject* ObjectPool::Spawn(const TemplateRef& tpl, GameObject* parent) {
    ORIN_ASSERT(tpl != nullptr, "ObjectPool::Spawn(): null template");
    Pool& pool = Make(tpl);
    GameObject* go = nullptr;
    // Takes from the back and discards dead entries until a live one turns up or the list is
    // empty.
    while (!pool.pooled.empty() && !go) {
        GameObject* candidate = pool.pooled.back().Get();
        pool.pooled.pop_back();
        if (candidate && !candidate->IsDestroyed()) go = candidate;
    }
    if (!go) go = NewInstance(pool);
    if (!go) return nullptr;
    go->SetParent(parent);
    go->SetActive(true);
    pool.spawned.emplace_back(go);
    return go;
}

void ObjectPool::Recycle(GameObject* instance) {
    if (!instance || instance->IsDestroyed()) return;
    auto it = m_owner.find(Key(instance));
    if (it == m_owner.end()) {
        ReportError("ObjectPool::Recycle(): \"" + instance->GetPath() + "\" did not come from a pool");
        instance->SetActive(false);
        return;
    }
    Pool& pool = *it->second;
    const Ref<GameObject> ref(instance);
    auto spawned = std::find(pool.spawned.begin(), pool.spawned.end(), ref);
    if (spawned == pool.spawned.end()) return;  // already pooled
    // Off the spawned list before deactivation, so a nested Recycle of the same instance returns
    // early; onto the pooled list last, so a nested Spawn cannot hand it out half parked.
    pool.spawned.erase(spawned);
    instance->SetActive(false);
    instance->SetParent(root());
    pool.pooled.push_back(ref);
}

void ObjectPool::RecycleAll(const TemplateRef& tpl) {
    Pool* pool = Find(tpl.get());
    if (!pool) return;
    // A copy, because Recycle erases from pool->spawned during the loop.
    const std::vector<Ref<GameObject>> spawned = pool->spawned;
    for (const Ref<GameObject>& ref : spawned) {
        if (GameObject* go = ref.Get()) {
            Recycle(go);
        } else {
            std::erase(pool->spawned, ref);
        }
    }
}

bool ObjectPool::IsSpawned(const GameObject* instance) const {
    if (!instance) return false;
    auto it = m_owner.find(Key(instance));
    if (it == m_owner.end()) return false;
    const Ref<GameObject> ref(instance);
    const auto& spawned = it->second->spawned;
    return std::find(spawned.begin(), spawned.end(), ref) != spawned.end();
}

int ObjectPool::CountPooled(const TemplateRef& tpl) const {
    const Pool* pool = Find(tpl.get());
    if (!pool) return 0;
    return static_cast<int>(std::count_if(pool->pooled.begin(), pool->pooled.end(),
                                          [](const Ref<GameObject>& r) { return r.Get() != nullptr; }));
}

int ObjectPool::CountSpawned(const TemplateRef& tpl) const {
    const Pool* pool = Find(tpl.get());
    if (!pool) return 0;
    return static_cast<int>(std::count_if(pool->spawned.begin(), pool->spawned.end(),
                                          [](const Ref<GameObject>& r) { return r.Get() != nullptr; }));
}

}  // namespace orin::ui
