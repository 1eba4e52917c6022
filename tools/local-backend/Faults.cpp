/*
 * Holds at most one fault per Client operation, to be applied to calls of it. A fault arrives as
 * JSON or as option text; FromOption rewrites the text as the same JSON, so the rules live in
 * FromJson alone. Set stores the result, Take hands a copy to one call and counts it down, and
 * Wait sits out a delay until Interrupt ends it. One mutex guards both the stored faults and the
 * interrupted flag.
 */
#include "local-backend/Faults.hpp"

#include "local-backend/ClientApi.hpp"

#include <charconv>
#include <fmt/format.h>

namespace local_backend {
namespace {

// An integer member, or nullopt when absent; `error` set when present but not a whole number.
std::optional<std::int64_t> IntMember(const nlohmann::json& body, const char* name,
                                      std::string& error) {
    const auto it = body.find(name);
    if (it == body.end() || it->is_null()) {
        return std::nullopt;
    }
    // Judged by JSON type, so 5.0 is refused like "5". Absent and wrong both return nullopt; only
    // error tells them apart.
    if (!it->is_number_integer()) {
        error = fmt::format("{} must be a whole number", name);
        return std::nullopt;
    }
    return it->get<std::int64_t>();
}

std::optional<std::string> StringMember(const nlohmann::json& body, const char* name,
                                        std::string& error) {
    const auto it = body.find(name);
    if (it == body.end() || it->is_null()) {
        return std::nullopt;
    }
    // An empty string is an error here, not the same as an absent member.
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        error = fmt::format("{} must be a non-empty string", name);
        return std::nullopt;
    }
    return it->get<std::string>();
}

// The whole text must be one decimal number that fits 64 bits: "12x", "+5", " 5" and an empty text
// all give nullopt. A minus sign is accepted, and range checks are left to FromJson.
std::optional<std::int64_t> ParseNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Reads all members first, then settles the error, delay, count and drop in turn, and last checks
// that they make sense together. On nullopt, error says why.
std::optional<std::pair<std::string, Fault>> Faults::FromJson(const nlohmann::json& body,
                                                              std::string& error) {
    if (!body.is_object()) {
        error = "the fault must be a JSON object";
        return std::nullopt;
    }
    // The readers below only ever set error, so text left from an earlier call would look like a
    // failure of this one.
    error.clear();
    const auto operation = StringMember(body, "Operation", error);
    auto name = StringMember(body, "Error", error);
    auto code = IntMember(body, "ErrorCode", error);
    const auto message = StringMember(body, "ErrorMessage", error);
    auto status = IntMember(body, "HttpStatus", error);
    const auto delayMs = IntMember(body, "DelayMs", error);
    const auto count = IntMember(body, "Count", error);
    const auto drop = body.find("Drop");
    if (drop != body.end() && !drop->is_null() && !drop->is_boolean()) {
        error = "Drop must be true or false";
    }
    // Needed before any value is used: without it a mistyped DelayMs would pass as no delay. When
    // several members are wrong, the last one read is reported.
    if (!error.empty()) {
        return std::nullopt;
    }
    if (!operation) {
        error = "Operation is required";
        return std::nullopt;
    }
    if (!IsClientOperation(*operation)) {
        error = fmt::format("there is no Client operation \"{}\"", *operation);
        return std::nullopt;
    }

    Fault fault;
    if (name || code) {
        // The name decides when both are given, and members given outright override the row found.
        // "NameNotAvailable" alone becomes 1058 with HTTP 400; with an HttpStatus of 503 it keeps
        // its number and message but answers 503. An error outside the table needs both name and
        // code, and then defaults to 400 with its name as the message.
        const KnownError* known = name ? FindKnownError(*name) : FindKnownError(int(*code));
        if (!known && !(name && code)) {
            error = name ? fmt::format("\"{}\" is not an error this server knows; give its "
                                       "ErrorCode too",
                                       *name)
                         : fmt::format("{} is not an error code this server knows; give its "
                                       "Error name too",
                                       *code);
            return std::nullopt;
        }
        if (code && (*code <= 0 || *code > 1'000'000)) {
            error = "ErrorCode must be a positive number";
            return std::nullopt;
        }
        const std::int64_t httpStatus = status.value_or(known ? known->httpStatus : 400);
        // The range is tested before the cast to int. It also keeps out 200, which has a status
        // word but is no error.
        if (httpStatus < 400 || httpStatus > 599 || !StatusWord(static_cast<int>(httpStatus))) {
            error = fmt::format("HttpStatus {} is not one this server answers with (400, 401, "
                                "403, 404, 413 to 416, 429, 500, 502, 503, 504)",
                                httpStatus);
            return std::nullopt;
        }
        // When known is null, both name and code were given, so dereferencing the name for the
        // message is valid.
        fault.error =
            ApiError{static_cast<int>(httpStatus), name.value_or(known ? known->name : ""),
                     static_cast<int>(code.value_or(known ? known->errorCode : 0)),
                     message.value_or(known ? known->message : *name), nullptr};
    } else if (message || status) {
        error = "ErrorMessage and HttpStatus need an Error or ErrorCode";
        return std::nullopt;
    }
    if (delayMs) {
        if (*delayMs < 0 || *delayMs > MAX_DELAY.count()) {
            error = fmt::format("DelayMs must be from 0 to {}", MAX_DELAY.count());
            return std::nullopt;
        }
        fault.delay = std::chrono::milliseconds(*delayMs);
    }
    if (count) {
        // Zero is refused: a fault is meant for at least one call.
        if (*count < 1 || *count > 1'000'000) {
            error = "Count must be a positive number";
            return std::nullopt;
        }
        fault.remaining = static_cast<int>(*count);
    }
    // A null Drop passed the type check above, so the boolean test is repeated here: get on a null
    // would throw.
    fault.drop = drop != body.end() && drop->is_boolean() && drop->get<bool>();
    if (fault.drop && fault.error) {
        error = "a dropped call answers nothing: give Drop or an Error, not both";
        return std::nullopt;
    }
    // Must come last, when all parts are settled. A Count alone does nothing to a call, and
    // neither does a delay of 0.
    if (!fault.error && !fault.drop && fault.delay.count() == 0) {
        error = "a fault needs an Error (or ErrorCode), Drop or a DelayMs above 0";
        return std::nullopt;
    }
    return std::pair{*operation, std::move(fault)};
}

// Turns text such as "GetTitleData:ServiceUnavailable,delay=500,count=2" into a JSON body with
// Operation, Error, DelayMs 500 and Count 2, then lets FromJson judge it. Only the first colon
// splits, so a message may hold others. An item given twice keeps its last value.
std::optional<std::pair<std::string, Fault>> Faults::FromOption(std::string_view text,
                                                                std::string& error) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
        error = fmt::format("fault \"{}\" is not OPERATION:ITEM[,ITEM...]", text);
        return std::nullopt;
    }
    nlohmann::json body{{"Operation", std::string(text.substr(0, colon))}};
    std::string_view rest = text.substr(colon + 1);
    while (!rest.empty()) {
        // A message may hold commas, so it takes the rest of the text.
        if (rest.starts_with("message=")) {
            body["ErrorMessage"] = std::string(rest.substr(8));
            break;
        }
        const auto comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // Running out of commas empties rest and ends the loop, so one trailing comma is harmless.
        // In "drop,,name" the gap is an empty item, taken as an error name.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const auto equals = item.find('=');
        if (item == "drop") {
            body["Drop"] = true;
            continue;
        }
        if (equals == std::string_view::npos) {
            body["Error"] = std::string(item);
            continue;
        }
        static constexpr std::pair<std::string_view, const char*> NUMBERS[] = {
            {"code", "ErrorCode"},
            {"status", "HttpStatus"},
            {"delay", "DelayMs"},
            {"count", "Count"}};
        const std::string_view key = item.substr(0, equals);
        const char* member = nullptr;
        for (const auto& [word, name] : NUMBERS) {
            // Keeps an earlier match when this word differs; member stays null if no word fits,
            // which is refused below.
            member = key == word ? name : member;
        }
        const auto number = ParseNumber(item.substr(equals + 1));
        if (!member || !number) {
            error = fmt::format("fault \"{}\": \"{}\" is not an error name or one of code=N, "
                                "status=N, delay=MS, drop, count=N, message=TEXT",
                                text, item);
            return std::nullopt;
        }
        body[member] = *number;
    }
    auto fault = FromJson(body, error);
    if (!fault) {
        error = fmt::format("fault \"{}\": {}", text, error);
    }
    return fault;
}

// Uses the member names that FromJson reads. The four error members appear only when the fault has
// an error, and a null Count means it has no limit.
nlohmann::json Faults::ToJson(const std::string& operation, const Fault& fault) {
    nlohmann::json json{
        {"Operation", operation}, {"DelayMs", fault.delay.count()}, {"Drop", fault.drop}};
    if (fault.error) {
        json["Error"] = fault.error->error;
        json["ErrorCode"] = fault.error->errorCode;
        json["ErrorMessage"] = fault.error->errorMessage;
        json["HttpStatus"] = fault.error->httpStatus;
    }
    json["Count"] = fault.remaining ? nlohmann::json(*fault.remaining) : nlohmann::json();
    return json;
}

// Replaces any fault already set for the operation, its remaining count included.
void Faults::Set(const std::string& operation, Fault fault) {
    std::lock_guard lock(m_mutex);
    m_faults[operation] = std::move(fault);
}

void Faults::Clear() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

nlohmann::json Faults::List() const {
    std::lock_guard lock(m_mutex);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [operation, fault] : m_faults) {
        // The Count listed is what is left, not what was first set.
        list.push_back(ToJson(operation, fault));
    }
    return list;
}

// Finding, copying and counting down happen under one lock, so two threads cannot both take the
// last use. With a Count of 2, the first call leaves 1, the second reaches 0 and removes the
// fault, and the third gets nothing. A fault without a count stays until Clear or Set.
std::optional<Fault> Faults::Take(const std::string& operation) {
    std::lock_guard lock(m_mutex);
    const auto it = m_faults.find(operation);
    if (it == m_faults.end()) {
        return std::nullopt;
    }
    // Copied before the erase, which would leave the iterator invalid. The copy still holds the
    // count from before this use.
    Fault fault = it->second;
    if (it->second.remaining && --*it->second.remaining <= 0) {
        m_faults.erase(it);
    }
    return fault;
}

// True when the full delay passed, false when interrupted. The mutex is released while waiting, so
// other calls can still take or set faults. Neither this nor Interrupt resets the flag, so a wait
// begun after an interrupt returns false at once.
bool Faults::Wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, delay, [this] { return m_interrupted; });
}

void Faults::Interrupt() {
    {
        // Set under the mutex so that a waiter cannot check the flag, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    // Several calls may be waiting at once, so all are woken.
    m_wake.notify_all();
}

} // namespace local_backend
