/*
 * Writes floats by bit pattern, so ReadSingle restores the identical value.
 */
#include "game/content/binary_writer.h"

#include <bit>

namespace vela {

void BinaryWriter::WriteSingle(float v) { WriteUInt32(std::bit_cast<std::uint32_t>(v)); }

}  // namespace vela
