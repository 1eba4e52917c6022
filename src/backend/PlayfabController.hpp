// The backend controller on the PlayFab Client API. Callbacks run on the main thread, once per
// call, from the PlayFab client's response delivery; an empty callback swallows the outcome.
#pragma once

#include "backend/INetworkController.hpp"

#include <memory>

namespace Kavrik::Backend {

class PlayfabController : public INetworkController {
public:
    void LoginWithCustomID(LoginCallback callback) override;
    void LinkGooglePlayAccount(std::string serverAuth, LoginCallback callback) override;
    // Sends nothing and never calls back.
    void LinkAppleAccount(std::vector<std::uint8_t> identityToken, LoginCallback callback) override;

    // Set by every successful login; never cleared.
    bool IsLoggedIn() const { return *m_isLoggedIn; }
    void SetIsLoggedIn(bool loggedIn) { *m_isLoggedIn = loggedIn; }

private:
    // Shared with outstanding calls, which may finish after the controller is gone.
    std::shared_ptr<bool> m_isLoggedIn = std::make_shared<bool>(false);
};

} // namespace Kavrik::Backend
