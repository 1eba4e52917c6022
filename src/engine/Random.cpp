#include "engine/Random.hpp"

#include <limits>
#include <random>

namespace engine {
namespace {

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

void Random::InitState(std::uint32_t seed) {
    Generator().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Scaling a 32-bit draw rather than a library distribution keeps the numbers the same
    // whichever standard library the program is built with.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    const std::uint64_t offset = (static_cast<std::uint64_t>(Generator()()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(offset));
}

float Random::Range(float min, float max) {
    const double unit = static_cast<double>(Generator()()) /
                        static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    return static_cast<float>(min + (static_cast<double>(max) - min) * unit);
}

} // namespace engine
