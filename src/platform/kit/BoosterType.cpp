/*
 * Looks a name up in a small fixed table by exact, case-sensitive comparison.
 */
#include "platform/kit/BoosterType.hpp"

#include <array>
#include <utility>

namespace kit {

std::optional<BoosterType> BoosterTypeFromName(std::string_view name) {
    // A new kind needs a row here and a larger count. "None" is a known name and yields
    // BoosterType::None, unlike an unknown one.
    static constexpr std::array<std::pair<std::string_view, BoosterType>, 7> NAMES{{
        {"None", BoosterType::None},
        {"Bomb", BoosterType::Bomb},
        {"Striped", BoosterType::Striped},
        {"ColorBomb", BoosterType::ColorBomb},
        {"ExtraMoves", BoosterType::ExtraMoves},
        {"Shuffle", BoosterType::Shuffle},
        {"Hammer", BoosterType::Hammer},
    }};
    for (const auto& [known, type] : NAMES) {
        if (known == name) {
            return type;
        }
    }
    return std::nullopt;
}

} // namespace kit
