#pragma once
// A list of listeners called in the order they were added (a button's
// onClick, a slider's onValueChanged). Listeners may add or remove listeners
// while the event is invoked: additions run from the next Invoke, removals
// take effect at once.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace orin {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Id = std::uint32_t;

    Id AddListener(Listener listener) {
        const Id id = ++m_nextId;
        m_listeners.push_back({id, std::move(listener)});
        return id;
    }

    void RemoveListener(Id id) {
        for (auto& entry : m_listeners) {
            if (entry.id == id) entry.id = 0;
        }
        m_dirty = true;
    }

    void RemoveAllListeners() {
        for (auto& entry : m_listeners) entry.id = 0;
        m_dirty = true;
    }

    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const auto& entry : m_listeners) n += entry.id != 0 ? 1 : 0;
        return n;
    }

    void Invoke(Args... args) {
        const std::size_t count = m_listeners.size();
        ++m_depth;
        for (std::size_t i = 0; i < count && i < m_listeners.size(); ++i) {
            if (m_listeners[i].id == 0) continue;
            Listener copy = m_listeners[i].fn;  // the listener may remove itself
            copy(args...);
        }
        --m_depth;
        if (m_depth == 0 && m_dirty) {
            std::erase_if(m_listeners, [](const Entry& e) { return e.id == 0; });
            m_dirty = false;
        }
    }

private:
    struct Entry {
        Id id;
        Listener fn;
    };
    std::vector<Entry> m_listeners;
    Id m_nextId = 0;
    int m_depth = 0;
    bool m_dirty = false;
};

}  // namespace orin
