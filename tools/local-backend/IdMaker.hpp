// The identifiers the backend makes up (player and entity ids, session tickets, entity tokens,
// sign-in codes): random, or, with a seed, drawn from it by what each one is for, so that a
// simulated run repeats whatever order its requests come in. A seeded maker is for simulated
// runs of the embedded backend only: whoever knows the seed can tell the tickets it makes.
//
// Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace local_backend {

class IdMaker {
public:
    explicit IdMaker(std::optional<std::uint64_t> seed = std::nullopt) : m_seed(seed) {}

    // `bytes` bytes as lower-case hex. With a seed, the n-th call for a `purpose` gives the same
    // digits in every run; without, they are the system's random bytes.
    std::string Hex(std::size_t bytes, std::string_view purpose);
    std::string UpperHex(std::size_t bytes, std::string_view purpose);

private:
    std::optional<std::uint64_t> m_seed;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::uint64_t> m_drawn; // calls so far, by purpose
};

} // namespace local_backend
