/*
 * Keeps finished layouts in a list ordered by last use, with a multimap from hash to list node for
 * finding them. Find and Insert both go through Lookup and move what they touch to the front, so
 * the entry at the back is the one to evict. Each list entry has exactly one index entry, and the
 * two must be changed together.
 */
#include "engine/text/text_layout_cache.h"

#include <bit>
#include <functional>

namespace orin::text {
namespace {

void Mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
void Mix(std::size_t& h, float v) { Mix(h, static_cast<std::size_t>(std::bit_cast<std::uint32_t>(v))); }

}  // namespace

std::size_t TextLayoutCache::Hash(std::string_view text, const TextSettings& s) {
    std::size_t h = std::hash<std::string_view>{}(text);
    Mix(h, std::hash<const void*>{}(s.font));
    Mix(h, s.fontSize);
    // Shifts the small fields apart so that they mix as one value.
    Mix(h, static_cast<std::size_t>(s.fontStyle) | static_cast<std::size_t>(s.alignment) << 4 |
               static_cast<std::size_t>(s.horizontalOverflow) << 8 |
               static_cast<std::size_t>(s.verticalOverflow) << 10 | static_cast<std::size_t>(s.richText) << 12);
    Mix(h, s.color.r);
    Mix(h, s.color.g);
    Mix(h, s.color.b);
    Mix(h, s.color.a);
    Mix(h, s.lineSpacing);
    Mix(h, s.extents.x);
    Mix(h, s.extents.y);
    if (!s.locale.empty()) Mix(h, std::hash<std::string>{}(s.locale));
    return h;
}

TextLayoutCache::List::iterator TextLayoutCache::Lookup(std::size_t hash, std::string_view text,
                                                        const TextSettings& settings) {
    // The hash only narrows the search; text and settings are compared in full, so a collision
    // cannot return another text's layout.
    auto [first, last] = m_index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const Entry& e = *it->second;
        if (e.text == text && e.settings == settings) return it->second;
    }
    return m_entries.end();
}

std::shared_ptr<const TextLayout> TextLayoutCache::Find(std::string_view text, const TextSettings& settings) {
    auto it = Lookup(Hash(text, settings), text, settings);
    if (it == m_entries.end()) {
        ++m_misses;
        return nullptr;
    }
    ++m_hits;
    // Splicing relinks the node, so the iterator held in m_index stays valid.
    if (it != m_entries.begin()) m_entries.splice(m_entries.begin(), m_entries, it);
    return it->layout;
}

void TextLayoutCache::Insert(std::string_view text, const TextSettings& settings,
                             std::shared_ptr<const TextLayout> layout) {
    const std::size_t hash = Hash(text, settings);
    if (auto it = Lookup(hash, text, settings); it != m_entries.end()) {
        it->layout = std::move(layout);
        m_entries.splice(m_entries.begin(), m_entries, it);
        return;
    }
    m_entries.push_front(Entry{hash, std::string(text), settings, std::move(layout)});
    m_index.emplace(hash, m_entries.begin());
    // Capacity is at least 1, so the new entry at the front survives.
    while (m_entries.size() > m_capacity) {
        auto victim = std::prev(m_entries.end());
        auto [first, last] = m_index.equal_range(victim->hash);
        // Entries may share a hash, so the victim's own iterator is sought, and it leaves the
        // index before the node is freed.
        for (auto it = first; it != last; ++it) {
            if (it->second == victim) {
                m_index.erase(it);
                break;
            }
        }
        m_entries.erase(victim);
    }
}

void TextLayoutCache::Clear() {
    m_index.clear();
    m_entries.clear();
}

}  // namespace orin::text
