/*
 * Spells out the JSON conversions that the header declares for the combined player information,
 * one macro line per struct with the members it converts.
 */
#include "platform/playfab/PlayerCombinedInfoModels.hpp"

namespace PlayFab::ClientModels {

// The lists repeat the members of the header's structs by name, so a member renamed there must be
// renamed here, and a new one added to its list.
PLAYFAB_JSON_DEFINE(GetPlayerCombinedInfoRequestParams, GetUserAccountInfo, GetUserInventory,
                    GetUserVirtualCurrency, GetUserData, UserDataKeys, GetUserReadOnlyData,
                    UserReadOnlyDataKeys, GetCharacterInventories, GetCharacterList, GetTitleData,
                    TitleDataKeys, GetPlayerStatistics, PlayerStatisticNames, GetPlayerProfile)
PLAYFAB_JSON_DEFINE(UserDataRecord, Value, LastUpdated, Permission)
PLAYFAB_JSON_DEFINE(GetPlayerCombinedInfoResultPayload, AccountInfo, UserInventory,
                    UserVirtualCurrency, UserVirtualCurrencyRechargeTimes, UserData,
                    UserDataVersion, UserReadOnlyData, UserReadOnlyDataVersion, TitleData,
                    PlayerStatistics)
PLAYFAB_JSON_DEFINE(GetPlayerCombinedInfoRequest, InfoRequestParameters, PlayFabId)
PLAYFAB_JSON_DEFINE(GetPlayerCombinedInfoResult, PlayFabId, InfoResultPayload)

} // namespace PlayFab::ClientModels
