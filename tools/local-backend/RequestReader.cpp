/*
 * Turns a request body into JSON and reads typed fields from it, gathering every complaint instead
 * of stopping at the first. ParseBody throws at once, as nothing can be read from a broken body.
 * After that each reader method returns a value or nullopt and notes what is wrong in a details
 * object, which nested readers share. The caller reads all its fields, then calls ThrowIfInvalid
 * before trusting them.
 */
#include "local-backend/RequestReader.hpp"

#include "local-backend/Text.hpp"

#include <fmt/format.h>
#include <limits>

namespace local_backend {

nlohmann::json ParseBody(std::string_view body) {
    // An empty or blank body counts as an object without members, so required fields are then
    // reported one by one.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return nlohmann::json::object();
    }
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(body);
    } catch (const nlohmann::json::parse_error& error) {
        // The library's own message quotes the input, which may hold a ticket.
        throw errors::InvalidParams(
            "Body", fmt::format("The body is not valid JSON (stopped at byte {}).", error.byte));
    } catch (const nlohmann::json::exception&) {
        // Well-formed text the reader still refuses, such as a number beyond a double's range.
        throw errors::InvalidParams("Body", "The body holds a value that cannot be read.");
    }
    if (!parsed.is_object()) {
        throw errors::InvalidParams("Body", "The body must be a JSON object.");
    }
    return parsed;
}

RequestReader::RequestReader(const nlohmann::json& object)
    : m_object(object), m_details(&m_ownDetails) {}

// A nested reader writes into the outer reader's details, so the outer one must outlive it.
RequestReader::RequestReader(const nlohmann::json& object, std::string prefix,
                             nlohmann::json* details)
    : m_object(object), m_prefix(std::move(prefix)), m_details(details) {}

// An explicit null is treated as a missing member. Only a required one is noted as an error, so
// nullptr alone does not mean that the request is invalid.
const nlohmann::json* RequestReader::Find(const std::string& member, Need need) {
    const auto it = m_object.find(member);
    if (it == m_object.end() || it->is_null()) {
        if (need == Need::Required) {
            Fail(member, fmt::format("The {} field is required.", member));
        }
        return nullptr;
    }
    return &*it;
}

std::optional<RequestReader> RequestReader::Object(const std::string& member, Need need) {
    const nlohmann::json* value = Find(member, need);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_object()) {
        Fail(member, fmt::format("The {} field must be an object.", member));
        return std::nullopt;
    }
    // The prefix makes error keys into paths: a member Name inside Info is reported as
    // "Info.Name".
    return std::optional<RequestReader>(std::in_place, *value, m_prefix + member + ".", m_details);
}

std::optional<std::string> RequestReader::String(const std::string& member, Need need,
                                                 std::size_t minLength, std::size_t maxLength) {
    const nlohmann::json* value = Find(member, need);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        Fail(member, fmt::format("The {} field must be a string.", member));
        return std::nullopt;
    }
    const auto& text = value->get_ref<const std::string&>();
    const auto length = CodePointCount(text);
    // Both limits are inclusive. A text for which CodePointCount gives no number fails with the
    // same message.
    if (!length || *length < minLength || *length > maxLength) {
        Fail(member, fmt::format("The {} field must be between {} and {} characters long.", member,
                                 minLength, maxLength));
        return std::nullopt;
    }
    return text;
}

std::optional<bool> RequestReader::Bool(const std::string& member, Need need) {
    const nlohmann::json* value = Find(member, need);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        Fail(member, fmt::format("The {} field must be true or false.", member));
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::int32_t> RequestReader::Int32(const std::string& member, Need need) {
    const nlohmann::json* value = Find(member, need);
    if (!value) {
        return std::nullopt;
    }
    using Limits = std::numeric_limits<std::int32_t>;
    // The library also calls unsigned numbers integers, so they are tested first and as unsigned:
    // 18446744073709551615 read as signed would turn into -1 and pass. Numbers parsed as floating
    // point, even 1.0, are refused.
    const bool fits =
        (value->is_number_unsigned() && value->get<std::uint64_t>() <= Limits::max()) ||
        (value->is_number_integer() && !value->is_number_unsigned() &&
         value->get<std::int64_t>() >= Limits::min() &&
         value->get<std::int64_t>() <= Limits::max());
    if (!fits) {
        Fail(member, fmt::format("The {} field must be a whole number from {} to {}.", member,
                                 Limits::min(), Limits::max()));
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value->get<std::int64_t>());
}

std::optional<std::vector<std::string>> RequestReader::StringList(const std::string& member,
                                                                  Need need) {
    const nlohmann::json* value = Find(member, need);
    if (!value) {
        return std::nullopt;
    }
    std::vector<std::string> list;
    if (value->is_array()) {
        for (const auto& item : *value) {
            if (!item.is_string()) {
                break;
            }
            list.push_back(item.get<std::string>());
        }
    }
    // The loop stops at the first item that is not a string, which leaves the list short: ["a", 1,
    // "b"] gives 1 item against 3. An empty array passes.
    if (!value->is_array() || list.size() != value->size()) {
        Fail(member, fmt::format("The {} field must be an array of strings.", member));
        return std::nullopt;
    }
    return list;
}

// The first message for a key creates its array, and later ones are added to it.
void RequestReader::Fail(const std::string& member, const std::string& message) {
    (*m_details)[m_prefix + member].push_back(message);
}

// Covers errors from nested readers too, as they share these details.
void RequestReader::ThrowIfInvalid() const {
    if (!Valid()) {
        throw errors::InvalidParams(*m_details);
    }
}

} // namespace local_backend
