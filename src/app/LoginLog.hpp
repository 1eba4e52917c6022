// One log line per login event while it lives: a failure says why, a success names the player,
// never a ticket.
//
// Main thread only.
#pragma once

#include "backend/NetworkEvents.hpp"
#include "framework/core/DataEvent.hpp"

namespace app {

class LoginLog {
public:
    LoginLog();
    ~LoginLog();
    LoginLog(const LoginLog&) = delete;
    LoginLog& operator=(const LoginLog&) = delete;

private:
    using Observer = Vantrel::DataEvent::Observer<Kavrik::Backend::NetworkEvents::LoginEvent>;
    Observer m_observer;
};

} // namespace app
