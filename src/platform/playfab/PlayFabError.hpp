// What a failed PlayFab call reports: the backend's error envelope, or a local failure (the
// backend could not be reached, did not answer in time, or answered something unreadable).
//
// Plain data; any thread. Credentials never appear in it: the client removes the ticket, the
// entity token and auth codes from anything the backend echoes back.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace PlayFab {

// PlayFab's numeric error codes (the envelope's `errorCode`) under PlayFab's own names, and
// negative codes for failures the backend never answered.
namespace PlayFabErrorCode {
inline constexpr int Success = 0;
inline constexpr int InvalidParams = 1000;
inline constexpr int AccountNotFound = 1001;
inline constexpr int AccountBanned = 1002;
inline constexpr int InvalidTitleId = 1004;
inline constexpr int InvalidGoogleToken = 1026;
inline constexpr int UnknownError = 1039;
inline constexpr int InvalidVirtualCurrency = 1051;
inline constexpr int NameNotAvailable = 1058;
inline constexpr int InsufficientFunds = 1059;
inline constexpr int NotAuthenticated = 1074;
inline constexpr int APINotEnabledForGameClientAccess = 1082;
inline constexpr int InvalidSessionTicket = 1100;
inline constexpr int InternalServerError = 1110;
inline constexpr int ServiceUnavailable = 1123;
inline constexpr int APIRequestLimitExceeded = 1130;
inline constexpr int ConcurrentEditError = 1133;
inline constexpr int InvalidContentType = 1144;
inline constexpr int LinkedIdentifierAlreadyClaimed = 1184;
inline constexpr int InvalidPartnerResponse = 1193;
inline constexpr int APIClientRequestRateLimitExceeded = 1199;
inline constexpr int ProfaneDisplayName = 1234;
inline constexpr int GoogleOAuthNotConfiguredForTitle = 1270;
inline constexpr int GoogleOAuthError = 1271;
inline constexpr int GoogleOAuthNoIdTokenIncludedInResponse = 1275;
inline constexpr int RequestViewConstraintParamsNotAllowed = 1303;
inline constexpr int EntityProfileVersionMismatch = 1352;
inline constexpr int EntityProfileConstraintValidationFailed = 1398;
inline constexpr int VirtualCurrencyCurrentlyUnavailable = 1512;
inline constexpr int InvalidGooglePlayGamesServerAuthCode = 1545;
inline constexpr int ProductDisabledForTitle = 1609;
inline constexpr int AccountLinkedToABannedPlayer = 1613;
inline constexpr int PlayerCreationDisabled = 22000;

// Local: the transfer failed (HTTP 408), timed out (408), or the answer was not a readable
// PlayFab envelope or result (the HTTP status it came with).
inline constexpr int ConnectionError = -1;
inline constexpr int RequestTimeout = -2;
inline constexpr int InvalidResponse = -3;
} // namespace PlayFabErrorCode

struct PlayFabError {
    int HttpCode = 0;
    // The reason word, e.g. "BadRequest", "Unauthorized".
    std::string HttpStatus;
    int ErrorCode = PlayFabErrorCode::Success;
    // PlayFab's name for ErrorCode, e.g. "InvalidParams", or the local failure's name.
    std::string ErrorName;
    // Human text that changes over time: show or log it, never branch on it.
    std::string ErrorMessage;
    // Request member name to the messages about it.
    std::map<std::string, std::vector<std::string>> ErrorDetails;

    // Everything above on one line, e.g. "HTTP 400 BadRequest, InvalidParams (1000): Invalid
    // input parameters; DisplayName: too short".
    std::string GenerateErrorReport() const;
};

} // namespace PlayFab
