// The transport under PlayFabClientAPI: posts one call's JSON body to {base}/Client/{operation}
// with the headers every call carries, and turns the answer into the result's `data` object or
// a PlayFabError.
//
// Main thread only. Exactly one handler runs, on a later frame (from the web request's
// completion), never inside `Post`. A failed call is one error line in the log saying why (the
// transport's reason, the time-out, or the HTTP status and PlayFab error code), never a header,
// a body or the backend's message; no response body is quoted in an error either. The call
// follows no redirect, so the ticket and the body go to the configured address only. No
// retries, and `retryAfterSeconds` is not read.
#pragma once

#include "platform/playfab/PlayFabError.hpp"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class WebRequest;
}

namespace PlayFab {

class PlayFabHttp {
public:
    static constexpr const char* SDK_NAME = "ShellPlayFab-1.0";

    using DataHandler = std::function<void(const nlohmann::json& data)>;
    using ErrorHandler = std::function<void(const PlayFabError& error)>;

    // `ticket` goes in X-Authorization; empty sends none.
    static void Post(const std::string& operation, std::string body, const std::string& ticket,
                     DataHandler onData, ErrorHandler onError);

    // An error made here rather than by the backend; HttpStatus follows from `httpCode`.
    static PlayFabError LocalError(int httpCode, int errorCode, std::string name,
                                   std::string message);

    // The reason word of an HTTP status, e.g. "BadRequest" for 400; empty when unknown.
    static std::string HttpStatusWord(long httpCode);

private:
    static void Complete(const engine::WebRequest& request, const std::string& operation,
                         int timeoutSeconds, const DataHandler& onData,
                         const ErrorHandler& onError);
    static PlayFabError EnvelopeError(const nlohmann::json& envelope);
};

} // namespace PlayFab
