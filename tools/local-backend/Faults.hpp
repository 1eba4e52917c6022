// Injected faults: per Client operation, an error to answer with and/or a delay before
// answering, for every call or for a number of calls. Set from `--fault` or the admin endpoint,
// read by the request threads. Any thread.
#pragma once

#include "local-backend/ApiError.hpp"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace local_backend {

struct Fault {
    std::optional<ApiError> error;
    std::chrono::milliseconds delay{0};
    // Calls left to affect; nullopt for every call until cleared.
    std::optional<int> remaining;
    // The connection is closed in the middle of the answer (after any delay), as a network
    // that drops it would.
    bool drop = false;
};

class Faults {
public:
    static constexpr std::chrono::milliseconds MAX_DELAY{600'000};

    // Reads the admin endpoint's body: {"Operation", "Error", "ErrorCode", "ErrorMessage",
    // "HttpStatus", "DelayMs", "Drop", "Count"}. nullopt and `error` set when it is not a usable
    // fault.
    static std::optional<std::pair<std::string, Fault>> FromJson(const nlohmann::json& body,
                                                                 std::string& error);
    // Reads `OPERATION:ITEM[,ITEM...]` (see the README) into the same fault.
    static std::optional<std::pair<std::string, Fault>> FromOption(std::string_view text,
                                                                   std::string& error);
    // The fault as the admin endpoint describes it back.
    static nlohmann::json ToJson(const std::string& operation, const Fault& fault);

    // Replaces any fault set for that operation.
    void Set(const std::string& operation, Fault fault);
    void Clear();
    nlohmann::json List() const;

    // The fault for this call of `operation`, counting the call against it.
    std::optional<Fault> Take(const std::string& operation);

    // Waits `delay`, or less if Interrupt is called; false when interrupted.
    bool Wait(std::chrono::milliseconds delay);
    // Ends every wait, now and later, so that stopping the server is not held up.
    void Interrupt();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_interrupted = false;
    std::map<std::string, Fault> m_faults;
};

} // namespace local_backend
