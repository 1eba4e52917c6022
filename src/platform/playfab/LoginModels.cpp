/*
 * Supplies the JSON conversions of the sign-in requests and of the result with its nested token
 * and settings.
 */
#include "platform/playfab/LoginModels.hpp"

namespace PlayFab::ClientModels {

// TitleId is written even when empty; an unset CustomId or CreateAccount is left out.
PLAYFAB_JSON_DEFINE(LoginWithCustomIDRequest, TitleId, CustomId, CreateAccount,
                    InfoRequestParameters)
PLAYFAB_JSON_DEFINE(LoginWithGoogleAccountRequest, TitleId, ServerAuthCode, CreateAccount, SetEmail,
                    InfoRequestParameters)
PLAYFAB_JSON_DEFINE(EntityTokenResponse, EntityToken, TokenExpiration, Entity)
PLAYFAB_JSON_DEFINE(UserSettings, NeedsAttribution, GatherDeviceInfo, GatherFocusInfo)
PLAYFAB_JSON_DEFINE(LoginResult, SessionTicket, PlayFabId, NewlyCreated, LastLoginTime, EntityToken,
                    InfoResultPayload, SettingsForUser)

} // namespace PlayFab::ClientModels
