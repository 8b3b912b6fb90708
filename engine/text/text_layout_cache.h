#pragma once
// Layouts by everything that shapes them: text, font, size, style, rect
// width and the rest of the settings. Least recently used entries go first.
// Owned by the layouter; entries are shared, so a text element may keep its
// layout after the cache dropped it.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/text/text_layout.h"
#include "engine/text/text_settings.h"

namespace orin::text {

class TextLayoutCache {
public:
    explicit TextLayoutCache(std::size_t capacity = 1024) : m_capacity(capacity == 0 ? 1 : capacity) {}

    std::shared_ptr<const TextLayout> Find(std::string_view text, const TextSettings& settings);
    void Insert(std::string_view text, const TextSettings& settings, std::shared_ptr<const TextLayout> layout);
    void Clear();

    std::size_t size() const { return m_entries.size(); }
    std::size_t capacity() const { return m_capacity; }
    std::uint64_t hits() const { return m_hits; }
    std::uint64_t misses() const { return m_misses; }

    static std::size_t Hash(std::string_view text, const TextSettings& settings);

private:
    struct Entry {
        std::size_t hash;
        std::string text;
        TextSettings settings;
        std::shared_ptr<const TextLayout> layout;
    };
    using List = std::list<Entry>;

    List::iterator Lookup(std::size_t hash, std::string_view text, const TextSettings& settings);

    std::size_t m_capacity;
    List m_entries;  // most recently used first
    std::unordered_multimap<std::size_t, List::iterator> m_index;
    std::uint64_t m_hits = 0;
    std::uint64_t m_misses = 0;
};

}  // namespace orin::text
