/*
 * Seeds a 64-bit Mersenne Twister from the device and draws indexes from it.
 */
#include "game/util/random_source.h"

#include "engine/core/world.h"

namespace vela::util {

RandomSource::RandomSource() { Seed(DeviceSeed()); }

std::uint64_t RandomSource::DeviceSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

RandomSource& RandomSource::Get() { return orin::World::Get().services().Get<RandomSource>(); }

std::size_t RandomSource::Index(std::size_t count) {
    // count - 1 would wrap to the largest size_t here; returning early also leaves the engine's
    // sequence untouched.
    if (count == 0) return 0;
    std::uniform_int_distribution<std::size_t> pick(0, count - 1);
    return pick(m_engine);
}

}  // namespace vela::util
