// The local user record: the player's last known backend state, plus the changes of gems and
// lives made on the device that still have to be sent.
#pragma once

#include "platform/playfab/AccountModels.hpp"
#include "platform/playfab/CurrencyModels.hpp"

#include <cstdint>
#include <optional>

namespace Project::Shared::Scripts::Structs {

struct UserStruct {
    // Stored and persisted only; never read back.
    std::optional<PlayFab::ClientModels::UserAccountInfo> AccountInfo;
    // Only its `VirtualCurrency` map is read.
    std::optional<PlayFab::ClientModels::GetUserInventoryResult> UserInventory;
    // Carried along unchanged.
    std::optional<PlayFab::ClientModels::GetPlayerStatisticsResult> UserStatistics;
    // Pending gem change ("GC"): positive to add, negative to subtract, 0 for none.
    std::int32_t CoinToSendBalance = 0;
    // Pending lives change ("LF"), same convention.
    std::int32_t LifeToSendBalance = 0;
};

} // namespace Project::Shared::Scripts::Structs
