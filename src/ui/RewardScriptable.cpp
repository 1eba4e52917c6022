/*
 * Builds a reward from its JSON, settling the booster kind first so that an unknown one throws
 * before any picture is loaded.
 */
#include "ui/RewardScriptable.hpp"

#include "engine/Resources.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

std::shared_ptr<RewardScriptable> RewardScriptable::FromJson(const nlohmann::json& json) {
    auto reward = std::make_shared<RewardScriptable>();
    // A missing key gives the default; a value of the wrong type makes the JSON library throw.
    const std::string kind = json.value("boostType", "None");
    const auto boostType = kit::BoosterTypeFromName(kind);
    if (!boostType) {
        throw std::invalid_argument("unknown booster kind \"" + kind + "\"");
    }
    reward->boostType = *boostType;
    reward->count = json.value("count", 0);
    if (const std::string icon = json.value("icon", ""); !icon.empty()) {
        reward->icon = engine::Resources::Load<engine::Texture>(icon);
    }
    return reward;
}
