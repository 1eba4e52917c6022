// A reward definition asset: which booster, how many, and its picture. One asset per reward:
// {"type": "RewardScriptable", "icon": "Images/Rewards/Bomb", "count": 2, "boostType": "Bomb"},
// with an empty "icon" for none. The kit's bonus-wheel sectors carry one each.
#pragma once

#include "engine/Asset.hpp"
#include "engine/Texture.hpp"
#include "platform/kit/BoosterType.hpp"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

class RewardScriptable : public engine::Asset {
public:
    static constexpr std::string_view TYPE_NAME = "RewardScriptable";
    // Throws on a booster kind the kit does not have, so that the asset reads as absent with a
    // line saying why; a missing icon picture is logged and leaves `icon` empty.
    static std::shared_ptr<RewardScriptable> FromJson(const nlohmann::json& json);

    std::shared_ptr<engine::Texture> icon;
    int count = 0;
    kit::BoosterType boostType = kit::BoosterType::None;
};
