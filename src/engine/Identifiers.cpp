/*
 * Makes hex strings of a chosen length, either from std::random_device or, once a seed is set,
 * from a mix of the seed, the purpose text and how often that purpose was asked for. Seed replaces
 * the whole static State, counts included; Hex reads it and advances the count of its purpose.
 */
#include "engine/Identifiers.hpp"

#include <fmt/format.h>
#include <map>
#include <random>

namespace engine {
namespace {

struct State {
    std::optional<std::uint64_t> seed;
    std::map<std::string, std::uint64_t, std::less<>> drawn; // calls so far, by purpose
};

State& TheState() {
    static State state;
    return state;
}

// FNV-1a: the same number for the same text on every machine, unlike std::hash.
std::uint64_t TextNumber(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

// splitmix64's step: consecutive inputs give unrelated outputs.
std::uint64_t Mixed(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ull;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

} // namespace

void Identifiers::Seed(std::optional<std::uint64_t> seed) {
    TheState() = State{seed, {}};
}

std::string Identifiers::Hex(std::size_t bytes, std::string_view purpose) {
    State& state = TheState();
    std::string hex;
    if (!state.seed) {
        std::random_device random;
        while (hex.size() < bytes * 2) {
            hex += fmt::format("{:08x}", random());
        }
    } else {
        auto found = state.drawn.find(purpose);
        if (found == state.drawn.end()) {
            found = state.drawn.emplace(std::string(purpose), 0).first;
        }
        // The count belongs to one purpose, so an extra call for one leaves the others' digits
        // alone. The first call adds 0, the second 1.
        std::uint64_t value = Mixed(*state.seed ^ Mixed(TextNumber(purpose) + found->second++));
        while (hex.size() < bytes * 2) {
            hex += fmt::format("{:016x}", value);
            value = Mixed(value);
        }
    }
    // Whole blocks are appended, then cut: 6 bytes need 12 digits, and one seeded block gives 16.
    hex.resize(bytes * 2);
    return hex;
}

} // namespace engine
