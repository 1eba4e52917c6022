/*
 * Sends one PlayFab call as an HTTP POST and sorts whatever comes back into a result object or a
 * PlayFabError. Post builds the request from the current settings and hands it to the engine,
 * whose completion event leads to Complete. There the answer is judged in layers: first the
 * transport, then the JSON envelope's own code, then the HTTP status, and last the shape of the
 * data. Each failing layer goes through Fail, which logs before it calls the error handler, and
 * then returns, so a later layer can rely on what the earlier ones checked. No state is kept
 * between calls; what a call needs travels in its listener's captures.
 */
#include "platform/playfab/PlayFabHttp.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/WebRequest.hpp"
#include "platform/playfab/PlayFabSettings.hpp"

namespace PlayFab {
namespace {

constexpr int HTTP_OK = 200;
// Also stands in as the status when the connection fails without an answer, so both cases carry
// the HttpStatus "RequestTimeout"; ErrorCode and ErrorName tell them apart.
constexpr int HTTP_REQUEST_TIMEOUT = 408;

// Gives null both for a missing member and for one that is not a string, so callers need one
// fallback for the two. The pointer leads into the JSON value and is good only while that value
// lives unchanged.
const std::string* StringMember(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>()
                                                       : nullptr;
}

// One line: the operation and why it failed, in words that hold nothing the backend sent. The
// log's words are the developer's; the error's message is the player's, in Portuguese.
void Fail(const std::string& operation, const std::string& why, const PlayFabError& error,
          const PlayFabHttp::ErrorHandler& onError) {
    engine::Log::Error("PlayFab: " + operation + " failed: " + why);
    onError(error);
}

// Keeps the HTTP code, since it may be the only clue to what answered: an HTML page sent with 502
// becomes an InvalidResponse error with HttpCode 502 and HttpStatus "BadGateway".
void FailNotAnEnvelope(const std::string& operation, long httpCode,
                       const PlayFabHttp::ErrorHandler& onError) {
    const std::string status = std::to_string(httpCode);
    Fail(operation,
         "The backend answered HTTP " + status + " with a body that is not a PlayFab response",
         PlayFabHttp::LocalError(
             static_cast<int>(httpCode), PlayFabErrorCode::InvalidResponse, "InvalidResponse",
             "O servidor respondeu HTTP " + status + " com algo que não é uma resposta do PlayFab"),
         onError);
}

} // namespace

void PlayFabHttp::Post(const std::string& operation, std::string body, const std::string& ticket,
                       DataHandler onData, ErrorHandler onError) {
    const std::string url = PlayFabSettings::OperationUrl(operation);
    if (url.empty()) {
        // Calling Fail directly would run the handler before Post returns. The operation is
        // captured by value because the caller's string may be gone by then.
        engine::Runtime::Current().PostToMainThread([operation, onError = std::move(onError)] {
            Fail(operation, "PlayFabSettings has neither a TitleId nor a BaseAddress",
                 LocalError(400, PlayFabErrorCode::InvalidTitleId, "InvalidTitleId",
                            "O jogo não tem endereço de servidor configurado"),
                 onError);
        });
        return;
    }
    auto request =
        engine::WebRequest::Post(url, std::move(body), "application/json; charset=utf-8");
    request->SetRedirectLimit(0);
    request->SetRequestHeader("Accept", "application/json");
    request->SetRequestHeader("X-PlayFabSDK", SDK_NAME);
    // Asks PlayFab to report its errors under HTTP 200, so a successful transport result does not
    // yet mean that the call succeeded.
    request->SetRequestHeader("X-ReportErrorAsSuccess", "true");
    if (!ticket.empty()) {
        request->SetRequestHeader("X-Authorization", ticket);
    }
    // The setting may change while the call is under way; this copy keeps the time-out message
    // true to the limit this request was given.
    const int timeoutSeconds = PlayFabSettings::RequestTimeoutSeconds;
    request->SetTimeout(timeoutSeconds);
    // The transport keeps the request alive until it completes; holding it here would be a cycle.
    request->Completed.AddListener([operation, timeoutSeconds, onData = std::move(onData),
                                    onError = std::move(onError)](engine::AsyncOperation& done) {
        Complete(static_cast<const engine::WebRequest&>(done), operation, timeoutSeconds, onData,
                 onError);
    });
    // Comes last, so that the headers, the limits and the listener are in place before the request
    // can complete.
    request->Send();
}

void PlayFabHttp::Complete(const engine::WebRequest& request, const std::string& operation,
                           int timeoutSeconds, const DataHandler& onData,
                           const ErrorHandler& onError) {
    using Result = engine::WebRequest::Result;
    const long httpCode = request.GetResponseCode();
    switch (request.GetResult()) {
    // A time-out arrives under the same result as other connection failures, and only the error
    // text tells it apart.
    case Result::InProgress:
    case Result::ConnectionError:
        // The player reads the message; the transport's own words, which are English, go to the
        // log only.
        if (request.GetError() == engine::WebRequest::TIMEOUT_ERROR) {
            Fail(operation,
                 "Could not reach the backend: no answer within " + std::to_string(timeoutSeconds) +
                     " s",
                 LocalError(HTTP_REQUEST_TIMEOUT, PlayFabErrorCode::RequestTimeout,
                            "RequestTimeout",
                            "O servidor não respondeu em " + std::to_string(timeoutSeconds) + " s"),
                 onError);
        } else {
            Fail(operation, "Could not reach the backend: " + request.GetErrorForLog(),
                 LocalError(HTTP_REQUEST_TIMEOUT, PlayFabErrorCode::ConnectionError,
                            "ConnectionError", "Não foi possível conectar ao servidor"),
                 onError);
        }
        return;
    case Result::DataProcessingError:
        Fail(operation, "The backend's answer could not be read: " + request.GetError(),
             LocalError(static_cast<int>(httpCode), PlayFabErrorCode::InvalidResponse,
                        "InvalidResponse", "Não foi possível ler a resposta do servidor"),
             onError);
        return;
    case Result::Success:
    // An HTTP error status may still come with an envelope that says more than the status does, so
    // its body is read too.
    case Result::ProtocolError:
        break;
    }

    // With exceptions turned off, a malformed body yields a discarded value, which is not an
    // object and so fails the check below.
    const auto envelope = nlohmann::json::parse(request.GetText(), nullptr, false);
    const auto code = envelope.is_object() ? envelope.find("code") : envelope.end();
    if (code == envelope.end() || !code->is_number_integer()) {
        FailNotAnEnvelope(operation, httpCode, onError);
        return;
    }
    if (code->get<long>() != HTTP_OK) {
        // A body with code 400 and errorCode 1001 is logged as "the backend answered 400
        // BadRequest, PlayFab error 1001". The word is looked up again from the number because
        // error.HttpStatus may hold the backend's text.
        const PlayFabError error = EnvelopeError(envelope);
        // The numbers only: the backend's words may quote what it was sent.
        const std::string word = HttpStatusWord(error.HttpCode);
        Fail(operation,
             "the backend answered " + std::to_string(error.HttpCode) +
                 (word.empty() ? "" : " " + word) + ", PlayFab error " +
                 std::to_string(error.ErrorCode),
             error, onError);
        return;
    }
    // The two codes disagree here, for example HTTP 500 around an envelope with code 200. The data
    // is not passed on, and the error carries the 500.
    if (request.GetResult() != Result::Success) {
        Fail(operation,
             "The backend answered HTTP " + std::to_string(httpCode) + " with a success body",
             LocalError(
                 static_cast<int>(httpCode), PlayFabErrorCode::InvalidResponse, "InvalidResponse",
                 "O servidor respondeu HTTP " + std::to_string(httpCode) + " com um sucesso"),
             onError);
        return;
    }
    const auto data = envelope.find("data");
    if (data != envelope.end() && !data->is_null() && !data->is_object()) {
        FailNotAnEnvelope(operation, httpCode, onError);
        return;
    }
    // Missing and null data both become an empty object, so the handler can look up members
    // without checking the type first.
    onData(data == envelope.end() || data->is_null() ? nlohmann::json::object() : *data);
}

// The caller must have checked that the envelope is an object with an integer "code", as indexing
// a const JSON value by a missing key is undefined. The other members are optional, and each has a
// fallback.
PlayFabError PlayFabHttp::EnvelopeError(const nlohmann::json& envelope) {
    PlayFabError error;
    error.HttpCode = envelope["code"].get<int>();
    const std::string* status = StringMember(envelope, "status");
    error.HttpStatus = status ? *status : HttpStatusWord(error.HttpCode);
    const auto errorCode = envelope.find("errorCode");
    error.ErrorCode = errorCode != envelope.end() && errorCode->is_number_integer()
                          ? errorCode->get<int>()
                          : PlayFabErrorCode::UnknownError;
    const std::string* name = StringMember(envelope, "error");
    error.ErrorName = name ? *name : "UnknownError";
    const std::string* message = StringMember(envelope, "errorMessage");
    error.ErrorMessage = message ? *message : "O servidor informou um erro sem descrição";
    // Details are an aid to the reader, so ill-typed entries are skipped rather than refused.
    const auto details = envelope.find("errorDetails");
    if (details != envelope.end() && details->is_object()) {
        for (const auto& [member, messages] : details->items()) {
            // The entry is made before the types are looked at, so {"Email": ["bad", 7], "Name":
            // 3} gives Email the one text "bad" and Name an empty list.
            auto& into = error.ErrorDetails[member];
            if (messages.is_string()) {
                into.push_back(messages.get<std::string>());
            }
            if (messages.is_array()) {
                for (const auto& text : messages) {
                    if (text.is_string()) {
                        into.push_back(text.get<std::string>());
                    }
                }
            }
        }
    }
    return error;
}

PlayFabError PlayFabHttp::LocalError(int httpCode, int errorCode, std::string name,
                                     std::string message) {
    PlayFabError error;
    error.HttpCode = httpCode;
    error.HttpStatus = HttpStatusWord(httpCode);
    error.ErrorCode = errorCode;
    error.ErrorName = std::move(name);
    error.ErrorMessage = std::move(message);
    return error;
}

std::string PlayFabHttp::HttpStatusWord(long httpCode) {
    switch (httpCode) {
    case 200:
        return "OK";
    case 400:
        return "BadRequest";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "NotFound";
    case 408:
        return "RequestTimeout";
    case 409:
        return "Conflict";
    case 413:
        return "RequestEntityTooLarge";
    case 414:
        return "RequestUriTooLong";
    case 429:
        return "TooManyRequests";
    case 500:
        return "InternalServerError";
    case 502:
        return "BadGateway";
    case 503:
        return "ServiceUnavailable";
    case 504:
        return "GatewayTimeout";
    default:
        // Complete leaves out the word and its space in this case, so 418 is logged as "answered
        // 418, PlayFab error ...".
        return {};
    }
}

} // namespace PlayFab
