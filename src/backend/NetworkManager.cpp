/*
 * Runs the Google and device-identifier logins and announces their outcomes through Publish. Awake
 * keeps the first instance and gives it the controller that both flows use; Start then begins the
 * Google flow when autologin is set. That flow is a chain of callbacks: authenticate, exchange the
 * server auth code, set the display name, link the device identifier, publish. Its callbacks hold
 * a Ref to the manager because they may outlive it, while Publish is static and works without one.
 */
#include "backend/NetworkManager.hpp"

#include "backend/NetworkEvents.hpp"
#include "backend/PlayfabController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Social.hpp"
#include "engine/SystemInfo.hpp"
#include "framework/core/DataEvent.hpp"
#include "platform/gpgs/PlayGamesPlatform.hpp"
#include "platform/playfab/PlayFabClientAPI.hpp"

namespace Kavrik::Backend {

using GooglePlayGames::PlayGamesClientConfiguration;
using GooglePlayGames::PlayGamesPlatform;

void NetworkManager::Awake() {
    if (Instance && Instance.Get() != this) {
        // Start reads this flag: a duplicate has no controller, so it must not begin a login in
        // case Start runs before the destruction takes effect.
        m_duplicate = true;
        engine::Object::Destroy(GetGameObject());
        return;
    }
    Instance = this;
    engine::Object::DontDestroyOnLoad(GetGameObject());
    m_controller = std::make_unique<PlayfabController>();
    GoogleAwake();
}

void NetworkManager::Start() {
    if (!m_duplicate && autologin) {
        GooglePlayLogin();
    }
}

void NetworkManager::GoogleAwake() {
    const PlayGamesClientConfiguration configuration = PlayGamesClientConfiguration::Builder()
                                                           .AddOauthScope("profile")
                                                           .RequestServerAuthCode(false)
                                                           .RequestIdToken()
                                                           .Build();
    // Play Games has to be configured and activated before GooglePlayLogin uses engine::Social,
    // which then authenticates through it.
    PlayGamesPlatform::InitializeInstance(configuration);
    PlayGamesPlatform::DebugLogEnabled = true;
    PlayGamesPlatform::Activate();
}

void NetworkManager::GooglePlayLogin() {
    engine::ILocalUser& user = engine::Social::LocalUser();
    // No login event follows in this case, so a caller must not wait for one.
    if (user.Authenticated()) {
        return;
    }
    engine::Ref<NetworkManager> self = this;
    user.Authenticate([self](bool success, std::string message) {
        if (!self) {
            return;
        }
        if (!success) {
            // Logged before the message is moved into the response.
            engine::Log::Error(message);
            Publish(std::make_shared<LoginResponse>(BackendErrors::Network, std::move(message)));
            return;
        }
        const std::string code = PlayGamesPlatform::Instance().GetServerAuthCode();
        self->m_controller->LinkGooglePlayAccount(
            code, [self](std::shared_ptr<LoginResponse> response) {
                // A failed login cannot be followed by calls that need a signed-in player: the
                // splash answers its error with the offer of an anonymous login.
                if (!self || response->HasError()) {
                    // This also covers a manager destroyed meanwhile: the response is published as
                    // it came, even a successful one, without the name or the link.
                    Publish(std::move(response));
                    return;
                }
                // Not awaited: a refused name is only logged and does not hold back the login
                // event.
                self->UpdateUserTitleDisplayName(engine::Social::LocalUser().UserName());
                // The player is signed in even when the link fails, so the login still counts.
                auto publish = [response] { Publish(response); };
                // The same closure serves both outcomes, so one event goes out whether the link
                // succeeds or fails.
                self->LinkCustomId(publish, publish);
            });
    });
}

void NetworkManager::CustomIdLogin() {
    m_controller->LoginWithCustomID(
        [](std::shared_ptr<LoginResponse> response) { Publish(std::move(response)); });
}

void NetworkManager::LinkCustomId(std::function<void()> callback, std::function<void()> onFailure) {
    PlayFab::ClientModels::LinkCustomIDRequest request;
    request.CustomId = engine::SystemInfo::DeviceUniqueIdentifier();
    request.ForceLink = true;
    PlayFab::PlayFabClientAPI::LinkCustomID(
        request,
        [callback](const PlayFab::ClientModels::LinkCustomIDResult&) {
            if (callback) {
                callback();
            }
        },
        [onFailure](const PlayFab::PlayFabError& error) {
            engine::Log::Error(error.ErrorMessage);
            if (onFailure) {
                onFailure();
            }
        });
}

void NetworkManager::UpdateUserTitleDisplayName(std::string username) {
    PlayFab::ClientModels::UpdateUserTitleDisplayNameRequest request;
    request.DisplayName = std::move(username);
    PlayFab::PlayFabClientAPI::UpdateUserTitleDisplayName(
        request,
        [](const PlayFab::ClientModels::UpdateUserTitleDisplayNameResult&) {
            engine::Log::Info("Title Name Updated!");
        },
        [](const PlayFab::PlayFabError& error) { engine::Log::Info(error.ErrorMessage); });
}

void NetworkManager::Publish(std::shared_ptr<LoginResponse> response) {
    Vantrel::DataEvent::DataEvent::Notify(NetworkEvents::LoginEvent(std::move(response)));
}

} // namespace Kavrik::Backend
