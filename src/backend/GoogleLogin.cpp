/*
 * Turns two kinds of PlayFab login, by device identifier and by Google server auth code, into one
 * LoginResponse that feeds the progress synchronisation. Awake configures Play Games before
 * GoogleAuthLogin can ask the social layer to authenticate; Start loads the user record and sends
 * the device login. Both success paths meet in OnLogin, which chains the synchronisation steps
 * through m_sync, while PlayFab failures go to the static OnError. The working record _dataUser is
 * shared with m_sync by reference.
 */
#include "backend/GoogleLogin.hpp"

#include "backend/UserData.hpp"
#include "engine/Object.hpp"
#include "engine/Social.hpp"
#include "engine/SystemInfo.hpp"
#include "platform/gpgs/PlayGamesPlatform.hpp"
#include "platform/playfab/PlayFabClientAPI.hpp"
#include "platform/playfab/PlayFabSettings.hpp"
#include "ui/GenericModalController.hpp"
#include "ui/ModalStruct.hpp"

#include <string>

using GooglePlayGames::PlayGamesClientConfiguration;
using GooglePlayGames::PlayGamesPlatform;
using PlayFab::PlayFabClientAPI;
using PlayFab::ClientModels::LoginResult;

namespace {

// A missing player id becomes an empty string, and a login without the info payload leaves the
// balances empty, so no pending change can then be matched against a balance.
Kavrik::Backend::LoginResponse Response(const LoginResult& result) {
    Kavrik::Backend::LoginResponse response(result.PlayFabId.value_or(""));
    if (result.InfoResultPayload) {
        response.SetVirtualCurrency(result.InfoResultPayload->UserVirtualCurrency);
    }
    return response;
}

} // namespace

void GoogleLogin::Awake() {
    GoogleAwake();
}

void GoogleLogin::Start() {
    _dataUser = Project::Shared::Scripts::UserData::GetData();
    isLogged = false;
    TestLogin();
}

// Only the server auth code is exchanged with PlayFab, so no ID token is asked for.
void GoogleLogin::GoogleAwake() {
    const PlayGamesClientConfiguration configuration = PlayGamesClientConfiguration::Builder()
                                                           .AddOauthScope("profile")
                                                           .RequestServerAuthCode(false)
                                                           .Build();
    PlayGamesPlatform::InitializeInstance(configuration);
    PlayGamesPlatform::DebugLogEnabled = true;
    // Activate makes Play Games the platform behind engine::Social, which GoogleAuthLogin
    // authenticates through, so the configuration has to be in place first.
    PlayGamesPlatform::Activate();
}

void GoogleLogin::TestLogin() {
    PlayFab::ClientModels::LoginWithCustomIDRequest request;
    request.CustomId = engine::SystemInfo::DeviceUniqueIdentifier();
    request.CreateAccount = true;
    request.InfoRequestParameters = PlayerProgressSync::LoginInfoRequest();
    // The answer can arrive after the component is destroyed; the Ref then tests false and the
    // login is dropped.
    engine::Ref<GoogleLogin> self = this;
    PlayFabClientAPI::LoginWithCustomID(
        request,
        [self](const LoginResult& result) {
            if (self) {
                self->OnLogin(Response(result));
            }
        },
        &GoogleLogin::OnError);
}

void GoogleLogin::GoogleAuthLogin() {
    engine::Ref<GoogleLogin> self = this;
    engine::Social::LocalUser().Authenticate([self](bool success, std::string) {
        if (!self || !success) {
            return;
        }
        PlayFab::ClientModels::LoginWithGoogleAccountRequest request;
        request.TitleId = PlayFab::PlayFabSettings::TitleId;
        // The code is available only after Play Games has authenticated the player, hence its
        // reading inside this callback.
        request.ServerAuthCode = PlayGamesPlatform::Instance().GetServerAuthCode();
        request.CreateAccount = true;
        request.InfoRequestParameters = PlayerProgressSync::LoginInfoRequest();
        PlayFabClientAPI::LoginWithGoogleAccount(
            request,
            [self](const LoginResult& result) {
                if (self) {
                    self->OnLogin(Response(result));
                }
            },
            &GoogleLogin::OnError);
    });
}

void GoogleLogin::OnLogin(const Kavrik::Backend::LoginResponse& login) {
    engine::Ref<GoogleLogin> self = this;
    m_sync.SetUserUpdate(login, [self] {
        // self needs no test in these steps: m_sync runs its callbacks only while the owner lives.
        self->m_sync.GetInfo([self] {
            self->m_sync.GetUserInventory([self] { self->m_sync.UpdatingUserStats(); });
        });
    });
    isLogged = true;
}

void GoogleLogin::OnError(const PlayFab::PlayFabError& error) {
    ModalStruct modal;
    modal.Title = "Erro!";
    modal.Description = error.ErrorMessage;
    modal.ErrorCode = 0;
    GenericModalController::ShowModal(std::move(modal));
}
