// The identifiers a run makes up for itself (the device's id, the push token, an offline sign-in
// code): the system's random numbers, or, once seeded, drawn from the seed by what each one is
// for, so that a simulated run repeats. Only for runs whose identifiers nobody else relies on.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Identifiers {
public:
    // A seed to draw from, or none for the system's random numbers again; counts start anew.
    static void Seed(std::optional<std::uint64_t> seed);
    // `bytes` bytes as lower-case hex. Seeded, the n-th call for a `purpose` gives the same
    // digits in every run.
    static std::string Hex(std::size_t bytes, std::string_view purpose);
};

} // namespace engine
