/*
 * Turns error names into ApiError values and wraps answers, good or bad, in the JSON envelope a
 * client receives. Two constant tables drive it: one gives an error name its number, HTTP status
 * and message, the other gives an HTTP code its word. errors::Known copies a row of the first into
 * an ApiError, and ErrorEnvelope later finds the word from that error's HTTP status. The tables
 * never change, so the lookups need no lock.
 */
#include "local-backend/ApiError.hpp"

#include <array>
#include <stdexcept>

namespace local_backend {
namespace {

// Both lookups stop at the first match, so a name or number used twice would hide the later row.
// Order is otherwise free: 1071 stands before 1058.
constexpr std::array KNOWN_ERRORS{
    KnownError{"InvalidParams", 1000, 400, "Parâmetros de entrada inválidos"},
    KnownError{"AccountNotFound", 1001, 400, "Usuário não encontrado"},
    KnownError{"InvalidTitleId", 1004, 400, "ID do título inválido"},
    KnownError{"InvalidGoogleToken", 1026, 400, "Token do Google inválido"},
    KnownError{"InvalidVirtualCurrency", 1051, 400, "Moeda virtual inválida"},
    KnownError{"InvalidRequest", 1071, 400, "Não foi possível ler o pedido"},
    KnownError{"NameNotAvailable", 1058, 400, "Nome indisponível"},
    KnownError{"NotAuthenticated", 1074, 401, "Este método da API não aceita chamadas anônimas."},
    KnownError{"InvalidSessionTicket", 1100, 401, "SessionTicket inválido"},
    KnownError{"InternalServerError", 1110, 500, "Ocorreu um erro interno no servidor"},
    KnownError{"ServiceUnavailable", 1123, 503, "O serviço está temporariamente indisponível"},
    KnownError{"InvalidAPIEndpoint", 1131, 404, "O endereço da API pedido não existe"},
    KnownError{"InvalidContentType", 1144, 400, "O Content-Type do pedido deve ser JSON"},
    KnownError{"LinkedIdentifierAlreadyClaimed", 1184, 400,
               "O identificador já está vinculado a outra conta"},
};

struct Status {
    int code;
    const char* word;
};

// Faults::FromJson refuses an HTTP status that has no row here, so a new row from 400 to 599 also
// becomes one a fault may use. The text of that refusal lists the codes by hand.
constexpr std::array STATUS_WORDS{
    Status{200, "OK"},
    Status{400, "BadRequest"},
    Status{401, "Unauthorized"},
    Status{403, "Forbidden"},
    Status{404, "NotFound"},
    Status{413, "RequestEntityTooLarge"},
    Status{414, "RequestUriTooLong"},
    Status{415, "UnsupportedMediaType"},
    Status{416, "RequestedRangeNotSatisfiable"},
    Status{429, "TooManyRequests"},
    Status{500, "InternalServerError"},
    Status{502, "BadGateway"},
    Status{503, "ServiceUnavailable"},
    Status{504, "GatewayTimeout"},
};

} // namespace

// The match is exact, case included. The pointer leads into the static table, so it stays valid
// for the whole run and is not the caller's to free.
const KnownError* FindKnownError(std::string_view name) {
    for (const auto& known : KNOWN_ERRORS) {
        if (name == known.name) {
            return &known;
        }
    }
    return nullptr;
}

const KnownError* FindKnownError(int errorCode) {
    for (const auto& known : KNOWN_ERRORS) {
        if (errorCode == known.errorCode) {
            return &known;
        }
    }
    return nullptr;
}

const char* StatusWord(int httpStatus) {
    for (const auto& status : STATUS_WORDS) {
        if (status.code == httpStatus) {
            return status.word;
        }
    }
    return nullptr;
}

nlohmann::json ErrorEnvelope(const ApiError& error) {
    const char* word = StatusWord(error.httpStatus);
    nlohmann::json envelope{{"code", error.httpStatus},
                            {"status", word ? word : "Error"},
                            {"error", error.error},
                            {"errorCode", error.errorCode},
                            {"errorMessage", error.errorMessage}};
    // Null and an empty object both leave the member out, so an error straight from errors::Known
    // has no errorDetails.
    if (error.errorDetails.is_object() && !error.errorDetails.empty()) {
        envelope["errorDetails"] = error.errorDetails;
    }
    return envelope;
}

nlohmann::json SuccessEnvelope(nlohmann::json data) {
    return {{"code", 200}, {"status", "OK"}, {"data", std::move(data)}};
}

namespace errors {

// The name must be in the table: a wrong one throws logic_error, not an ApiError. Text from
// outside goes through FindKnownError, which returns null instead.
ApiError Known(std::string_view name) {
    const KnownError* known = FindKnownError(name);
    if (!known) {
        throw std::logic_error("no such PlayFab error");
    }
    return ApiError{known->httpStatus, known->name, known->errorCode, known->message, nullptr};
}

ApiError InvalidParams(nlohmann::json details) {
    ApiError error = Known("InvalidParams");
    error.errorDetails = std::move(details);
    return error;
}

// Wraps the one message in an array, the shape errorDetails needs: member "Amount" with message
// "too big" gives {"Amount": ["too big"]}.
ApiError InvalidParams(const std::string& member, const std::string& message) {
    return InvalidParams(nlohmann::json{{member, nlohmann::json::array({message})}});
}

} // namespace errors

} // namespace local_backend
