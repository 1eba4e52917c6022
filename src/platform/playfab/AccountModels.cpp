/*
 * Generates the JSON conversions of the account models from one member list per model. A read
 * first resets the model to its defaults and then looks up each listed name, so nothing from an
 * earlier read survives. A member missing from its list is neither written nor read, and the
 * compiler does not notice.
 */
#include "platform/playfab/AccountModels.hpp"

namespace PlayFab::ClientModels {

// The listed order shows only in ordered_json; nlohmann::json sorts its keys, so a full
// UserTitleInfo starts with AvatarUrl there.
PLAYFAB_JSON_DEFINE(EntityKey, Id, Type)
PLAYFAB_JSON_DEFINE(UserTitleInfo, Created, FirstLogin, LastLogin, DisplayName, AvatarUrl, isBanned,
                    Origination, TitlePlayerAccount)
PLAYFAB_JSON_DEFINE(UserPrivateAccountInfo, Email)
PLAYFAB_JSON_DEFINE(UserCustomIdInfo, CustomId)
PLAYFAB_JSON_DEFINE(UserServerCustomIdInfo, CustomId)
PLAYFAB_JSON_DEFINE(UserGoogleInfo, GoogleId, GoogleEmail, GoogleName, GoogleLocale, GoogleGender)
PLAYFAB_JSON_DEFINE(UserGooglePlayGamesInfo, GooglePlayGamesPlayerId,
                    GooglePlayGamesPlayerDisplayName, GooglePlayGamesPlayerAvatarImageUrl)
PLAYFAB_JSON_DEFINE(UserAndroidDeviceInfo, AndroidDeviceId)
PLAYFAB_JSON_DEFINE(UserIosDeviceInfo, IosDeviceId)
PLAYFAB_JSON_DEFINE(UserAccountInfo, PlayFabId, Created, Username, TitleInfo, PrivateInfo,
                    CustomIdInfo, ServerCustomIdInfo, GoogleInfo, GooglePlayGamesInfo,
                    AndroidDeviceInfo, IosDeviceInfo)
PLAYFAB_JSON_DEFINE(StatisticValue, StatisticName, Value, Version)
PLAYFAB_JSON_DEFINE(GetPlayerStatisticsResult, Statistics)
PLAYFAB_JSON_DEFINE(LinkCustomIDRequest, CustomId, ForceLink)
PLAYFAB_JSON_DEFINE_EMPTY(LinkCustomIDResult)
PLAYFAB_JSON_DEFINE(UpdateUserTitleDisplayNameRequest, DisplayName)
PLAYFAB_JSON_DEFINE(UpdateUserTitleDisplayNameResult, DisplayName)

} // namespace PlayFab::ClientModels
