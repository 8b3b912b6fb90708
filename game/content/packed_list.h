#pragma once
// A list field of a content record (uint list, int list): a view of the
// little-endian elements inside the table file's buffer, which the registry
// keeps. Reading it never allocates; ToVector() copies it out.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>
#include <vector>

namespace vela {

template <class T>
class PackedList {
    static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>,
                  "PackedList<T>: the tables only hold lists of int and uint");

public:
    PackedList() = default;
    // `bytes` must hold 4 * count bytes and outlive the list.
    PackedList(const std::uint8_t* bytes, std::uint32_t count) : m_bytes(bytes), m_count(count) {}
    // A view of values already in memory (tests, tools).
    static PackedList Of(std::span<const T> values) {
        return PackedList(reinterpret_cast<const std::uint8_t*>(values.data()), static_cast<std::uint32_t>(values.size()));
    }

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const std::uint8_t* bytes() const { return m_bytes; }

    T operator[](std::size_t i) const {
        const std::uint8_t* p = m_bytes + 4 * i;
        const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        return static_cast<T>(v);
    }

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T;

        iterator() = default;
        iterator(const PackedList* list, std::size_t i) : m_list(list), m_i(i) {}
        T operator*() const { return (*m_list)[m_i]; }
        iterator& operator++() {
            ++m_i;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const iterator& o) const { return m_i == o.m_i; }

    private:
        const PackedList* m_list = nullptr;
        std::size_t m_i = 0;
    };

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, m_count); }

    std::vector<T> ToVector() const {
        std::vector<T> out;
        out.reserve(m_count);
        for (std::size_t i = 0; i < m_count; ++i) out.push_back((*this)[i]);
        return out;
    }

private:
    const std::uint8_t* m_bytes = nullptr;
    std::uint32_t m_count = 0;
};

using UIntList = PackedList<std::uint32_t>;
using IntList = PackedList<std::int32_t>;

}  // namespace vela
