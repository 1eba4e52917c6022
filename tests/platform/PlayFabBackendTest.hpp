// A fixture that plays the PlayFab backend on a loopback server: every POST /Client/{operation}
// is recorded and answered by the reply set for that operation (a success with empty data
// until one is set). The client's settings point at it.
#pragma once

#include "platform/playfab/PlayFabClientAPI.hpp"
#include "platform/playfab/PlayFabSettings.hpp"
#include "support/EngineTest.hpp"
#include "support/TestHttpServer.hpp"

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace playfab_test {

inline constexpr const char* TITLE_ID = "A1B2C";
inline constexpr const char* TICKET = "5A1B2C3D4E5F6A7B-TICKET-9c8b7a";
inline constexpr const char* ENTITY_TOKEN = "ENTITY-TOKEN-f00dfeed";

// Gathers what a call delivers, to check it came exactly once.
template <class Result>
struct Outcome {
    // Every delivery is appended rather than overwriting the last, so a repeated callback shows up
    // in Count.
    std::vector<Result> results;
    std::vector<PlayFab::PlayFabError> errors;

    // Both callbacks hold a pointer to this Outcome, so it must stay alive and in place until the
    // call has delivered.
    auto OnSuccess() {
        return [this](const Result& result) { results.push_back(result); };
    }
    auto OnError() {
        return [this](const PlayFab::PlayFabError& error) { errors.push_back(error); };
    }
    std::size_t Count() const { return results.size() + errors.size(); }
};

// A copy of what the server got, so a test can look at a request after the server has dropped its
// own.
struct Received {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;

    bool HasHeader(const std::string& name) const { return headers.count(name) > 0; }
    // An absent header reads as an empty string. Use HasHeader where a header that was never sent
    // must be told apart from an empty one.
    std::string Header(const std::string& name) const {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

class PlayFabBackendTest : public testing_support::EngineTest {
protected:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    PlayFabBackendTest() {
        // The pattern captures the operation, so a POST to /Client/GetTitleData looks up the
        // handler stored under "GetTitleData".
        server.Routes().Post(R"(/Client/(\w+))", [this](const httplib::Request& request,
                                                        httplib::Response& response) {
            Handler handler;
            {
                // The lock covers only the recording and the copying of the handler, which then
                // runs unlocked. A handler may therefore block, as the time-out case does, while
                // the test goes on calling Answer and ReceivedRequests.
                std::lock_guard lock(m_mutex);
                m_received.push_back({request.method, request.path, request.headers, request.body});
                auto found = m_handlers.find(request.matches[1]);
                handler = found == m_handlers.end() ? Handler() : found->second;
            }
            if (handler) {
                handler(request, response);
            } else {
                response.set_content(R"({"code":200,"status":"OK","data":{}})", "application/json");
            }
        });
        server.Start();
        PlayFab::PlayFabSettings::TitleId = TITLE_ID;
        // The address is known only once the server has started, so this has to follow Start.
        PlayFab::PlayFabSettings::BaseAddress = server.Url("");
    }

    // Replaces any earlier reply for the operation and holds for all later calls to it. The
    // handler runs on a server thread, so whatever it refers to must outlive those calls and bear
    // use from there.
    void Answer(const std::string& operation, Handler handler) {
        std::lock_guard lock(m_mutex);
        m_handlers[operation] = std::move(handler);
    }
    // The reply keeps its own copies of status and body, since it is sent long after this returns.
    // The status is the HTTP one and may differ from the "code" inside the body.
    void AnswerRaw(const std::string& operation, int status, std::string body) {
        Answer(operation, [status, body](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, "application/json; charset=utf-8");
        });
    }
    // Wraps the data in a success envelope, with 200 both as the HTTP status and as the code in
    // the body.
    void AnswerData(const std::string& operation, const nlohmann::json& data) {
        AnswerRaw(operation, 200,
                  nlohmann::json{{"code", 200}, {"status", "OK"}, {"data", data}}.dump());
    }

    // Returns a copy taken under the lock, because a server thread may append to the list
    // meanwhile.
    std::vector<Received> ReceivedRequests() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

    // Runs frames until the call has delivered, then one more to catch a second delivery.
    template <class Result>
    void Await(const Outcome<Result>& outcome) {
        // A failed ASSERT leaves only this function, not the test that called it. Callers
        // therefore wrap Await and SignIn in ASSERT_NO_FATAL_FAILURE when the lines after them
        // rely on the result.
        ASSERT_TRUE(RunUntil([&] { return outcome.Count() > 0; }, 1000));
        RunFrames(1);
        ASSERT_EQ(outcome.Count(), 1u);
    }

    // A login that returns TICKET and ENTITY_TOKEN.
    void SignIn() {
        // This reply stays set after SignIn, so a later LoginWithCustomID gets it too unless the
        // test sets another. SignIn also adds one entry to ReceivedRequests, which tests that
        // count requests must allow for.
        AnswerData("LoginWithCustomID",
                   {{"SessionTicket", TICKET},
                    {"PlayFabId", "ABCDEF0123456789"},
                    {"NewlyCreated", true},
                    {"LastLoginTime", "0001-01-01T00:00:00Z"},
                    {"EntityToken",
                     {{"EntityToken", ENTITY_TOKEN},
                      {"TokenExpiration", "2030-01-01T00:00:00Z"},
                      {"Entity", {{"Id", "7F00AA11"}, {"Type", "title_player_account"}}}}},
                    {"SettingsForUser",
                     {{"NeedsAttribution", false},
                      {"GatherDeviceInfo", true},
                      {"GatherFocusInfo", true}}}});
        PlayFab::ClientModels::LoginWithCustomIDRequest request;
        request.CustomId = "device-1";
        request.CreateAccount = true;
        Outcome<PlayFab::ClientModels::LoginResult> login;
        PlayFab::PlayFabClientAPI::LoginWithCustomID(request, login.OnSuccess(), login.OnError());
        Await(login);
        ASSERT_TRUE(PlayFab::PlayFabClientAPI::IsClientLoggedIn());
    }

    testing_support::TestHttpServer server;

private:
    // Guards m_received and m_handlers, which the server's threads and the test thread both use.
    std::mutex m_mutex;
    std::vector<Received> m_received;
    std::map<std::string, Handler> m_handlers;
};

} // namespace playfab_test
