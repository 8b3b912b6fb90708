#pragma once
// One dictionary of the content registry: records of one kind by id,
// enumerated in insertion order (file order), plus the file buffers their
// strings and lists point into. References to records stay valid until the
// dictionary is cleared (records live in a deque, never moved).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vela {

// The bytes of one table file, kept by the registry for as long as the
// records read from it.
using TableBytes = std::vector<std::uint8_t>;

template <class T>
class TableDictionary {
public:
    using const_iterator = typename std::deque<T>::const_iterator;

    const T* Find(int id) const {
        auto it = m_index.find(id);
        return it == m_index.end() ? nullptr : it->second;
    }
    bool ContainsKey(int id) const { return m_index.contains(id); }
    std::size_t Count() const { return m_records.size(); }
    bool Empty() const { return m_records.empty(); }

    // Adds the record under its id; false (and nothing added) when the id is
    // already present.
    bool TryAdd(const T& record) {
        const int id = record.NUM();
        auto [it, inserted] = m_index.try_emplace(id, nullptr);
        if (!inserted) return false;
        it->second = &m_records.emplace_back(record);
        return true;
    }

    // Keeps the buffer that records added from it point into.
    void KeepBuffer(std::unique_ptr<const TableBytes> bytes) { m_buffers.push_back(std::move(bytes)); }
    std::size_t BufferCount() const { return m_buffers.size(); }

    void Reserve(std::size_t count) { m_index.reserve(count); }

    // Empties the dictionary and releases its buffers.
    void Clear() {
        m_index.clear();
        m_records.clear();
        m_buffers.clear();
    }

    const_iterator begin() const { return m_records.begin(); }
    const_iterator end() const { return m_records.end(); }
    const T& operator[](std::size_t position) const { return m_records[position]; }

private:
    std::deque<T> m_records;
    std::unordered_map<int, const T*> m_index;
    std::vector<std::unique_ptr<const TableBytes>> m_buffers;
};

}  // namespace vela
