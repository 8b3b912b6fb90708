#pragma once
// The component types templates may name, per world. Each module registers
// its types once at start-up (orin::ui::RegisterComponents, the game's own
// list): a name, a factory and the type's Fields(FieldMap&). A type may also
// have OnFieldsApplied(), called after a template has set its fields and
// before its object is activated. Loading a template builds throwaway
// prototypes of its components to check their fields, so constructors must
// be cheap and touch nothing outside the component.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/component.h"
#include "engine/resources/field_map.h"

namespace orin {

class World;

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        std::function<std::unique_ptr<Component>()> create;
        void (*fields)(Component&, FieldMap&);
        void (*applied)(Component&);
    };

    // The registry of the current world.
    static ComponentRegistry& Get();
    static ComponentRegistry& Of(World& world);

    template <class T>
    void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "ComponentRegistry::Register<T>(): T must be a Component");
        static_assert(std::is_default_constructible_v<T>,
                      "ComponentRegistry::Register<T>(): T needs a default constructor to be built from a template");
        void (*fields)(Component&, FieldMap&) = [](Component&, FieldMap&) {};
        if constexpr (requires(T& t, FieldMap& f) { t.Fields(f); }) {
            fields = [](Component& c, FieldMap& f) { static_cast<T&>(c).Fields(f); };
        }
        void (*applied)(Component&) = nullptr;
        if constexpr (requires(T& t) { t.OnFieldsApplied(); }) {
            applied = [](Component& c) { static_cast<T&>(c).OnFieldsApplied(); };
        }
        Add(Entry{std::move(name), std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(new T()); },
                  fields, applied});
    }

    // nullptr when no type has that name.
    const Entry* Find(std::string_view name) const;
    const Entry* Find(const std::type_info& type) const;
    std::vector<std::string> Names() const;
    std::size_t Count() const { return m_entries.size(); }

private:
    void Add(Entry entry);

    std::vector<std::unique_ptr<Entry>> m_entries;  // stable addresses: templates keep Entry pointers
    std::unordered_map<std::string, const Entry*> m_byName;
    std::unordered_map<std::type_index, const Entry*> m_byType;
};

}  // namespace orin
