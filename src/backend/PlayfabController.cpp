/*
 * Logs the player in to PlayFab, by device identifier or by a Google server auth code, and turns
 * the answer into a LoginResponse for the caller. Both requests ask for the data named by
 * PlayerProgressSync and share the two handler factories below, so either way in ends with the
 * same flag and the same kind of response.
 */
#include "backend/PlayfabController.hpp"

#include "backend/PlayerProgressSync.hpp"
#include "engine/SystemInfo.hpp"
#include "platform/playfab/PlayFabClientAPI.hpp"
#include "platform/playfab/PlayFabSettings.hpp"

namespace Kavrik::Backend {
namespace {

using PlayFab::PlayFabError;
using PlayFab::ClientModels::LoginResult;

// Holds the flag weakly: an answer that arrives after the controller is gone skips the flag but
// still reaches the callback.
std::function<void(const LoginResult&)> OnSuccess(std::weak_ptr<bool> isLoggedIn,
                                                  LoginCallback callback) {
    return [isLoggedIn, callback](const LoginResult& result) {
        // Set before the callback runs, so that a callback asking IsLoggedIn already sees true.
        if (auto flag = isLoggedIn.lock()) {
            *flag = true;
        }
        if (callback) {
            auto response = std::make_shared<LoginResponse>(result.PlayFabId.value_or(""));
            if (result.InfoResultPayload) {
                response->SetVirtualCurrency(result.InfoResultPayload->UserVirtualCurrency);
            }
            callback(std::move(response));
        }
    };
}

// Every PlayFab error is reported as Network, with only its message to tell one from another. The
// flag is left alone, so a failed second login does not undo an earlier one.
std::function<void(const PlayFabError&)> OnError(LoginCallback callback) {
    return [callback](const PlayFabError& error) {
        if (callback) {
            callback(std::make_shared<LoginResponse>(BackendErrors::Network, error.ErrorMessage));
        }
    };
}

} // namespace

void PlayfabController::LoginWithCustomID(LoginCallback callback) {
    PlayFab::ClientModels::LoginWithCustomIDRequest request;
    request.CustomId = engine::SystemInfo::DeviceUniqueIdentifier();
    request.CreateAccount = true;
    request.InfoRequestParameters = PlayerProgressSync::LoginInfoRequest();
    PlayFab::PlayFabClientAPI::LoginWithCustomID(request, OnSuccess(m_isLoggedIn, callback),
                                                 OnError(callback));
}

void PlayfabController::LinkGooglePlayAccount(std::string serverAuth, LoginCallback callback) {
    PlayFab::ClientModels::LoginWithGoogleAccountRequest request;
    request.TitleId = PlayFab::PlayFabSettings::TitleId;
    request.ServerAuthCode = std::move(serverAuth);
    // This is a login call, so a Google account without a player gets a new one.
    request.CreateAccount = true;
    request.InfoRequestParameters = PlayerProgressSync::LoginInfoRequest();
    PlayFab::PlayFabClientAPI::LoginWithGoogleAccount(request, OnSuccess(m_isLoggedIn, callback),
                                                      OnError(callback));
}

void PlayfabController::LinkAppleAccount(std::vector<std::uint8_t>, LoginCallback) {}

} // namespace Kavrik::Backend
