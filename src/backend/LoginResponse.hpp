// The outcome of a login: the backend player identifier and the player's currency balances at
// the login on success, the failure otherwise.
#pragma once

#include "backend/BaseResponse.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace Kavrik::Backend {

class LoginResponse : public BaseResponse {
public:
    LoginResponse() = default;
    explicit LoginResponse(std::string userID) : m_userID(std::move(userID)) {}
    LoginResponse(BackendErrors errorCode, std::string errorMessage)
        : BaseResponse(errorCode, std::move(errorMessage)) {}

    // Nothing fills it; it stays empty.
    const std::string& UserName() const { return m_userName; }
    void SetUserName(std::string name) { m_userName = std::move(name); }
    const std::string& UserID() const { return m_userID; }
    void SetUserID(std::string id) { m_userID = std::move(id); }
    // Currency code to balance, as the login answered; empty when it carried none.
    const std::map<std::string, std::int32_t>& VirtualCurrency() const { return m_virtualCurrency; }
    void SetVirtualCurrency(std::map<std::string, std::int32_t> balances) {
        m_virtualCurrency = std::move(balances);
    }

private:
    std::string m_userName;
    std::string m_userID;
    std::map<std::string, std::int32_t> m_virtualCurrency;
};

} // namespace Kavrik::Backend
