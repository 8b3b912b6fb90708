#pragma once
// Base64 of RFC 4648 (standard alphabet, '=' padding, no line breaks).
// Decoding is strict: a length that is not a multiple of four, a character
// outside the alphabet, white space or misplaced padding answers nullopt.

#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/bytes.h"

namespace orin::crypto {

std::string Base64Encode(ByteView bytes);
std::optional<Bytes> Base64Decode(std::string_view text);

}  // namespace orin::crypto
