// The engine's random numbers: one generator for the whole program, so that a run started with
// the same seed draws the same numbers (random clips and pitches, and with them the mix).
//
// Main thread only. Until `InitState` is called the generator is seeded from the system's
// entropy. Not supported: independent streams, cryptographic use.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    Random() = delete;

    static void InitState(std::uint32_t seed);
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [min, max], both ends included (in either order).
    static float Range(float min, float max);
};

} // namespace engine
