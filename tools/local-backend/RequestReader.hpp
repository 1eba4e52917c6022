// Reads the members of a request body, checking their JSON types, and collects every problem as
// PlayFab `errorDetails` (member name -> messages) so that one reply names them all. A JSON null
// counts as a missing member. One request's thread.
#pragma once

#include "local-backend/ApiError.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace local_backend {

enum class Need { Required, Optional };

// Parses a request body, which must be a JSON object; an empty body reads as `{}`. Throws
// InvalidParams otherwise, without echoing the body.
nlohmann::json ParseBody(std::string_view body);

class RequestReader {
public:
    explicit RequestReader(const nlohmann::json& object);
    // A reader of a nested object that reports into `details` with names starting `prefix`.
    RequestReader(const nlohmann::json& object, std::string prefix, nlohmann::json* details);
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // A reader for the object held in `member`, reporting into this reader's details under
    // `Member.Inner` names; nullopt when the member is missing (or reported when required).
    std::optional<RequestReader> Object(const std::string& member, Need need);

    std::optional<std::string> String(const std::string& member, Need need,
                                      std::size_t minLength = 0, std::size_t maxLength = 1000);
    std::optional<bool> Bool(const std::string& member, Need need);
    std::optional<std::int32_t> Int32(const std::string& member, Need need);
    std::optional<std::vector<std::string>> StringList(const std::string& member, Need need);

    void Fail(const std::string& member, const std::string& message);
    bool Valid() const { return m_details->empty(); }
    // Throws InvalidParams with every collected problem, if any.
    void ThrowIfInvalid() const;

private:
    const nlohmann::json* Find(const std::string& member, Need need);

    const nlohmann::json& m_object;
    std::string m_prefix;
    nlohmann::json m_ownDetails = nlohmann::json::object();
    nlohmann::json* m_details;
};

} // namespace local_backend
