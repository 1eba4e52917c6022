// The records the backend layer publishes on the event bus.
#pragma once

#include "backend/LoginResponse.hpp"

#include <memory>

namespace Kavrik::Backend {

class NetworkEvents {
public:
    // Published once a login attempt has ended. Copies share one response, which nobody changes.
    class LoginEvent {
    public:
        explicit LoginEvent(std::shared_ptr<LoginResponse> response = nullptr)
            : m_response(std::move(response)) {}

        const std::shared_ptr<LoginResponse>& Response() const { return m_response; }
        void SetResponse(std::shared_ptr<LoginResponse> response) {
            m_response = std::move(response);
        }

    private:
        std::shared_ptr<LoginResponse> m_response;
    };
};

} // namespace Kavrik::Backend
