/*
 * Keeps one heap entry per registered name and indexes it by name and by C++ type, so that both
 * lookups hand out pointers to the same entry, which stay valid while the vector grows.
 */
#include "engine/resources/component_registry.h"

#include <algorithm>

#include "engine/core/world.h"

namespace orin {

ComponentRegistry& ComponentRegistry::Get() { return World::Get().services().Get<ComponentRegistry>(); }

ComponentRegistry& ComponentRegistry::Of(World& world) { return world.services().Get<ComponentRegistry>(); }

void ComponentRegistry::Add(Entry entry) {
    ORIN_ASSERT(!entry.name.empty(), "ComponentRegistry::Register(): empty type name");
    auto byName = m_byName.find(entry.name);
    if (byName != m_byName.end()) {
        // Registering the same type twice (two modules sharing a helper) is
        // harmless; two types under one name is a programming error.
        ORIN_ASSERT(byName->second->type == entry.type,
                    "ComponentRegistry::Register(): another type is registered under this name");
        return;
    }
    m_entries.push_back(std::make_unique<Entry>(std::move(entry)));
    // Read from the stored entry, because the parameter has been moved from.
    const Entry* raw = m_entries.back().get();
    m_byName.emplace(raw->name, raw);
    // emplace keeps what is already there: a type added under a second name gets another entry,
    // found by that name, while a lookup by type still gives the first.
    m_byType.emplace(raw->type, raw);
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
    auto it = m_byName.find(std::string(name));
    return it == m_byName.end() ? nullptr : it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::type_info& type) const {
    auto it = m_byType.find(std::type_index(type));
    return it == m_byType.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    names.reserve(m_entries.size());
    for (const auto& e : m_entries) names.push_back(e->name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace orin
