#pragma once
// Byte buffers shared by the crypto and storage layers: an owned buffer and a
// read-only view, with a view of a text's UTF-8 bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orin::crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string ToText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace orin::crypto
