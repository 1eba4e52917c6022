#include "platform/playfab/PlayFabClientAPI.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "platform/playfab/PlayFabHttp.hpp"
#include "platform/playfab/PlayFabSettings.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PlayFab {
namespace {

using namespace ClientModels;

// An empty SessionTicket means nobody is signed in; the guard in Call tests only that string.
struct Credentials {
    std::string SessionTicket;
    std::string PlayFabId;
    std::string EntityToken;
    std::optional<EntityKey> Entity;
};

Credentials& TheCredentials() {
    static Credentials credentials;
    return credentials;
}

// Replaces every field, so nothing of an earlier player survives: a login without an entity token
// clears the old token and entity. A result without a ticket stores an empty one, which counts as
// not logged in. If two logins overlap, the one that completes last wins.
void Keep(const LoginResult& result) {
    Credentials& credentials = TheCredentials();
    credentials.SessionTicket = result.SessionTicket.value_or("");
    credentials.PlayFabId = result.PlayFabId.value_or("");
    credentials.EntityToken.clear();
    credentials.Entity.reset();
    if (result.EntityToken) {
        credentials.EntityToken = result.EntityToken->EntityToken.value_or("");
        credentials.Entity = result.EntityToken->Entity;
    }
}

constexpr const char* REDACTED = "[redacted]";
// Shorter values could be ordinary words in a message.
constexpr std::size_t MIN_SECRET_LENGTH = 4;

// The secret must not be empty: find matches an empty string at every position, so the loop would
// insert the marker without end. The length check in the other overload keeps empty ones out.
void Redact(std::string& text, const std::string& secret) {
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
        text.replace(at, secret.size(), REDACTED);
        // Steps past the marker just written, so a secret that is itself part of it, such as
        // "redacted", is not found again inside it.
        at += std::char_traits<char>::length(REDACTED);
    }
}

// A backend may echo what it was sent (a ticket it refuses, say) in its message.
void Redact(PlayFabError& error, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        if (secret.size() < MIN_SECRET_LENGTH) {
            continue;
        }
        Redact(error.HttpStatus, secret);
        Redact(error.ErrorName, secret);
        Redact(error.ErrorMessage, secret);
        // Map keys cannot be changed in place, so the details are rebuilt. Two member names can
        // become equal once redacted; their messages are then joined under one key rather than
        // lost.
        std::map<std::string, std::vector<std::string>> details;
        for (const auto& [name, said] : error.ErrorDetails) {
            std::string member = name;
            std::vector<std::string> messages = said;
            Redact(member, secret);
            for (std::string& message : messages) {
                Redact(message, secret);
            }
            auto& into = details[member];
            into.insert(into.end(), messages.begin(), messages.end());
        }
        error.ErrorDetails = std::move(details);
    }
}

enum class Access { Anonymous, SignedIn };

template <class Result, class Request>
void Call(const char* operation, const Request& request, Access access,
          std::vector<std::string> secrets, PlayFabClientAPI::ResultCallback<Result> onSuccess,
          PlayFabClientAPI::ErrorCallback onError) {
    std::string ticket;
    if (access == Access::SignedIn) {
        ticket = TheCredentials().SessionTicket;
        secrets.push_back(ticket);
    }
    // `why`: a failure found here rather than by the transport, which logs its own, said for the
    // log in words that hold nothing sent or received; without an error callback the whole report
    // is logged instead.
    auto fail = [operation, secrets = std::move(secrets),
                 onError = std::move(onError)](const PlayFabError& failure, std::string why = {}) {
        PlayFabError error = failure;
        const Credentials& credentials = TheCredentials();
        Redact(error, secrets);
        Redact(error, {credentials.SessionTicket, credentials.EntityToken});
        if (onError) {
            if (!why.empty()) {
                engine::Log::Error(std::string("PlayFab: ") + operation + " failed: " + why);
            }
            onError(error);
        } else {
            engine::Log::Error(std::string("PlayFab ") + operation +
                               " failed: " + error.GenerateErrorReport());
        }
    };
    auto failLater = [&fail](PlayFabError error, std::string why) {
        engine::Runtime::Current().PostToMainThread(
            [fail, error = std::move(error), why = std::move(why)] { fail(error, why); });
    };

    if (access == Access::SignedIn && ticket.empty()) {
        failLater(PlayFabHttp::LocalError(401, PlayFabErrorCode::NotAuthenticated,
                                          "NotAuthenticated", "É preciso entrar na conta antes"),
                  "Must be logged in to call this method");
        return;
    }
    std::string body;
    try {
        body = nlohmann::ordered_json(request).dump();
    } catch (const nlohmann::json::type_error&) {
        // dump refuses strings that are not UTF-8; altering them would change ids and names.
        failLater(PlayFabHttp::LocalError(400, PlayFabErrorCode::InvalidParams, "InvalidParams",
                                          std::string("O pedido ") + operation +
                                              " tem texto que não é UTF-8 válido"),
                  std::string("The ") + operation + " request holds text that is not valid UTF-8");
        return;
    }
    PlayFabHttp::Post(
        operation, std::move(body), ticket,
        [operation, onSuccess = std::move(onSuccess), fail](const nlohmann::json& data) {
            Result result;
            try {
                data.get_to(result);
            } catch (const nlohmann::json::exception& error) {
                const auto* unreadable = dynamic_cast<const ModelReadError*>(&error);
                fail(PlayFabHttp::LocalError(
                         200, PlayFabErrorCode::InvalidResponse, "InvalidResponse",
                         std::string("Não foi possível ler o resultado de ") + operation),
                     std::string("The backend's ") + operation + " result could not be read" +
                         (unreadable ? ": " + std::string(unreadable->what()) : std::string()));
                return;
            }
            if (onSuccess) {
                onSuccess(result);
            }
        },
        fail);
}

// Stores the credentials before the caller's callback runs, so that callback can already make
// signed-in calls. The returned function is never empty, so the login is kept even when the caller
// passed no callback.
PlayFabClientAPI::ResultCallback<LoginResult>
KeepingCredentials(PlayFabClientAPI::ResultCallback<LoginResult> onSuccess) {
    return [onSuccess = std::move(onSuccess)](const LoginResult& result) {
        Keep(result);
        if (onSuccess) {
            onSuccess(result);
        }
    };
}

// Works on its own copy, so the caller's request is unchanged, and a TitleId set by the caller
// wins over the one in PlayFabSettings.
template <class Request>
Request WithTitleId(Request request) {
    if (request.TitleId.empty()) {
        request.TitleId = PlayFabSettings::TitleId;
    }
    return request;
}

} // namespace

void PlayFabClientAPI::LoginWithCustomID(const LoginWithCustomIDRequest& request,
                                         ResultCallback<LoginResult> onSuccess,
                                         ErrorCallback onError) {
    Call<LoginResult>("LoginWithCustomID", WithTitleId(request), Access::Anonymous, {},
                      KeepingCredentials(std::move(onSuccess)), std::move(onError));
}

void PlayFabClientAPI::LoginWithGoogleAccount(const LoginWithGoogleAccountRequest& request,
                                              ResultCallback<LoginResult> onSuccess,
                                              ErrorCallback onError) {
    // The auth code is not in the credential store, so it must be named here to be removed from an
    // error that echoes it.
    Call<LoginResult>("LoginWithGoogleAccount", WithTitleId(request), Access::Anonymous,
                      {request.ServerAuthCode.value_or("")},
                      KeepingCredentials(std::move(onSuccess)), std::move(onError));
}

void PlayFabClientAPI::LinkCustomID(const LinkCustomIDRequest& request,
                                    ResultCallback<LinkCustomIDResult> onSuccess,
                                    ErrorCallback onError) {
    Call<LinkCustomIDResult>("LinkCustomID", request, Access::SignedIn, {}, std::move(onSuccess),
                             std::move(onError));
}

void PlayFabClientAPI::UpdateUserTitleDisplayName(
    const UpdateUserTitleDisplayNameRequest& request,
    ResultCallback<UpdateUserTitleDisplayNameResult> onSuccess, ErrorCallback onError) {
    Call<UpdateUserTitleDisplayNameResult>("UpdateUserTitleDisplayName", request, Access::SignedIn,
                                           {}, std::move(onSuccess), std::move(onError));
}

void PlayFabClientAPI::GetPlayerCombinedInfo(const GetPlayerCombinedInfoRequest& request,
                                             ResultCallback<GetPlayerCombinedInfoResult> onSuccess,
                                             ErrorCallback onError) {
    Call<GetPlayerCombinedInfoResult>("GetPlayerCombinedInfo", request, Access::SignedIn, {},
                                      std::move(onSuccess), std::move(onError));
}

void PlayFabClientAPI::GetUserInventory(const GetUserInventoryRequest& request,
                                        ResultCallback<GetUserInventoryResult> onSuccess,
                                        ErrorCallback onError) {
    Call<GetUserInventoryResult>("GetUserInventory", request, Access::SignedIn, {},
                                 std::move(onSuccess), std::move(onError));
}

void PlayFabClientAPI::AddUserVirtualCurrency(
    const AddUserVirtualCurrencyRequest& request,
    ResultCallback<ModifyUserVirtualCurrencyResult> onSuccess, ErrorCallback onError) {
    Call<ModifyUserVirtualCurrencyResult>("AddUserVirtualCurrency", request, Access::SignedIn, {},
                                          std::move(onSuccess), std::move(onError));
}

void PlayFabClientAPI::SubtractUserVirtualCurrency(
    const SubtractUserVirtualCurrencyRequest& request,
    ResultCallback<ModifyUserVirtualCurrencyResult> onSuccess, ErrorCallback onError) {
    Call<ModifyUserVirtualCurrencyResult>("SubtractUserVirtualCurrency", request, Access::SignedIn,
                                          {}, std::move(onSuccess), std::move(onError));
}

void PlayFabClientAPI::GetTitleData(const GetTitleDataRequest& request,
                                    ResultCallback<GetTitleDataResult> onSuccess,
                                    ErrorCallback onError) {
    Call<GetTitleDataResult>("GetTitleData", request, Access::SignedIn, {}, std::move(onSuccess),
                             std::move(onError));
}

// Asks the backend nothing: a ticket the backend has refused still counts until it is replaced or
// forgotten.
bool PlayFabClientAPI::IsClientLoggedIn() {
    return !TheCredentials().SessionTicket.empty();
}

// Requests already sent keep their own copy of the ticket. A login still under way stores its
// credentials when it succeeds, so the player is then signed in again.
void PlayFabClientAPI::ForgetAllCredentials() {
    TheCredentials() = Credentials{};
}

} // namespace PlayFab
