// PlayFab-style errors: what a handler throws to answer with an error envelope, the errors this
// server raises, and the status words of the HTTP codes it may answer with. Any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace local_backend {

struct ApiError {
    int httpStatus = 400;
    std::string error;
    int errorCode = 0;
    std::string errorMessage;
    // An object of member name -> array of messages, or null for none.
    nlohmann::json errorDetails;
};

// An error PlayFab defines, by name, with the code and HTTP status it comes with.
struct KnownError {
    const char* name;
    int errorCode;
    int httpStatus;
    const char* message;
};

const KnownError* FindKnownError(std::string_view name);
const KnownError* FindKnownError(int errorCode);

// The word PlayFab puts in `status` for an HTTP code; nullptr for a code this server never uses.
const char* StatusWord(int httpStatus);

// The error envelope of `error`.
nlohmann::json ErrorEnvelope(const ApiError& error);
nlohmann::json SuccessEnvelope(nlohmann::json data);

namespace errors {

ApiError Known(std::string_view name);
// `details` maps member names to arrays of messages.
ApiError InvalidParams(nlohmann::json details);
ApiError InvalidParams(const std::string& member, const std::string& message);

} // namespace errors

} // namespace local_backend
