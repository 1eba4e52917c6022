// Signs the player in to PlayFab by itself, without the network manager or the event bus: with
// the device identifier on its first frame, and with Google Play Games when asked. Each login
// that succeeds is followed by the synchronisation the splash runs (pending changes sent,
// account and inventory fetched, local keys reconciled), and by nothing else. A PlayFab error
// opens the "Erro!" dialog with the service's message.
//
// Main thread only.
#pragma once

#include "backend/LoginResponse.hpp"
#include "backend/PlayerProgressSync.hpp"
#include "backend/UserStruct.hpp"
#include "engine/Component.hpp"
#include "platform/playfab/PlayFabError.hpp"

class GoogleLogin : public engine::Component {
public:
    // Set once a login has answered successfully; the synchronisation may still be running.
    bool isLogged = false;

    // Asks Google Play Games to sign in (again, when already signed in) and logs in to PlayFab
    // with its server auth code. A sign-in the player cancels or that fails does nothing.
    void GoogleAuthLogin();

protected:
    void Awake() override;
    void Start() override;

private:
    void GoogleAwake();
    void TestLogin();
    void OnLogin(const Kavrik::Backend::LoginResponse& login);
    // Needs nothing of the component, which may be gone by then.
    static void OnError(const PlayFab::PlayFabError& error);

    Project::Shared::Scripts::Structs::UserStruct _dataUser;
    PlayerProgressSync m_sync{*this, _dataUser, &GoogleLogin::OnError};
};
