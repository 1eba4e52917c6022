// Client models of the combined player information: what to ask for (also sent with a login)
// and the payload that answers it.
//
// Plain data; any thread. Characters, the player profile and its view constraints are not
// asked for or read; `GetCharacterInventories`, `GetCharacterList` and `GetPlayerProfile` are
// still sent, since the backend expects every flag.
#pragma once

#include "platform/playfab/AccountModels.hpp"
#include "platform/playfab/CurrencyModels.hpp"
#include "platform/playfab/ModelJson.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace PlayFab::ClientModels {

// For the key and name lists, unset asks for everything and an empty list for nothing.
struct GetPlayerCombinedInfoRequestParams {
    bool GetUserAccountInfo = false;
    bool GetUserInventory = false;
    bool GetUserVirtualCurrency = false;
    bool GetUserData = false;
    std::optional<std::vector<std::string>> UserDataKeys;
    bool GetUserReadOnlyData = false;
    std::optional<std::vector<std::string>> UserReadOnlyDataKeys;
    bool GetCharacterInventories = false;
    bool GetCharacterList = false;
    bool GetTitleData = false;
    std::optional<std::vector<std::string>> TitleDataKeys;
    bool GetPlayerStatistics = false;
    std::optional<std::vector<std::string>> PlayerStatisticNames;
    bool GetPlayerProfile = false;

    bool operator==(const GetPlayerCombinedInfoRequestParams&) const = default;
};

struct UserDataRecord {
    std::optional<std::string> Value;
    std::string LastUpdated;
    // "Private" or "Public".
    std::optional<std::string> Permission;

    bool operator==(const UserDataRecord&) const = default;
};

struct GetPlayerCombinedInfoResultPayload {
    std::optional<UserAccountInfo> AccountInfo;
    std::vector<ItemInstance> UserInventory;
    std::map<std::string, std::int32_t> UserVirtualCurrency;
    std::map<std::string, VirtualCurrencyRechargeTime> UserVirtualCurrencyRechargeTimes;
    std::map<std::string, UserDataRecord> UserData;
    std::uint32_t UserDataVersion = 0;
    std::map<std::string, UserDataRecord> UserReadOnlyData;
    std::uint32_t UserReadOnlyDataVersion = 0;
    std::map<std::string, std::string> TitleData;
    std::vector<StatisticValue> PlayerStatistics;

    bool operator==(const GetPlayerCombinedInfoResultPayload&) const = default;
};

struct GetPlayerCombinedInfoRequest {
    GetPlayerCombinedInfoRequestParams InfoRequestParameters;
    // Another player's id gives only that player's public data; unset means the caller.
    std::optional<std::string> PlayFabId;

    bool operator==(const GetPlayerCombinedInfoRequest&) const = default;
};

struct GetPlayerCombinedInfoResult {
    std::optional<std::string> PlayFabId;
    std::optional<GetPlayerCombinedInfoResultPayload> InfoResultPayload;

    bool operator==(const GetPlayerCombinedInfoResult&) const = default;
};

PLAYFAB_JSON_DECLARE(GetPlayerCombinedInfoRequestParams);
PLAYFAB_JSON_DECLARE(UserDataRecord);
PLAYFAB_JSON_DECLARE(GetPlayerCombinedInfoResultPayload);
PLAYFAB_JSON_DECLARE(GetPlayerCombinedInfoRequest);
PLAYFAB_JSON_DECLARE(GetPlayerCombinedInfoResult);

} // namespace PlayFab::ClientModels
