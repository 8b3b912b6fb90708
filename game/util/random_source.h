#pragma once
// The game's source of random numbers, one per world (story branches drawn
// at random, random picks of the debug tools). Seeded from the device at
// first use; a replay record notes the seed and a replay (or a test) seeds
// it again to draw the same numbers.

#include <cstdint>
#include <random>

namespace vela::util {

class RandomSource {
public:
    RandomSource();

    // The current world's source; a fresh unseeded one per world.
    static RandomSource& Get();

    void Seed(std::uint64_t seed) {
        m_seed = seed;
        m_engine.seed(seed);
    }
    // The seed of the draws so far (the device's unless Seed was called).
    std::uint64_t seed() const { return m_seed; }
    // A fresh seed from the device.
    static std::uint64_t DeviceSeed();
    // Uniform in [0, count); 0 when count is 0.
    std::size_t Index(std::size_t count);
    std::uint32_t Next() { return static_cast<std::uint32_t>(m_engine()); }
    std::mt19937_64& engine() { return m_engine; }

private:
    std::uint64_t m_seed = 0;
    std::mt19937_64 m_engine;
};

}  // namespace vela::util
