// The PlayFab Client API calls the game makes, over the engine's web requests. A login keeps
// the player's ticket (with the PlayFabId and entity token) for the calls that need one; calling
// those before a login fails with NotAuthenticated without sending anything.
//
// Main thread only. Both callbacks run on the main thread on a later frame, never inside the
// call, and exactly one of them per call; an empty one is skipped. Each failure is one error
// line in the log saying why, without the backend's words; an error without an error callback
// is logged whole (credentials removed) as well. One signed-in player at a time. Not supported:
// entity APIs, the install attribution call after a login, CustomTags, retries and throttling
// hints.
#pragma once

#include "platform/playfab/AccountModels.hpp"
#include "platform/playfab/CurrencyModels.hpp"
#include "platform/playfab/LoginModels.hpp"
#include "platform/playfab/PlayFabError.hpp"
#include "platform/playfab/PlayerCombinedInfoModels.hpp"
#include "platform/playfab/TitleDataModels.hpp"

#include <functional>

namespace PlayFab {

class PlayFabClientAPI {
public:
    using ErrorCallback = std::function<void(const PlayFabError&)>;
    template <class Result>
    using ResultCallback = std::function<void(const Result&)>;

    // Logins: an empty TitleId is filled from PlayFabSettings; success keeps the credentials.
    static void LoginWithCustomID(const ClientModels::LoginWithCustomIDRequest& request,
                                  ResultCallback<ClientModels::LoginResult> onSuccess,
                                  ErrorCallback onError);
    static void LoginWithGoogleAccount(const ClientModels::LoginWithGoogleAccountRequest& request,
                                       ResultCallback<ClientModels::LoginResult> onSuccess,
                                       ErrorCallback onError);

    // Signed-in calls.
    static void LinkCustomID(const ClientModels::LinkCustomIDRequest& request,
                             ResultCallback<ClientModels::LinkCustomIDResult> onSuccess,
                             ErrorCallback onError);
    static void UpdateUserTitleDisplayName(
        const ClientModels::UpdateUserTitleDisplayNameRequest& request,
        ResultCallback<ClientModels::UpdateUserTitleDisplayNameResult> onSuccess,
        ErrorCallback onError);
    static void
    GetPlayerCombinedInfo(const ClientModels::GetPlayerCombinedInfoRequest& request,
                          ResultCallback<ClientModels::GetPlayerCombinedInfoResult> onSuccess,
                          ErrorCallback onError);
    static void GetUserInventory(const ClientModels::GetUserInventoryRequest& request,
                                 ResultCallback<ClientModels::GetUserInventoryResult> onSuccess,
                                 ErrorCallback onError);
    static void
    AddUserVirtualCurrency(const ClientModels::AddUserVirtualCurrencyRequest& request,
                           ResultCallback<ClientModels::ModifyUserVirtualCurrencyResult> onSuccess,
                           ErrorCallback onError);
    static void SubtractUserVirtualCurrency(
        const ClientModels::SubtractUserVirtualCurrencyRequest& request,
        ResultCallback<ClientModels::ModifyUserVirtualCurrencyResult> onSuccess,
        ErrorCallback onError);
    static void GetTitleData(const ClientModels::GetTitleDataRequest& request,
                             ResultCallback<ClientModels::GetTitleDataResult> onSuccess,
                             ErrorCallback onError);

    // True once a login has returned a ticket, until ForgetAllCredentials.
    static bool IsClientLoggedIn();
    // Drops the ticket, PlayFabId and entity token; calls already sent still complete.
    static void ForgetAllCredentials();
};

} // namespace PlayFab
