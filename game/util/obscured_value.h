#pragma once
// Values kept in memory in a masked form, so that a memory scanner looking
// for the plain number (a ticket reward, a setting) does not find it. Each
// value gets its own random mask when it is set; reading unmasks it. This is
// a deterrent against casual memory editing, not a security boundary.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>

namespace vela::util {

namespace detail {
inline std::uint64_t FreshMask() {
    // random_device per value: there is no shared state to keep.
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ 0x9E3779B97F4A7C15ull;
}
}  // namespace detail

template <class T>
class ObscuredValue {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8, "ObscuredValue<T>: T must be a small plain value");

public:
    ObscuredValue() { Set(T{}); }
    ObscuredValue(T value) { Set(value); }  // NOLINT: reads like the plain value
    ObscuredValue& operator=(T value) {
        Set(value);
        return *this;
    }

    void Set(T value) {
        m_mask = detail::FreshMask();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        m_bits = bits ^ m_mask;
    }
    T Get() const {
        const std::uint64_t bits = m_bits ^ m_mask;
        T value;
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }
    operator T() const { return Get(); }  // NOLINT

private:
    std::uint64_t m_mask = 0;
    std::uint64_t m_bits = 0;
};

using ObscuredInt = ObscuredValue<int>;
using ObscuredFloat = ObscuredValue<float>;

class ObscuredString {
public:
    ObscuredString() { Set({}); }
    ObscuredString(std::string_view value) { Set(value); }  // NOLINT

    void Set(std::string_view value) {
        m_mask = detail::FreshMask();
        m_bytes.assign(value.begin(), value.end());
        for (std::size_t i = 0; i < m_bytes.size(); ++i) m_bytes[i] = static_cast<char>(m_bytes[i] ^ MaskByte(i));
    }
    std::string Get() const {
        std::string plain = m_bytes;
        for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(plain[i] ^ MaskByte(i));
        return plain;
    }

private:
    char MaskByte(std::size_t i) const { return static_cast<char>((m_mask >> ((i % 8) * 8)) & 0xFFu); }

    std::uint64_t m_mask = 0;
    std::string m_bytes;
};

}  // namespace vela::util
