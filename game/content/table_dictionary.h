#pragma once
// One dictionary of the content registry: records of one kind by id,
// enumerated in insertion order (file order), plus the file buffers their
// strings and lists point into. References to records stay valid until the
// dictionary is cleared: records live in fixed-size chunks that never move.
// Loading a chapter adds thousands of records, so adding one costs no
// allocation of its own (a new chunk every 256 records, an open-addressing
// id index that doubles when half full).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/assert.h"

namespace vela {

// The bytes of one table file and whatever keeps them alive (a vector of
// our own, or the web request that received them, so they are never copied),
// kept by the registry for as long as the records read from it.
struct TableBuffer {
    std::shared_ptr<const void> owner;
    std::span<const std::uint8_t> bytes;

    static TableBuffer Own(std::vector<std::uint8_t> bytes) {
        auto kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
        return TableBuffer{kept, std::span<const std::uint8_t>(kept->data(), kept->size())};
    }
    static TableBuffer Copy(std::span<const std::uint8_t> bytes) {
        return Own(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
};

// Record position by id: open addressing with linear probing.
class IdIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    std::uint32_t Find(int id) const {
        if (m_slots.empty()) return kNone;
        for (std::size_t i = Home(id);; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (s.position == kNone) return kNone;
            if (s.id == id) return s.position;
        }
    }
    // Inserts id -> position unless the id is present; answers whether it was added.
    bool Insert(int id, std::uint32_t position) {
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        for (std::size_t i = Home(id);; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (s.position == kNone) {
                s = Slot{id, position};
                ++m_count;
                return true;
            }
            if (s.id == id) return false;
        }
    }
    void Clear() {
        m_slots.clear();
        m_mask = 0;
        m_shift = 64;
        m_count = 0;
    }
    // Room for `count` ids without growing.
    void Reserve(std::size_t count) {
        std::size_t capacity = 64;
        while (capacity < count * 2) capacity *= 2;
        if (capacity > m_slots.size()) Rebuild(capacity);
    }

private:
    struct Slot {
        int id = 0;
        std::uint32_t position = kNone;
    };
    std::size_t Home(int id) const {
        // Fibonacci hashing: the top bits of the product, so ids that differ
        // only in their low digits (nodes 10, 20, 30 apart) spread out.
        const std::uint64_t h = static_cast<std::uint32_t>(id) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> m_shift) & m_mask;
    }
    void Grow() { Rebuild(m_slots.empty() ? 64 : m_slots.size() * 2); }
    void Rebuild(std::size_t capacity) {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(capacity, Slot{});
        m_mask = capacity - 1;
        m_shift = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1) --m_shift;
        m_count = 0;
        for (const Slot& s : old) {
            if (s.position != kNone) Insert(s.id, s.position);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    int m_shift = 64;
    std::size_t m_count = 0;
};

template <class T>
class TableDictionary {
    static constexpr std::size_t kChunk = 256;

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const TableDictionary* d, std::size_t i) : m_d(d), m_i(i) {}
        const T& operator*() const { return (*m_d)[m_i]; }
        const T* operator->() const { return &(*m_d)[m_i]; }
        const_iterator& operator++() {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }

    private:
        const TableDictionary* m_d = nullptr;
        std::size_t m_i = 0;
    };

    const T* Find(int id) const {
        const std::uint32_t at = m_index.Find(id);
        return at == IdIndex::kNone ? nullptr : &(*this)[at];
    }
    bool ContainsKey(int id) const { return m_index.Find(id) != IdIndex::kNone; }
    std::size_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    TableDictionary() = default;
    TableDictionary(const TableDictionary&) = delete;
    TableDictionary& operator=(const TableDictionary&) = delete;
    ~TableDictionary() { DestroyRecords(); }

    // Adds the record under its id; false (and nothing added) when the id is
    // already present.
    bool TryAdd(const T& record) {
        if (m_index.Find(record.NUM()) != IdIndex::kNone) return false;
        NextSlot() = record;
        return CommitNext();
    }

    // The loader's path, without copying: the slot the next record goes to,
    // to read it in place. Nothing is added until CommitNext(); an
    // uncommitted slot is handed out again.
    T& NextSlot() {
        if (!m_nextReady) {
            if (m_count % kChunk == 0 && m_chunks.size() == m_count / kChunk) {
                m_chunks.push_back(std::make_unique_for_overwrite<Chunk>());
            }
            std::construct_at(Slot(m_count));
            m_nextReady = true;
        }
        return *Slot(m_count);
    }
    // Adds the record in the next slot under its id; false when the id is
    // already present (the slot stays free).
    bool CommitNext() {
        ORIN_ASSERT(m_nextReady, "TableDictionary::CommitNext(): no slot was taken");
        if (!m_index.Insert(Slot(m_count)->NUM(), static_cast<std::uint32_t>(m_count))) return false;
        ++m_count;
        m_nextReady = false;
        return true;
    }

    // Room for `count` more records without growing the id index.
    void Reserve(std::size_t count) {
        m_index.Reserve(m_count + count);
        m_chunks.reserve((m_count + count + kChunk - 1) / kChunk);
    }

    // Keeps the buffer that records added from it point into.
    void KeepBuffer(TableBuffer buffer) { m_buffers.push_back(std::move(buffer.owner)); }
    std::size_t BufferCount() const { return m_buffers.size(); }

    // Empties the dictionary and releases its buffers.
    void Clear() {
        DestroyRecords();
        m_index.Clear();
        m_chunks.clear();
        m_buffers.clear();
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_count); }
    const T& operator[](std::size_t position) const {
        return *std::launder(reinterpret_cast<const T*>(m_chunks[position / kChunk]->bytes + (position % kChunk) * sizeof(T)));
    }

private:
    // Storage for kChunk records, constructed one by one as they arrive
    // (not zeroed first: a chapter fills thousands of them).
    struct Chunk {
        alignas(T) std::byte bytes[kChunk * sizeof(T)];
    };

    T* Slot(std::size_t position) {
        return reinterpret_cast<T*>(m_chunks[position / kChunk]->bytes + (position % kChunk) * sizeof(T));
    }
    void DestroyRecords() {
        if (m_nextReady) std::destroy_at(Slot(m_count));
        for (std::size_t i = 0; i < m_count; ++i) std::destroy_at(Slot(i));
        m_count = 0;
        m_nextReady = false;
    }

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::size_t m_count = 0;
    bool m_nextReady = false;   // Slot(m_count) holds a constructed, uncommitted record
    IdIndex m_index;
    std::vector<std::shared_ptr<const void>> m_buffers;
};

}  // namespace vela
