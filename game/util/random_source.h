#pragma once
// The game's source of random numbers, one per world (story branches drawn
// at random, random picks of the debug tools). Seeded from the device at
// first use; tests seed it to replay a draw.

#include <cstdint>
#include <random>

namespace vela::util {

class RandomSource {
public:
    RandomSource();

    // The current world's source; a fresh unseeded one per world.
    static RandomSource& Get();

    void Seed(std::uint64_t seed) { m_engine.seed(seed); }
    // Uniform in [0, count); 0 when count is 0.
    std::size_t Index(std::size_t count);
    std::uint32_t Next() { return static_cast<std::uint32_t>(m_engine()); }
    std::mt19937_64& engine() { return m_engine; }

private:
    std::mt19937_64 m_engine;
};

}  // namespace vela::util
