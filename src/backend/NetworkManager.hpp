// The single, scene-surviving front of the backend layer: configures Google Play Games sign-in
// when created, runs the Google and the anonymous login flows, and publishes each completed
// login as a `NetworkEvents::LoginEvent` on the event bus. It never shows anything itself.
#pragma once

#include "backend/INetworkController.hpp"
#include "backend/LoginResponse.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"

#include <functional>
#include <memory>
#include <string>

namespace Kavrik::Backend {

class NetworkManager : public engine::Component {
public:
    // The one live manager; empty until the first is created.
    inline static engine::Ref<NetworkManager> Instance;

    // When set, the Google flow starts on the manager's first frame.
    bool autologin = true;

    // Google Play Games sign-in, PlayFab login with its server auth code, display name, link of
    // the device identifier; then the login event. Does nothing when already signed in.
    void GooglePlayLogin();
    // PlayFab login with the device identifier; the login event carries its outcome.
    void CustomIdLogin();

protected:
    void Awake() override;
    void Start() override;

private:
    void GoogleAwake();
    // Links the device identifier to the signed-in player, moving it from any other account.
    // `onFailure` runs after the failure is logged.
    void LinkCustomId(std::function<void()> callback, std::function<void()> onFailure = {});
    void UpdateUserTitleDisplayName(std::string username);
    static void Publish(std::shared_ptr<LoginResponse> response);

    std::unique_ptr<INetworkController> m_controller;
    bool m_duplicate = false;
};

} // namespace Kavrik::Backend
