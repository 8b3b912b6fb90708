#pragma once
// What the progress store said about each entry of a collection tab, read
// the first time the entry is filled while the tab is in front and kept
// until the tab comes to the front again. A collection tab is in front only
// while the story is paused (the chat pauses when it leaves), so nothing
// changes the store under it, and a list that scrolls back and forth reads
// the store (which builds keys and checks the file) once per entry instead
// of on every refill. Owned by its tab; sized when the tab initialises.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vela {

class CollectionStateCache {
public:
    // The state bits of an entry: up to eight flags of the tab's choosing.
    using Bits = std::uint8_t;

    // Room for `count` entries, all unread.
    void Resize(std::size_t count) {
        m_entries.assign(count, Entry{});
        m_generation = 1;
    }
    std::size_t size() const { return m_entries.size(); }
    // Everything read so far is read again on its next use.
    void Forget() { ++m_generation; }

    // The entry's bits: `read()` the first time since the last Forget, the
    // kept answer after that. An index outside the cache is always read.
    template <class Read>
    Bits Get(std::size_t index, Read&& read) {
        if (index >= m_entries.size()) return read();
        Entry& e = m_entries[index];
        if (e.generation != m_generation) {
            e.bits = read();
            e.generation = m_generation;
        }
        return e.bits;
    }

private:
    struct Entry {
        std::uint32_t generation = 0;
        Bits bits = 0;
    };
    std::vector<Entry> m_entries;
    std::uint32_t m_generation = 1;
};

}  // namespace vela
