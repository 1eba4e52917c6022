// The local user record: the player's last known backend state, plus the changes of gems and
// lives made on the device that still have to be sent.
#pragma once

#include "platform/playfab/AccountModels.hpp"
#include "platform/playfab/CurrencyModels.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace Project::Shared::Scripts::Structs {

struct UserStruct {
    // A change that is being sent: saved before the call leaves, cleared once the backend's
    // answer is in, so that a change whose answer was lost is recognised by the balance it had
    // to lead to instead of being sent twice.
    struct SentChange {
        // The player it was sent for.
        std::string PlayFabId;
        // Signed, as the pending balance: positive was added, negative subtracted.
        std::int32_t Amount = 0;
        // The backend's balance when it was sent, and the balance it leads to.
        std::int32_t BalanceBefore = 0;
        std::int32_t BalanceAfter = 0;
    };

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
    // The part of each pending balance sent and not yet answered; none most of the time.
    std::optional<SentChange> CoinSentChange;
    std::optional<SentChange> LifeSentChange;
};

} // namespace Project::Shared::Scripts::Structs
