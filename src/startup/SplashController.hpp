// Drives the application from launch to the menu scene "main": plays the intro video, checks
// that the internet is reachable, starts the Google Play Games login, answers failures with the
// dialogs (with an anonymous login on offer), synchronises the player's progress and loads
// "main". Every dead end ends in a dialog whose button quits the application.
#pragma once

#include "backend/NetworkEvents.hpp"
#include "backend/PlayerProgressSync.hpp"
#include "backend/UserStruct.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/Object.hpp"
#include "framework/core/BaseController.hpp"
#include "platform/playfab/PlayFabError.hpp"

#include <functional>
#include <string_view>

class SplashController : public BaseController {
public:
    static constexpr std::string_view SCENE_NAME = "Splash";
    static constexpr const char* NO_CONNECTION_TEXT =
        "Não foi possível estabelecer uma conexão com a internet. \n Verifique sua conexão e "
        "tente novamente.";
    static constexpr const char* LOGIN_ERROR_TEXT = "Houve um erro ao realizar o login! \n\n ";

    // Made fully opaque once the connection is confirmed and again just before "main" loads.
    engine::Ref<engine::CanvasGroup> canvasSplash;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnVinhetaFinished();
    void OnLoginEvent(Kavrik::Backend::NetworkEvents::LoginEvent eventData);
    void OnLogin(const Kavrik::Backend::LoginResponse& login);
    void EnterAnonymously();
    void Finish();

    void SetUserUpdate(const Kavrik::Backend::LoginResponse& login,
                       std::function<void()> callback) {
        m_sync.SetUserUpdate(login, std::move(callback));
    }
    void GetInfo(std::function<void()> callback) { m_sync.GetInfo(std::move(callback)); }
    void GetUserInventory(std::function<void()> callback) {
        m_sync.GetUserInventory(std::move(callback));
    }
    void UpdatingUserStats() { m_sync.UpdatingUserStats(); }
    // Opens the "Erro!" dialog; needs nothing of the splash, which may be gone by then.
    static void OnError(const PlayFab::PlayFabError& error);

    Project::Shared::Scripts::Structs::UserStruct _dataUser;
    PlayerProgressSync m_sync{*this, _dataUser, &SplashController::OnError};
};
