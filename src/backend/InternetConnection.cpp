/*
 * Sends one GET and turns its completion into a boolean for the caller, logging the reason when
 * the probe fails. Each call has its own request and listener, so overlapping probes do not mix.
 */
#include "backend/InternetConnection.hpp"

#include "engine/Log.hpp"
#include "engine/WebRequest.hpp"

#include <exception>

namespace Utility {

void InternetConnection::CheckConnection(std::function<void(bool)> isConnected) {
    auto request = engine::WebRequest::Get(ProbeAddress);
    request->SetDownloadHandler(nullptr); // the page itself is never looked at
    request->SetTimeout(TIMEOUT_SECONDS);
    request->Completed.AddListener([isConnected =
                                        std::move(isConnected)](engine::AsyncOperation& done) {
        const auto& probe = static_cast<engine::WebRequest&>(done);
        const bool connected = probe.GetResult() == engine::WebRequest::Result::Success;
        if (!connected) {
            engine::Log::Error("InternetConnection: no connection to " + probe.GetUrl() + ": " +
                               (probe.GetError() == engine::WebRequest::TIMEOUT_ERROR
                                    ? "no answer within " + std::to_string(TIMEOUT_SECONDS) + " s"
                                    : probe.GetErrorForLog()));
        }
        // Tested after the logging, so a probe without a callback still reports its failure.
        if (!isConnected) {
            return;
        }
        // A std::exception from the caller's code is logged here rather than escaping into the
        // request's completion event.
        try {
            isConnected(connected);
        } catch (const std::exception& error) {
            engine::Log::Error(std::string("InternetConnection: the probe ended by a failure: ") +
                               error.what());
        }
    });
    // Sent last, once the handler, the time-out and the listener are in place.
    request->Send();
}

} // namespace Utility
