/*
 * Drives PlayFabClientAPI against scripted HTTP answers and checks both ends of a call: the
 * request the server received and the result or error handed to the callbacks. A test sets the
 * answer for an operation, makes the call, then runs frames until an outcome arrives, because
 * callbacks come on a later frame and not inside the call. The signed-in state and PlayFabSettings
 * are static and shared by the calls, so signing in and changing settings must come before the
 * call they are meant to affect. Many failures are checked twice, in the PlayFabError and in the
 * log.
 */
#include "PlayFabBackendTest.hpp"

#include <atomic>

namespace {

using namespace playfab_test;
using namespace PlayFab::ClientModels;
using PlayFab::PlayFabClientAPI;
using PlayFab::PlayFabError;
namespace ErrorCode = PlayFab::PlayFabErrorCode;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class PlayFabClientAPITest : public PlayFabBackendTest {};

// Used for logins and signed-in calls alike, so it leaves X-Authorization to the caller: a login
// must not carry it and the other calls must.
void ExpectCommonHeaders(const Received& request) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.Header("Accept"), "application/json");
    EXPECT_EQ(request.Header("X-PlayFabSDK"), "ShellPlayFab-1.0");
    EXPECT_EQ(request.Header("X-ReportErrorAsSuccess"), "true");
}

TEST_F(PlayFabClientAPITest, LoginFillsTheTitleIdAndKeepsTheTicketForSignedInCalls) {
    EXPECT_FALSE(PlayFabClientAPI::IsClientLoggedIn());
    // A fatal failure inside a helper ends only that helper; this wrapper ends the test as well,
    // here and around Await.
    ASSERT_NO_FATAL_FAILURE(SignIn());
    auto requests = ReceivedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/Client/LoginWithCustomID");
    ExpectCommonHeaders(requests[0]);
    EXPECT_FALSE(requests[0].HasHeader("X-Authorization"));
    // Bodies are compared as text, so the order of members matters as much as their values.
    EXPECT_EQ(requests[0].body,
              R"({"TitleId":"A1B2C","CustomId":"device-1","CreateAccount":true})");

    // A login names its own title when asked to, and never sends a ticket, even when it has one.
    LoginWithGoogleAccountRequest google;
    // A title set on the request must win over the one from the settings, which the first login
    // was filled with.
    google.TitleId = "OTHER";
    google.ServerAuthCode = "4/0Aauth-code";
    // A flag set to false is still written to the body, as the expected text below shows.
    google.SetEmail = false;
    Outcome<LoginResult> second;
    PlayFabClientAPI::LoginWithGoogleAccount(google, second.OnSuccess(), second.OnError());
    ASSERT_NO_FATAL_FAILURE(Await(second));
    requests = ReceivedRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/Client/LoginWithGoogleAccount");
    // The first login left a ticket behind, so this checks that it is held back and not merely
    // absent.
    EXPECT_FALSE(requests[1].HasHeader("X-Authorization"));
    EXPECT_EQ(requests[1].body,
              R"({"TitleId":"OTHER","ServerAuthCode":"4/0Aauth-code","SetEmail":false})");
}

TEST_F(PlayFabClientAPITest, LoginResultIsReadFromTheEnvelope) {
    ASSERT_NO_FATAL_FAILURE(SignIn()); // answers every LoginWithCustomID from now on
    Outcome<LoginResult> login;
    // An empty request will do, since the scripted answer depends on the operation and not on the
    // body.
    PlayFabClientAPI::LoginWithCustomID({}, login.OnSuccess(), login.OnError());
    ASSERT_NO_FATAL_FAILURE(Await(login));
    ASSERT_EQ(login.results.size(), 1u);
    const LoginResult& result = login.results[0];
    EXPECT_EQ(result.SessionTicket, TICKET);
    EXPECT_EQ(result.PlayFabId, "ABCDEF0123456789");
    EXPECT_TRUE(result.NewlyCreated);
    // Dates stay text exactly as sent, so even year 1 comes through without any conversion.
    EXPECT_EQ(result.LastLoginTime, "0001-01-01T00:00:00Z");
    // Both levels are checked with a fatal assertion because the lines below dereference them.
    ASSERT_TRUE(result.EntityToken && result.EntityToken->Entity);
    EXPECT_EQ(result.EntityToken->EntityToken, ENTITY_TOKEN);
    EXPECT_EQ(result.EntityToken->Entity->Type, "title_player_account");
    ASSERT_TRUE(result.SettingsForUser);
    EXPECT_TRUE(result.SettingsForUser->GatherFocusInfo);
    // A member the answer leaves out stays empty; it does not become a default object.
    EXPECT_FALSE(result.InfoResultPayload);
}

// Each signed-in call: its path, its exact body, the ticket, and its result read back.
TEST_F(PlayFabClientAPITest, SignedInCallsSendTheirRequestWithTheTicketAndReadTheResult) {
    using Done = std::function<void(std::string)>;
    // Turns an error into a summary text, so an unexpected failure shows up as a mismatch that
    // names its cause instead of as a wait that runs out.
    auto failed = [](Done done) {
        return [done](const PlayFabError& error) { done("error " + error.GenerateErrorReport()); };
    };
    // One signed-in operation: call starts it and reports through Done, body is the exact text the
    // server must receive, data is what the server answers, and summary is the text the success
    // callback builds from the result. Its operation name also selects the scripted answer and the
    // expected path.
    struct Case {
        std::string operation;
        std::function<void(Done)> call;
        std::string body;
        nlohmann::json data;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"LinkCustomID",
         [&](Done done) {
             PlayFabClientAPI::LinkCustomID(
                 {"device-2", true}, [done](const LinkCustomIDResult&) { done("linked"); },
                 failed(done));
         },
         R"({"CustomId":"device-2","ForceLink":true})", nlohmann::json::object(), "linked"},
        {"UpdateUserTitleDisplayName",
         [&](Done done) {
             PlayFabClientAPI::UpdateUserTitleDisplayName(
                 {"Ana"},
                 [done](const UpdateUserTitleDisplayNameResult& result) {
                     // The "?" makes a member that was not read visible in the summary.
                     done(result.DisplayName.value_or("?"));
                 },
                 failed(done));
         },
         R"({"DisplayName":"Ana"})",
         {{"DisplayName", "Ana"}},
         "Ana"},
        {"GetPlayerCombinedInfo",
         [&](Done done) {
             // Only two flags and one key list are set. The expected body shows the rule for the
             // rest: the other flags are written as false.
             GetPlayerCombinedInfoRequest request;
             request.InfoRequestParameters.GetUserAccountInfo = true;
             request.InfoRequestParameters.GetTitleData = true;
             request.InfoRequestParameters.TitleDataKeys = {{"banner"}};
             PlayFabClientAPI::GetPlayerCombinedInfo(
                 request,
                 [done](const GetPlayerCombinedInfoResult& result) {
                     // The summary reaches through nested objects, a map and a number, so that one
                     // line, "P1 Ana on v3", depends on each of them having been read.
                     const auto& payload = result.InfoResultPayload.value();
                     done(result.PlayFabId.value_or("?") + " " +
                          payload.AccountInfo.value().TitleInfo.value().DisplayName.value_or("?") +
                          " " + payload.TitleData.at("banner") + " v" +
                          std::to_string(payload.UserDataVersion));
                 },
                 failed(done));
         },
         R"({"InfoRequestParameters":{"GetUserAccountInfo":true,"GetUserInventory":false,)"
         R"("GetUserVirtualCurrency":false,"GetUserData":false,"GetUserReadOnlyData":false,)"
         R"("GetCharacterInventories":false,"GetCharacterList":false,"GetTitleData":true,)"
         R"("TitleDataKeys":["banner"],"GetPlayerStatistics":false,"GetPlayerProfile":false}})",
         {{"PlayFabId", "P1"},
          {"InfoResultPayload",
           {{"AccountInfo",
             {{"PlayFabId", "P1"},
              {"Created", "2024-05-01T10:00:00Z"},
              {"TitleInfo",
               {{"Created", "2024-05-01T10:00:00Z"},
                {"DisplayName", "Ana"},
                {"isBanned", false}}}}},
            {"TitleData", {{"banner", "on"}}},
            {"UserDataVersion", 3},
            {"UserReadOnlyDataVersion", 0}}}},
         "P1 Ana on v3"},
        {"GetUserInventory",
         [&](Done done) {
             PlayFabClientAPI::GetUserInventory(
                 {},
                 [done](const GetUserInventoryResult& result) {
                     // Joins the first item with two balances: item "life" with 2 uses left, 120
                     // GC and 5 LF give "life x2 GC=120 LF=5".
                     done(result.Inventory.at(0).ItemId.value_or("?") + " x" +
                          std::to_string(result.Inventory.at(0).RemainingUses.value_or(0)) +
                          " GC=" + std::to_string(result.VirtualCurrency.at("GC")) +
                          " LF=" + std::to_string(result.VirtualCurrency.at("LF")));
                 },
                 failed(done));
         },
         "{}",
         {{"Inventory", {{{"ItemId", "life"}, {"UnitPrice", 0}, {"RemainingUses", 2}}}},
          {"VirtualCurrency", {{"GC", 120}, {"LF", 5}}}},
         "life x2 GC=120 LF=5"},
        {"AddUserVirtualCurrency",
         [&](Done done) {
             PlayFabClientAPI::AddUserVirtualCurrency(
                 {"GC", 5},
                 [done](const ModifyUserVirtualCurrencyResult& result) {
                     // Change and balance are separate numbers: adding 5 reports a change of 5 and
                     // a balance of 125.
                     done(result.VirtualCurrency.value_or("?") + " " +
                          std::to_string(result.BalanceChange) + " " +
                          std::to_string(result.Balance));
                 },
                 failed(done));
         },
         R"({"VirtualCurrency":"GC","Amount":5})",
         {{"PlayFabId", "P1"}, {"VirtualCurrency", "GC"}, {"BalanceChange", 5}, {"Balance", 125}},
         "GC 5 125"},
        {"SubtractUserVirtualCurrency",
         [&](Done done) {
             // The amount is sent as a positive 1, while the answer reports the change as -1. The
             // balance of -1 checks that negative numbers are read as they come.
             PlayFabClientAPI::SubtractUserVirtualCurrency(
                 {"LF", 1},
                 [done](const ModifyUserVirtualCurrencyResult& result) {
                     done(result.VirtualCurrency.value_or("?") + " " +
                          std::to_string(result.BalanceChange) + " " +
                          std::to_string(result.Balance));
                 },
                 failed(done));
         },
         R"({"VirtualCurrency":"LF","Amount":1})",
         {{"VirtualCurrency", "LF"}, {"BalanceChange", -1}, {"Balance", -1}},
         "LF -1 -1"},
        {"GetTitleData",
         [&](Done done) {
             GetTitleDataRequest request;
             // One of the two keys does not exist in the answer. The result then holds just the
             // found one, with no empty entry and no error.
             request.Keys = {{"banner", "missing"}};
             PlayFabClientAPI::GetTitleData(
                 request,
                 [done](const GetTitleDataResult& result) {
                     std::string text;
                     // The value is itself JSON text and has to arrive as a plain string, quotes
                     // and braces included.
                     for (const auto& [key, value] : result.Data) {
                         text += key + "=" + value + ";";
                     }
                     done(text);
                 },
                 failed(done));
         },
         R"({"Keys":["banner","missing"]})",
         {{"Data", {{"banner", R"({"on":true})"}}}},
         R"(banner={"on":true};)"},
    };

    // One login serves the whole table; the ticket it leaves must still be attached to the last
    // case.
    ASSERT_NO_FATAL_FAILURE(SignIn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        AnswerData(c.operation, c.data);
        // The server's list keeps growing across the cases, so each one compares with the count
        // from just before its own call.
        const std::size_t before = ReceivedRequests().size();
        std::vector<std::string> delivered;
        // The callback writes to a local of this loop pass, which is why the pass waits for the
        // delivery before it ends.
        c.call([&](std::string summary) { delivered.push_back(std::move(summary)); });
        EXPECT_TRUE(delivered.empty()) << "never delivered inside the call";
        ASSERT_TRUE(RunUntil([&] { return !delivered.empty(); }, 1000));
        // A further frame gives a second delivery the chance to show, and the comparison with a
        // one-element list would then fail.
        RunFrames(1);
        EXPECT_EQ(delivered, std::vector<std::string>{c.summary});

        const auto requests = ReceivedRequests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().path, "/Client/" + c.operation);
        ExpectCommonHeaders(requests.back());
        EXPECT_EQ(requests.back().Header("X-Authorization"), TICKET);
        EXPECT_EQ(requests.back().body, c.body);
    }
}

TEST_F(PlayFabClientAPITest, ErrorEnvelopesBecomePlayFabErrorsWhateverTheHttpStatus) {
    // The envelope carries its own code and status, separate from the HTTP status it travels with.
    // The details map a field to several messages.
    const nlohmann::json envelope = {
        {"code", 400},
        {"status", "BadRequest"},
        {"error", "InvalidParams"},
        {"errorCode", 1000},
        {"errorMessage", "Invalid input parameters"},
        {"errorDetails", {{"DisplayName", {"too short", "not unique"}}}}};
    ASSERT_NO_FATAL_FAILURE(SignIn());
    // The same envelope goes out once under HTTP 200 and once under 400. HttpCode must be 400 both
    // times, so it has to come from the envelope and not from the transport.
    for (const int httpStatus : {200, 400}) {
        SCOPED_TRACE(httpStatus);
        AnswerRaw("UpdateUserTitleDisplayName", httpStatus, envelope.dump());
        Outcome<UpdateUserTitleDisplayNameResult> outcome;
        PlayFabClientAPI::UpdateUserTitleDisplayName({"Al"}, outcome.OnSuccess(),
                                                     outcome.OnError());
        ASSERT_NO_FATAL_FAILURE(Await(outcome));
        ASSERT_EQ(outcome.errors.size(), 1u);
        const PlayFabError& error = outcome.errors[0];
        EXPECT_EQ(error.HttpCode, 400);
        EXPECT_EQ(error.HttpStatus, "BadRequest");
        EXPECT_EQ(error.ErrorCode, ErrorCode::InvalidParams);
        EXPECT_EQ(error.ErrorName, "InvalidParams");
        EXPECT_EQ(error.ErrorMessage, "Invalid input parameters");
        EXPECT_EQ(error.ErrorDetails.at("DisplayName"),
                  (std::vector<std::string>{"too short", "not unique"}));
        // The report strings together the envelope's code and status, the error's name and number
        // and its message, then each field with its messages joined by commas.
        EXPECT_EQ(error.GenerateErrorReport(), "HTTP 400 BadRequest, InvalidParams (1000): Invalid "
                                               "input parameters; DisplayName: too short, not "
                                               "unique");
    }
    EXPECT_TRUE(PlayFabClientAPI::IsClientLoggedIn()) << "a refused call keeps the player in";
}

TEST_F(PlayFabClientAPITest, AFailedLoginLeavesThePlayerSignedOut) {
    // HTTP 200 with code 400 inside: the transport succeeds and only the envelope says that the
    // login was refused. There is no SignIn before it, so no earlier ticket could keep the player
    // signed in.
    AnswerRaw("LoginWithCustomID", 200,
              R"({"code":400,"status":"BadRequest","error":"AccountNotFound","errorCode":1001,)"
              R"("errorMessage":"User not found"})");
    Outcome<LoginResult> login;
    PlayFabClientAPI::LoginWithCustomID({}, login.OnSuccess(), login.OnError());
    ASSERT_NO_FATAL_FAILURE(Await(login));
    ASSERT_EQ(login.errors.size(), 1u);
    EXPECT_EQ(login.errors[0].ErrorCode, ErrorCode::AccountNotFound);
    EXPECT_FALSE(PlayFabClientAPI::IsClientLoggedIn());
}

TEST_F(PlayFabClientAPITest, SignedInCallsWithoutALoginFailLocallyOnALaterFrame) {
    using OnError = PlayFabClientAPI::ErrorCallback;
    // The calls that need a ticket. Each passes an empty success callback, so only the error path
    // can report anything. A new signed-in operation needs an entry here and a case in the table
    // of the test above that checks requests and results.
    const std::vector<std::pair<std::string, std::function<void(OnError)>>> calls = {
        {"LinkCustomID",
         [](OnError e) {
             PlayFabClientAPI::LinkCustomID({"d", {}}, {}, e);
         }},
        {"UpdateUserTitleDisplayName",
         [](OnError e) { PlayFabClientAPI::UpdateUserTitleDisplayName({"Ana"}, {}, e); }},
        {"GetPlayerCombinedInfo",
         [](OnError e) { PlayFabClientAPI::GetPlayerCombinedInfo({}, {}, e); }},
        {"GetUserInventory", [](OnError e) { PlayFabClientAPI::GetUserInventory({}, {}, e); }},
        {"AddUserVirtualCurrency",
         [](OnError e) {
             PlayFabClientAPI::AddUserVirtualCurrency({"GC", 1}, {}, e);
         }},
        {"SubtractUserVirtualCurrency",
         [](OnError e) {
             PlayFabClientAPI::SubtractUserVirtualCurrency({"GC", 1}, {}, e);
         }},
        {"GetTitleData", [](OnError e) { PlayFabClientAPI::GetTitleData({}, {}, e); }},
    };
    // Runs one call without a ticket and checks all that is seen of its refusal: nothing inside
    // the call, exactly one error afterwards, and one error line in the log.
    auto expectRefused = [&](const std::string& name, const std::function<void(OnError)>& call) {
        SCOPED_TRACE(name);
        // Without this, ErrorLines would still hold the lines of the call before and the exact
        // comparison would fail.
        ClearLog();
        std::vector<PlayFabError> errors;
        call([&](const PlayFabError& error) { errors.push_back(error); });
        EXPECT_TRUE(errors.empty()) << "never delivered inside the call";
        // No answer from the network is involved, so a fixed number of frames is enough in place
        // of a wait.
        RunFrames(2);
        ASSERT_EQ(errors.size(), 1u);
        // No request reaches the server in the loop below, so this 401 is made on the client's
        // side, in the same form as a refusal from the backend.
        EXPECT_EQ(errors[0].HttpCode, 401);
        EXPECT_EQ(errors[0].HttpStatus, "Unauthorized");
        EXPECT_EQ(errors[0].ErrorCode, ErrorCode::NotAuthenticated);
        EXPECT_EQ(errors[0].ErrorName, "NotAuthenticated");
        // The player's message and the log's reason are two separate texts: Portuguese in the
        // error, English in the log line.
        EXPECT_EQ(errors[0].ErrorMessage, "É preciso entrar na conta antes");
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{"PlayFab: " + name +
                                                         " failed: Must be logged in to call "
                                                         "this method"});
    };
    for (const auto& [name, call] : calls) {
        expectRefused(name, call);
    }
    EXPECT_TRUE(ReceivedRequests().empty());

    ASSERT_NO_FATAL_FAILURE(SignIn());
    // Gets back to the signed-out state after a ticket has been held, which a player who never
    // signed in does not cover. The call after it must be refused in the same way.
    PlayFabClientAPI::ForgetAllCredentials();
    EXPECT_FALSE(PlayFabClientAPI::IsClientLoggedIn());
    expectRefused(calls[0].first, calls[0].second);
    EXPECT_EQ(ReceivedRequests().size(), 1u) << "only the login was sent";

    // With no error callback the failure is logged whole instead of lost.
    ClearLog();
    PlayFabClientAPI::GetTitleData({}, {}, {});
    RunFrames(2);
    EXPECT_EQ(CountErrors(), 1);
    EXPECT_EQ(CountLog("PlayFab GetTitleData failed: HTTP 401 Unauthorized, NotAuthenticated"), 1);
}

TEST_F(PlayFabClientAPITest, RequestsThatCannotBeSentFailLocally) {
    // A request that must fail before it is sent; prepare changes the settings, and errorCode and
    // message are what the callback must receive.
    struct Case {
        std::string name;
        std::function<void()> prepare;
        LoginWithCustomIDRequest request;
        int errorCode;
        std::string message;
    };
    LoginWithCustomIDRequest notUtf8;
    // The byte 0xFF never occurs in valid UTF-8, so this text cannot be put into a JSON body.
    notUtf8.CustomId = "device-\xff";
    const std::vector<Case> cases = {
        {"no address",
         [] {
             PlayFab::PlayFabSettings::TitleId.clear();
             PlayFab::PlayFabSettings::BaseAddress.clear();
         },
         {},
         ErrorCode::InvalidTitleId,
         "O jogo não tem endereço de servidor configurado"},
        {"text not UTF-8", [] {}, notUtf8, ErrorCode::InvalidParams,
         "O pedido LoginWithCustomID tem texto que não é UTF-8 válido"},
    };
    // Settings are not restored between the cases, so the second also runs with the address
    // cleared. Its expected InvalidParams therefore means that unreadable text is reported ahead
    // of the missing address; keep this in mind when reordering the cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        Outcome<LoginResult> login;
        PlayFabClientAPI::LoginWithCustomID(c.request, login.OnSuccess(), login.OnError());
        // Even a failure known at once must wait for a later frame, so callers see the same order
        // of events as with a real answer.
        EXPECT_EQ(login.Count(), 0u);
        ASSERT_NO_FATAL_FAILURE(Await(login));
        ASSERT_EQ(login.errors.size(), 1u);
        EXPECT_EQ(login.errors[0].ErrorCode, c.errorCode);
        EXPECT_EQ(login.errors[0].ErrorMessage, c.message);
    }
    EXPECT_TRUE(ReceivedRequests().empty());
}

TEST_F(PlayFabClientAPITest, TransportFailuresAreErrorsWithAClearMessageNeverASuccess) {
    // Starting a server and stopping it again yields a well-formed address on which nobody listens
    // any more, which is how the refused connection is made.
    testing_support::TestHttpServer closed;
    closed.Start();
    const std::string nobody = closed.Url("");
    closed.Stop();
    // Kept because the first case replaces the address; the loop puts it back before each case.
    const std::string address = PlayFab::PlayFabSettings::BaseAddress;

    // prepare brings about one kind of failure. The expected texts are beginnings only, as the end
    // of a reason may depend on the system.
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::string errorName;
        int httpCode;
        std::string log;     // the start of the error line's reason
        std::string message; // the start of the player's message
    };
    // Gives back a prepare step instead of setting the answer at once. Status and body are
    // captured by value, since the step runs later, in the loop, when the arguments are gone.
    auto answer = [this](int status, std::string body) {
        return [this, status, body] { AnswerRaw("LoginWithCustomID", status, body); };
    };
    // Two failures to get an answer, then answers that must not be taken for a success. Near
    // misses are refused too: a code given as the text "200", data that is a string, and a success
    // envelope under HTTP 500. The failures without an answer count as HTTP 408, while the others
    // keep the status that was received.
    const std::vector<Case> cases = {
        {"connection refused", [&] { PlayFab::PlayFabSettings::BaseAddress = nobody; },
         "ConnectionError", 408,
         "Could not reach the backend: ", "Não foi possível conectar ao servidor"},
        {"time-out",
         [&] {
             PlayFab::PlayFabSettings::RequestTimeoutSeconds = 1;
             Answer("LoginWithCustomID",
                    [this](const httplib::Request&, httplib::Response& response) {
                        // Holds the answer back until the test releases it, so the one-second
                        // limit must expire first. Later cases set their own answer for the same
                        // operation while this one is still waiting.
                        server.AwaitRelease(); // after the last case
                        response.set_content(R"({"code":200,"status":"OK","data":{}})",
                                             "application/json");
                    });
         },
         "RequestTimeout", 408, "Could not reach the backend: no answer within 1 s",
         "O servidor não respondeu em 1 s"},
        {"body not JSON", answer(200, "<html>busy</html>"), "InvalidResponse", 200,
         "The backend answered HTTP 200 with a body that is not a PlayFab response",
         "O servidor respondeu HTTP 200 com algo que não é uma resposta do PlayFab"},
        {"error page not JSON", answer(502, "Bad gateway"), "InvalidResponse", 502,
         "The backend answered HTTP 502 with a body that is not a PlayFab response",
         "O servidor respondeu HTTP 502 com algo que não é uma resposta do PlayFab"},
        {"JSON not an envelope", answer(200, R"({"SessionTicket":"T-1","NewlyCreated":true})"),
         "InvalidResponse", 200, "The backend answered HTTP 200 with a body that is not",
         "O servidor respondeu HTTP 200 com algo que não é"},
        {"JSON array", answer(200, "[200]"), "InvalidResponse", 200,
         "The backend answered HTTP 200 with a body that is not",
         "O servidor respondeu HTTP 200 com algo que não é"},
        {"code not a number", answer(200, R"({"code":"200","data":{}})"), "InvalidResponse", 200,
         "The backend answered HTTP 200 with a body that is not",
         "O servidor respondeu HTTP 200 com algo que não é"},
        {"data not an object", answer(200, R"({"code":200,"data":"welcome"})"), "InvalidResponse",
         200, "The backend answered HTTP 200 with a body that is not",
         "O servidor respondeu HTTP 200 com algo que não é"},
        {"success body with an error status", answer(500, R"({"code":200,"data":{}})"),
         "InvalidResponse", 500, "The backend answered HTTP 500 with a success body",
         "O servidor respondeu HTTP 500 com um sucesso"},
        {"data with wrong member types",
         answer(200, nlohmann::json{{"code", 200},
                                    {"data", {{"SessionTicket", TICKET}, {"NewlyCreated", "yes"}}}}
                         .dump()),
         "InvalidResponse", 200,
         "The backend's LoginWithCustomID result could not be read: NewlyCreated: expected "
         "boolean, found string",
         "Não foi possível ler o resultado de LoginWithCustomID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Address and time-out go back to normal before prepare runs; otherwise the dead address
        // or the one-second limit of one case would decide the outcome of the next.
        PlayFab::PlayFabSettings::BaseAddress = address;
        PlayFab::PlayFabSettings::RequestTimeoutSeconds = 10;
        c.prepare();
        Outcome<LoginResult> login;
        // Cleared just before the call, so the single line expected below belongs to this case.
        ClearLog();
        PlayFabClientAPI::LoginWithCustomID({}, login.OnSuccess(), login.OnError());
        ASSERT_NO_FATAL_FAILURE(Await(login));
        ASSERT_EQ(login.errors.size(), 1u);
        const PlayFabError& error = login.errors[0];
        const auto lines = ErrorLines();
        ASSERT_EQ(lines.size(), 1u) << "one line says why";
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        EXPECT_EQ(lines[0].rfind("PlayFab: LoginWithCustomID failed: " + c.log, 0), 0u) << lines[0];
        EXPECT_EQ(error.ErrorName, c.errorName);
        EXPECT_LT(error.ErrorCode, 0) << "a local code, never one of the backend's";
        EXPECT_EQ(error.HttpCode, c.httpCode);
        EXPECT_EQ(error.ErrorMessage.rfind(c.message, 0), 0u) << error.ErrorMessage;
        // The last case sends a real ticket beside a member of the wrong type. The report may name
        // the bad member but must not quote the ticket.
        EXPECT_EQ(error.GenerateErrorReport().find(TICKET), std::string::npos);
        // In that last case a ticket did arrive, yet a result that cannot be read in full must not
        // sign the player in.
        EXPECT_FALSE(PlayFabClientAPI::IsClientLoggedIn());
    }
    // Lets the handler of the time-out case finish; it has been waiting since then and would
    // otherwise still be held when the server is to stop.
    server.Release();
}

// A backend (or anyone on the way) that redirects a call elsewhere gets neither the ticket nor
// the body sent there: the call fails instead.
TEST_F(PlayFabClientAPITest, CallsFollowNoRedirect) {
    // Atomic because the handler counts on the server's side while the test reads the value on its
    // own thread.
    std::atomic<int> stolen{0};
    testing_support::TestHttpServer elsewhere;
    // Accepts a POST to any path and answers with a proper success, so a redirect that was
    // followed would show both as a count and as a result instead of an error.
    elsewhere.Routes().Post(R"(/.*)", [&](const httplib::Request&, httplib::Response& response) {
        ++stolen;
        response.set_content(R"({"code":200,"status":"OK","data":{}})", "application/json");
    });
    elsewhere.Start();
    ASSERT_NO_FATAL_FAILURE(SignIn());
    Answer("GetUserInventory", [&](const httplib::Request&, httplib::Response& response) {
        // Status 307 asks the client to repeat the same method with the same body, so following it
        // would resend the whole POST. Codes such as 303 turn it into a GET and would not test
        // this.
        response.set_redirect(elsewhere.Url("/Client/GetUserInventory"), 307);
    });
    ClearLog();
    Outcome<GetUserInventoryResult> inventory;
    PlayFabClientAPI::GetUserInventory({}, inventory.OnSuccess(), inventory.OnError());
    ASSERT_NO_FATAL_FAILURE(Await(inventory));
    ASSERT_EQ(inventory.errors.size(), 1u);
    // An unfollowed redirect is treated like a failure to connect, with the same message for the
    // player; only the log line tells them apart.
    EXPECT_EQ(inventory.errors[0].ErrorName, "ConnectionError");
    EXPECT_EQ(inventory.errors[0].ErrorMessage, "Não foi possível conectar ao servidor");
    EXPECT_EQ(ErrorLines(),
              std::vector<std::string>{"PlayFab: GetUserInventory failed: Could not reach the "
                                       "backend: redirect not followed (HTTP 307)"});
    EXPECT_EQ(stolen, 0);
}

TEST_F(PlayFabClientAPITest, CredentialsNeverReachTheLogOrAnErrorReport) {
    const std::string authCode = "4/0AsecretGoogleCode";
    // A careless backend that quotes back what it was sent.
    auto echo = [](const httplib::Request& request, httplib::Response& response) {
        // For a signed-in call this is the ticket, a space and the body. A login sends no ticket,
        // but its body contains the Google code.
        const std::string sent = request.get_header_value("X-Authorization") + " " + request.body;
        // The secrets are placed in the message and in the details, both as a field's name and as
        // its text, so hiding them in the message alone would not be enough.
        response.set_content(
            nlohmann::json{{"code", 401},
                           {"status", "Unauthorized"},
                           {"error", "InvalidSessionTicket"},
                           {"errorCode", 1100},
                           {"errorMessage", "Refused " + sent + " " + ENTITY_TOKEN},
                           {"errorDetails", {{sent, {"bad: " + sent}}}}}
                .dump(),
            "application/json");
    };
    ASSERT_NO_FATAL_FAILURE(SignIn());
    Answer("GetTitleData", echo);
    Answer("LoginWithGoogleAccount", echo);

    // Three calls follow, and between them they cover both ways an error leaves the client: to a
    // callback and, without one, to the log.
    PlayFabClientAPI::GetTitleData({}, {}, {}); // logged, for want of an error callback
    Outcome<GetTitleDataResult> titleData;
    PlayFabClientAPI::GetTitleData({}, titleData.OnSuccess(), titleData.OnError());
    LoginWithGoogleAccountRequest google;
    google.ServerAuthCode = authCode;
    Outcome<LoginResult> login;
    PlayFabClientAPI::LoginWithGoogleAccount(google, login.OnSuccess(), login.OnError());
    // This text occurs in the log only if a report was written there, and only with the secret
    // already replaced.
    const std::string swallowed = "InvalidSessionTicket (1100): Refused [redacted]";
    // The three answers may come in any order, so the wait ends only when both callbacks have run
    // and the report without a callback is in the log.
    ASSERT_TRUE(RunUntil(
        [&] { return titleData.Count() > 0 && login.Count() > 0 && CountLog(swallowed) > 0; },
        1000));
    // Gives late lines time to arrive, so that the exact counts below are not taken too early.
    RunFrames(2);
    ASSERT_EQ(titleData.errors.size(), 1u);
    ASSERT_EQ(login.errors.size(), 1u);
    // Each failed call says why in numbers; the one without an error callback adds its report.
    EXPECT_EQ(CountLog("failed: the backend answered 401 Unauthorized, PlayFab error 1100"), 3);
    // Three lines with the reason, one for each call, plus the one report make 4.
    ASSERT_EQ(CountErrors(), 4);

    // Gathers the reports given to the callbacks and the whole log, lines that are not errors
    // included, and searches each text for each secret.
    std::vector<std::string> texts = {titleData.errors[0].GenerateErrorReport(),
                                      login.errors[0].GenerateErrorReport()};
    for (const auto& line : LogLines()) {
        texts.push_back(line.text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (const std::string& secret :
             {std::string(TICKET), std::string(ENTITY_TOKEN), authCode}) {
            EXPECT_EQ(text.find(secret), std::string::npos);
        }
    }
    // The quoted text was the ticket, a space, the empty body {} and the entity token. Only the
    // two secrets are replaced, each on its own, and the harmless part between them stays
    // readable.
    EXPECT_EQ(titleData.errors[0].ErrorMessage, "Refused [redacted] {} [redacted]");
    // The two calls with a callback must not log their report as well, so the text is found
    // exactly once.
    EXPECT_EQ(CountLog(swallowed), 1);
}

} // namespace
