#pragma once
// The contents of a text or bytes file of the resource folder (node data,
// settings, manifests), as loaded: no conversion, no terminator.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orin {

class TextAsset {
public:
    TextAsset(std::string name, std::string data) : m_name(std::move(name)), m_data(std::move(data)) {}

    const std::string& name() const { return m_name; }
    std::string_view text() const { return m_data; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(m_data.data()), m_data.size()};
    }
    std::size_t size() const { return m_data.size(); }

private:
    std::string m_name;
    std::string m_data;
};

}  // namespace orin
