#pragma once
// Per-world singletons: the content registry, the progress store's state,
// managers reached through static accessors. There is no mutable global state
// outside a world; a static accessor resolves through World::Current(). They
// are destroyed in reverse order of creation when the world ends, after its
// objects.

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orin {

class Services {
public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services() { Clear(); }

    // The service of type T, made with its default constructor on first use.
    template <class T>
    T& Get() {
        if (T* found = Find<T>()) return *found;
        return Emplace<T>();
    }

    template <class T>
    T* Find() const {
        auto it = m_index.find(std::type_index(typeid(T)));
        return it == m_index.end() ? nullptr : static_cast<T*>(m_entries[it->second].ptr);
    }

    // Replaces any service of type T.
    template <class T, class... Args>
    T& Emplace(Args&&... args) {
        Remove<T>();
        auto* raw = new T(std::forward<Args>(args)...);
        m_index[std::type_index(typeid(T))] = m_entries.size();
        m_entries.push_back({raw, [](void* p) { delete static_cast<T*>(p); }});
        return *raw;
    }

    template <class T>
    void Remove() {
        auto it = m_index.find(std::type_index(typeid(T)));
        if (it == m_index.end()) return;
        Entry& e = m_entries[it->second];
        void* p = e.ptr;
        e.ptr = nullptr;
        m_index.erase(it);
        if (p) e.deleter(p);
    }

    void Clear() {
        // Reverse order: later services may use earlier ones while they end.
        while (!m_entries.empty()) {
            Entry e = m_entries.back();
            m_entries.pop_back();
            if (e.ptr) e.deleter(e.ptr);
        }
        m_index.clear();
    }

private:
    struct Entry {
        void* ptr;
        void (*deleter)(void*);
    };
    std::vector<Entry> m_entries;
    std::unordered_map<std::type_index, std::size_t> m_index;
};

}  // namespace orin
