// The backend controller: logs the player in and reports every outcome as a login response.
#pragma once

#include "backend/LoginResponse.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kavrik::Backend {

using LoginCallback = std::function<void(std::shared_ptr<LoginResponse>)>;

class INetworkController {
public:
    virtual ~INetworkController() = default;
    // Logs in with the device's identifier, creating the account on first use.
    virtual void LoginWithCustomID(LoginCallback callback) = 0;
    // Logs in with the Google identity behind a server auth code (not a link, despite the name).
    virtual void LinkGooglePlayAccount(std::string serverAuth, LoginCallback callback) = 0;
    virtual void LinkAppleAccount(std::vector<std::uint8_t> identityToken,
                                  LoginCallback callback) = 0;
};

} // namespace Kavrik::Backend
