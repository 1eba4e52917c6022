// JSON conversion shared by the client models. A model lists its members once (in its .cpp,
// with PLAYFAB_JSON_DEFINE) and gets `to_json` for json and ordered_json, members in field
// order and unset ones (empty optionals, empty containers) left out, and `from_json` for both,
// which takes members in any order, ignores unknown ones and reads null as absent.
//
// Any thread; no shared state. Reading is strict about types: a string must be a string, an
// int32/uint32 a whole number in range; a mismatch throws `ModelReadError` rather than leaving a
// half-read model. DateTimes and enums stay strings.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace PlayFab::ClientModels {

// A member of the wrong type, named by its path, e.g. "AccountInfo.TitleInfo.isBanned: expected
// boolean, found string". A nlohmann exception, so code catching those catches this too. It
// never quotes a value, since values may be credentials.
class ModelReadError : public nlohmann::json::exception {
public:
    static constexpr int ID = 302; // nlohmann's id for a type mismatch

    ModelReadError(std::string path, std::string problem)
        : exception(ID, Describe(path, problem).c_str()), m_path(std::move(path)),
          m_problem(std::move(problem)) {}

    const std::string& Path() const { return m_path; }
    const std::string& Problem() const { return m_problem; }

    // The same error as seen from the object member or array element that holds it.
    ModelReadError Within(const std::string& step) const {
        if (m_path.empty()) {
            return {step, m_problem};
        }
        return {step + (m_path.front() == '[' ? "" : ".") + m_path, m_problem};
    }

private:
    static std::string Describe(const std::string& path, const std::string& problem) {
        return path.empty() ? problem : path + ": " + problem;
    }

    std::string m_path;
    std::string m_problem;
};

namespace json_detail {

template <class Json>
[[noreturn]] void Refuse(const Json& json, const char* expected) {
    throw ModelReadError("", std::string("expected ") + expected + ", found " + json.type_name());
}

template <class Json>
std::int64_t ReadWholeNumber(const Json& json, std::int64_t min, std::int64_t max,
                             const char* expected) {
    if (json.is_number_unsigned()) {
        const auto number = json.template get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(max)) {
            return static_cast<std::int64_t>(number);
        }
    } else if (json.is_number_integer()) {
        const auto number = json.template get<std::int64_t>();
        if (number >= min && number <= max) {
            return number;
        }
    } else if (json.is_number_float()) {
        // JSON has one number type; a writer may well print 5 as 5.0.
        const double number = json.template get<double>();
        if (std::trunc(number) == number && number >= static_cast<double>(min) &&
            number <= static_cast<double>(max)) {
            return static_cast<std::int64_t>(number);
        }
    } else {
        Refuse(json, expected);
    }
    throw ModelReadError("", std::string("expected ") + expected + ", found a number outside it");
}

template <class Json>
void ReadValue(const Json& json, std::string& out);
template <class Json>
void ReadValue(const Json& json, bool& out);
template <class Json>
void ReadValue(const Json& json, std::int32_t& out);
template <class Json>
void ReadValue(const Json& json, std::uint32_t& out);
template <class Json, class T>
void ReadValue(const Json& json, std::optional<T>& out);
template <class Json, class T>
void ReadValue(const Json& json, std::vector<T>& out);
template <class Json, class T>
void ReadValue(const Json& json, std::map<std::string, T>& out);
template <class Json, class Model>
requires std::is_class_v<Model>
void ReadValue(const Json& json, Model& out);

template <class Json>
void ReadValue(const Json& json, std::string& out) {
    if (!json.is_string()) {
        Refuse(json, "string");
    }
    out = json.template get<std::string>();
}

template <class Json>
void ReadValue(const Json& json, bool& out) {
    if (!json.is_boolean()) {
        Refuse(json, "boolean");
    }
    out = json.template get<bool>();
}

template <class Json>
void ReadValue(const Json& json, std::int32_t& out) {
    out = static_cast<std::int32_t>(ReadWholeNumber(json, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max(),
                                                    "a whole number within int32"));
}

template <class Json>
void ReadValue(const Json& json, std::uint32_t& out) {
    out = static_cast<std::uint32_t>(ReadWholeNumber(
        json, 0, std::numeric_limits<std::uint32_t>::max(), "a whole number within uint32"));
}

template <class Json, class T>
void ReadValue(const Json& json, std::optional<T>& out) {
    T value{};
    ReadValue(json, value);
    out = std::move(value);
}

template <class Json, class T>
void ReadValue(const Json& json, std::vector<T>& out) {
    if (!json.is_array()) {
        Refuse(json, "array");
    }
    out.clear();
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        T element{};
        try {
            ReadValue(json[i], element);
        } catch (const ModelReadError& error) {
            throw error.Within("[" + std::to_string(i) + "]");
        }
        out.push_back(std::move(element));
    }
}

template <class Json, class T>
void ReadValue(const Json& json, std::map<std::string, T>& out) {
    if (!json.is_object()) {
        Refuse(json, "object");
    }
    out.clear();
    for (const auto& [key, item] : json.items()) {
        T value{};
        try {
            ReadValue(item, value);
        } catch (const ModelReadError& error) {
            throw error.Within(key);
        }
        out.emplace(key, std::move(value));
    }
}

template <class Json, class Model>
requires std::is_class_v<Model>
void ReadValue(const Json& json, Model& out) {
    json.get_to(out);
}

template <class T>
bool IsSet(const T&) {
    return true;
}
template <class T>
bool IsSet(const std::optional<T>& value) {
    return value.has_value();
}
template <class T>
bool IsSet(const std::vector<T>& value) {
    return !value.empty();
}
template <class T>
bool IsSet(const std::map<std::string, T>& value) {
    return !value.empty();
}

template <class T>
const T& Unwrapped(const T& value) {
    return value;
}
template <class T>
const T& Unwrapped(const std::optional<T>& value) {
    return *value;
}

template <class Json, class T>
void WriteMember(Json& json, const char* name, const T& value) {
    if (IsSet(value)) {
        json[name] = Unwrapped(value);
    }
}

template <class Json, class T>
void ReadMember(const Json& json, const char* name, T& value) {
    const auto found = json.find(name);
    if (found == json.end() || found->is_null()) {
        return;
    }
    try {
        ReadValue(*found, value);
    } catch (const ModelReadError& error) {
        throw error.Within(name);
    }
}

template <class Json>
void RequireObject(const Json& json) {
    if (!json.is_object()) {
        Refuse(json, "object");
    }
}

} // namespace json_detail
} // namespace PlayFab::ClientModels

// Declares the JSON conversions of a model, next to its definition.
#define PLAYFAB_JSON_DECLARE(Type)                                                                 \
    void to_json(nlohmann::json& json, const Type& value);                                         \
    void to_json(nlohmann::ordered_json& json, const Type& value);                                 \
    void from_json(const nlohmann::json& json, Type& value);                                       \
    void from_json(const nlohmann::ordered_json& json, Type& value)

#define PLAYFAB_JSON_WRITE_MEMBER(member)                                                          \
    ::PlayFab::ClientModels::json_detail::WriteMember(json, #member, value.member);
#define PLAYFAB_JSON_READ_MEMBER(member)                                                           \
    ::PlayFab::ClientModels::json_detail::ReadMember(json, #member, value.member);

// Defines the conversions declared by PLAYFAB_JSON_DECLARE from the model's members, listed in
// the order they are written. The JSON names are the member names themselves.
#define PLAYFAB_JSON_DEFINE(Type, ...)                                                             \
    template <class Json>                                                                          \
    static void WriteModel(Json& json, const Type& value) {                                        \
        json = Json::object();                                                                     \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(PLAYFAB_JSON_WRITE_MEMBER, __VA_ARGS__))          \
    }                                                                                              \
    template <class Json>                                                                          \
    static void ReadModel(const Json& json, Type& value) {                                         \
        ::PlayFab::ClientModels::json_detail::RequireObject(json);                                 \
        value = Type{};                                                                            \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(PLAYFAB_JSON_READ_MEMBER, __VA_ARGS__))           \
    }                                                                                              \
    void to_json(nlohmann::json& json, const Type& value) {                                        \
        WriteModel(json, value);                                                                   \
    }                                                                                              \
    void to_json(nlohmann::ordered_json& json, const Type& value) {                                \
        WriteModel(json, value);                                                                   \
    }                                                                                              \
    void from_json(const nlohmann::json& json, Type& value) {                                      \
        ReadModel(json, value);                                                                    \
    }                                                                                              \
    void from_json(const nlohmann::ordered_json& json, Type& value) {                              \
        ReadModel(json, value);                                                                    \
    }

// The same for a model without members: written as {}, read from any object.
#define PLAYFAB_JSON_DEFINE_EMPTY(Type)                                                            \
    void to_json(nlohmann::json& json, const Type&) {                                              \
        json = nlohmann::json::object();                                                           \
    }                                                                                              \
    void to_json(nlohmann::ordered_json& json, const Type&) {                                      \
        json = nlohmann::ordered_json::object();                                                   \
    }                                                                                              \
    void from_json(const nlohmann::json& json, Type&) {                                            \
        ::PlayFab::ClientModels::json_detail::RequireObject(json);                                 \
    }                                                                                              \
    void from_json(const nlohmann::ordered_json& json, Type&) {                                    \
        ::PlayFab::ClientModels::json_detail::RequireObject(json);                                 \
    }
