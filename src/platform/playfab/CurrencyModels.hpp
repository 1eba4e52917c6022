// Client models of the legacy economy: the player's inventory with its virtual currency
// balances and recharge times, and the calls that add to or subtract from a balance.
//
// Plain data; any thread. DateTimes stay ISO-8601 strings.
#pragma once

#include "platform/playfab/ModelJson.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace PlayFab::ClientModels {

struct ItemInstance {
    std::optional<std::string> ItemId;
    std::optional<std::string> ItemInstanceId;
    std::optional<std::string> ItemClass;
    std::optional<std::string> CatalogVersion;
    std::optional<std::string> DisplayName;
    std::optional<std::string> Annotation;
    std::optional<std::string> BundleParent;
    std::optional<std::string> UnitCurrency;
    std::optional<std::string> PurchaseDate;
    std::optional<std::string> Expiration;
    std::optional<std::int32_t> RemainingUses;
    std::optional<std::int32_t> UsesIncrementedBy;
    std::uint32_t UnitPrice = 0;
    std::vector<std::string> BundleContents;
    std::map<std::string, std::string> CustomData;

    bool operator==(const ItemInstance&) const = default;
};

struct VirtualCurrencyRechargeTime {
    std::int32_t SecondsToRecharge = 0;
    // When the next increment is due.
    std::string RechargeTime;
    std::int32_t RechargeMax = 0;

    bool operator==(const VirtualCurrencyRechargeTime&) const = default;
};

struct GetUserInventoryRequest {
    bool operator==(const GetUserInventoryRequest&) const = default;
};

struct GetUserInventoryResult {
    std::vector<ItemInstance> Inventory;
    // Currency code to balance.
    std::map<std::string, std::int32_t> VirtualCurrency;
    std::map<std::string, VirtualCurrencyRechargeTime> VirtualCurrencyRechargeTimes;

    bool operator==(const GetUserInventoryResult&) const = default;
};

struct AddUserVirtualCurrencyRequest {
    // The title's currency code, e.g. "GC".
    std::string VirtualCurrency;
    std::int32_t Amount = 0;

    bool operator==(const AddUserVirtualCurrencyRequest&) const = default;
};

struct SubtractUserVirtualCurrencyRequest {
    std::string VirtualCurrency;
    std::int32_t Amount = 0;

    bool operator==(const SubtractUserVirtualCurrencyRequest&) const = default;
};

struct ModifyUserVirtualCurrencyResult {
    std::optional<std::string> PlayFabId;
    std::optional<std::string> VirtualCurrency;
    // The change actually made, which the balance ceiling may make smaller than asked.
    std::int32_t BalanceChange = 0;
    std::int32_t Balance = 0;

    bool operator==(const ModifyUserVirtualCurrencyResult&) const = default;
};

PLAYFAB_JSON_DECLARE(ItemInstance);
PLAYFAB_JSON_DECLARE(VirtualCurrencyRechargeTime);
PLAYFAB_JSON_DECLARE(GetUserInventoryRequest);
PLAYFAB_JSON_DECLARE(GetUserInventoryResult);
PLAYFAB_JSON_DECLARE(AddUserVirtualCurrencyRequest);
PLAYFAB_JSON_DECLARE(SubtractUserVirtualCurrencyRequest);
PLAYFAB_JSON_DECLARE(ModifyUserVirtualCurrencyResult);

} // namespace PlayFab::ClientModels
