// Starts a backend on a free loopback port with its files in a temporary folder, on a clock the
// test moves, and talks to it over HTTPS that verifies the server's certificate.
#pragma once

#include "local-backend/LocalBackend.hpp"
#include "support/TempDir.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace backend_test {

using nlohmann::json;

using testing_support::TempDir;

// Starts at 2026-01-01T00:00:00Z and moves only when told.
class FakeClock {
public:
    static constexpr std::int64_t START = 1767225600;
    local_backend::Clock AsClock();
    void Advance(std::chrono::seconds by) { m_seconds += by.count(); }

private:
    std::atomic<std::int64_t> m_seconds{START};
};

struct Reply {
    int status = 0;
    json body;
    std::string raw;
    std::string contentType;
};

class BackendTest : public ::testing::Test {
protected:
    ~BackendTest() override;

    // Options every test starts from: loopback, free port, certificate in the temp folder.
    local_backend::Options BaseOptions();
    // Starts (or restarts) the backend; fails the test when it cannot start.
    void StartBackend(const std::function<void(local_backend::Options&)>& tweak = {});
    void StopBackend();
    local_backend::LocalBackend& Backend() { return *m_backend; }

    // POST /Client/OPERATION with a JSON body and, when given, the ticket.
    Reply Call(const std::string& operation, const json& body, const std::string& ticket = "",
               const httplib::Headers& headers = {});
    Reply Post(const std::string& path, const std::string& body,
               const std::string& contentType = "application/json",
               const httplib::Headers& headers = {});
    Reply Get(const std::string& path);
    Reply Delete(const std::string& path);
    // Any request, as it is given.
    Reply Send(const httplib::Request& request);

    // Logs in with a custom id, creating the account; returns the login's data.
    json LoginCustom(const std::string& customId, const json& extra = json::object());
    std::string TicketFor(const std::string& customId);

    std::vector<std::string> LogLines();

    // A client of the running backend that verifies its certificate and waits `timeout` for it.
    std::unique_ptr<httplib::SSLClient>
    Client(std::chrono::seconds timeout = std::chrono::seconds(30));

    TempDir m_dir;
    FakeClock m_clock;

private:
    std::unique_ptr<local_backend::LocalBackend> m_backend;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

// True when `text` has `length` characters, each one of `allowed`. (std::regex trips GCC 12's
// maybe-uninitialized warning under the sanitizers.)
bool IsMadeOf(const std::string& text, std::size_t length, std::string_view allowed);
inline constexpr std::string_view UPPER_HEX = "0123456789ABCDEF";
inline constexpr std::string_view LOWER_HEX = "0123456789abcdef";
inline constexpr std::string_view DIGITS = "0123456789";

// Expects a PlayFab error envelope with that HTTP status (also in `code`), error and errorCode.
void ExpectError(const Reply& reply, int status, const std::string& error, int errorCode);
// Expects InvalidParams naming `member` in errorDetails.
void ExpectInvalidParams(const Reply& reply, const std::string& member);

} // namespace backend_test
