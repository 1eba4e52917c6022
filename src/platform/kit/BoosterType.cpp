/*
 * Translates booster kinds to names and back by scanning one table, so both directions agree; a
 * kind absent from it is named "None".
 */
#include "platform/kit/BoosterType.hpp"

#include <array>
#include <utility>

namespace kit {
namespace {

constexpr std::array<std::pair<std::string_view, BoosterType>, 7> NAMES{{
    {"None", BoosterType::None},
    {"Bomb", BoosterType::Bomb},
    {"Striped", BoosterType::Striped},
    {"ColorBomb", BoosterType::ColorBomb},
    {"ExtraMoves", BoosterType::ExtraMoves},
    {"Shuffle", BoosterType::Shuffle},
    {"Hammer", BoosterType::Hammer},
}};

} // namespace

std::optional<BoosterType> BoosterTypeFromName(std::string_view name) {
    for (const auto& [known, type] : NAMES) {
        // The match is exact, capitals included. "None" is itself a known name, so it yields
        // BoosterType::None, not an empty result.
        if (known == name) {
            return type;
        }
    }
    return std::nullopt;
}

std::string_view BoosterTypeName(BoosterType type) {
    for (const auto& [name, known] : NAMES) {
        if (known == type) {
            return name;
        }
    }
    return "None";
}

} // namespace kit
