// Client models of signing in: with a title-generated custom id or with a Google server auth
// code, and the result that carries the ticket for the calls that follow.
//
// Plain data; any thread. Request signing and encrypted requests (PlayerSecret,
// EncryptedRequest) and experiment assignments (TreatmentAssignment) are not supported.
#pragma once

#include "platform/playfab/AccountModels.hpp"
#include "platform/playfab/ModelJson.hpp"
#include "platform/playfab/PlayerCombinedInfoModels.hpp"

#include <optional>
#include <string>

namespace PlayFab::ClientModels {

struct LoginWithCustomIDRequest {
    // Empty: PlayFabSettings::TitleId is sent.
    std::string TitleId;
    std::optional<std::string> CustomId;
    std::optional<bool> CreateAccount;
    std::optional<GetPlayerCombinedInfoRequestParams> InfoRequestParameters;

    bool operator==(const LoginWithCustomIDRequest&) const = default;
};

struct LoginWithGoogleAccountRequest {
    // Empty: PlayFabSettings::TitleId is sent.
    std::string TitleId;
    // One-time code from the device's Google sign-in, for the title's web OAuth client.
    std::optional<std::string> ServerAuthCode;
    std::optional<bool> CreateAccount;
    // False keeps the Google e-mail off a newly created account; the backend's default is true.
    std::optional<bool> SetEmail;
    std::optional<GetPlayerCombinedInfoRequestParams> InfoRequestParameters;

    bool operator==(const LoginWithGoogleAccountRequest&) const = default;
};

struct EntityTokenResponse {
    std::optional<std::string> EntityToken;
    std::optional<std::string> TokenExpiration;
    std::optional<EntityKey> Entity;

    bool operator==(const EntityTokenResponse&) const = default;
};

struct UserSettings {
    bool NeedsAttribution = false;
    bool GatherDeviceInfo = false;
    bool GatherFocusInfo = false;

    bool operator==(const UserSettings&) const = default;
};

struct LoginResult {
    std::optional<std::string> SessionTicket;
    std::optional<std::string> PlayFabId;
    bool NewlyCreated = false;
    // The previous login; "0001-01-01T00:00:00Z" when there was none.
    std::optional<std::string> LastLoginTime;
    std::optional<EntityTokenResponse> EntityToken;
    std::optional<GetPlayerCombinedInfoResultPayload> InfoResultPayload;
    std::optional<UserSettings> SettingsForUser;

    bool operator==(const LoginResult&) const = default;
};

PLAYFAB_JSON_DECLARE(LoginWithCustomIDRequest);
PLAYFAB_JSON_DECLARE(LoginWithGoogleAccountRequest);
PLAYFAB_JSON_DECLARE(EntityTokenResponse);
PLAYFAB_JSON_DECLARE(UserSettings);
PLAYFAB_JSON_DECLARE(LoginResult);

} // namespace PlayFab::ClientModels
