#pragma once
// Random bytes from the operating system's generator (getrandom), for
// per-install keys.

#include <cstdint>
#include <span>

namespace orin::crypto {

// False when the generator cannot deliver (the buffer is then unspecified).
[[nodiscard]] bool SecureRandomBytes(std::span<std::uint8_t> out);

}  // namespace orin::crypto
