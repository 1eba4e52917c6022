/*
 * Keeps one observer registered for login events exactly as long as the object lives, and writes
 * an info line for each event that carries a response.
 */
#include "app/LoginLog.hpp"

#include "engine/Log.hpp"

namespace app {

using Kavrik::Backend::NetworkEvents;

LoginLog::LoginLog()
    : m_observer(Observer::FromFunction([](NetworkEvents::LoginEvent event) {
          const auto& response = event.Response();
          if (!response) {
              return;
          }
          if (response->HasError()) {
              engine::Log::Info("shell: sign-in failed: " + response->ErrorMessage());
          } else {
              engine::Log::Info("shell: signed in as " + response->UserID());
          }
      })) {
    Vantrel::DataEvent::DataEvent::Register<NetworkEvents::LoginEvent>(m_observer);
}

LoginLog::~LoginLog() {
    // Takes the same m_observer that the constructor registered, which is why it is kept as a
    // member.
    Vantrel::DataEvent::DataEvent::Unregister<NetworkEvents::LoginEvent>(m_observer);
}

} // namespace app
