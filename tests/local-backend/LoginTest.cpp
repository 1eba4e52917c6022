// Logins with a custom id, the tickets they hand out and what a login reports.
#include "BackendHarness.hpp"

#include <fstream>
#include <future>
#include <iterator>
#include <set>

namespace backend_test {
namespace {

using namespace std::chrono_literals;

class LoginTest : public BackendTest {
protected:
    // Gives each test a backend with the default options. A test that needs others calls
    // StartBackend again, which stops this one first.
    void SetUp() override { StartBackend(); }
};

TEST_F(LoginTest, CreateAccountThenFindItAgain) {
    const json first = LoginCustom("device-1");
    const std::string id = first.value("PlayFabId", "");
    EXPECT_TRUE(IsMadeOf(id, 16, UPPER_HEX)) << id;
    EXPECT_TRUE(first["NewlyCreated"].get<bool>());
    // A first login has no earlier one to report, so the time is this year 1 value and not the
    // current time.
    EXPECT_EQ(first["LastLoginTime"], "0001-01-01T00:00:00Z");
    const std::string ticket = first.value("SessionTicket", "");
    // A ticket is the 16 characters of the player id, a dash and 64 hex digits, so the part after
    // the dash starts at index 17.
    EXPECT_TRUE(ticket.starts_with(id + "-") && IsMadeOf(ticket.substr(17), 64, LOWER_HEX))
        << ticket;
    EXPECT_EQ(first["EntityToken"]["Entity"]["Type"], "title_player_account");
    EXPECT_TRUE(IsMadeOf(first["EntityToken"]["Entity"].value("Id", ""), 16, UPPER_HEX));
    // One day after the fake clock's start.
    EXPECT_EQ(first["EntityToken"]["TokenExpiration"], "2026-01-02T00:00:00Z");
    EXPECT_EQ(first["SettingsForUser"], (json{{"NeedsAttribution", false},
                                              {"GatherDeviceInfo", false},
                                              {"GatherFocusInfo", false}}));
    EXPECT_FALSE(first.contains("InfoResultPayload"));

    // Long enough to tell the two login times apart, short enough that the first ticket, good for
    // 24 hours, is still accepted below.
    m_clock.Advance(90min);
    // Without CreateAccount: an existing account needs none.
    const Reply again = Call("LoginWithCustomID", {{"TitleId", "LOCAL"}, {"CustomId", "device-1"}});
    ASSERT_EQ(again.status, 200) << again.raw;
    const json second = again.body["data"];
    EXPECT_EQ(second["PlayFabId"], id);
    EXPECT_FALSE(second["NewlyCreated"].get<bool>());
    // Reports the login before this one: the clock now stands at 01:30, but the answer is 00:00.
    EXPECT_EQ(second["LastLoginTime"], "2026-01-01T00:00:00Z");
    EXPECT_EQ(second["EntityToken"]["Entity"], first["EntityToken"]["Entity"]);
    EXPECT_NE(second["SessionTicket"], first["SessionTicket"]);

    // Both tickets stay valid: a new login does not end the old one.
    for (const json& login : {first, second}) {
        EXPECT_EQ(Call("GetUserInventory", json::object(), login["SessionTicket"]).status, 200);
    }
    EXPECT_NE(LoginCustom("device-2")["PlayFabId"], id);
}

TEST_F(LoginTest, ASeedMakesUpTheSameIdsAndTicketsInEveryRun) {
    // What a run of two logins (and a Google sign-in code) makes up, on a new store.
    const auto run = [this](std::optional<std::uint64_t> seed) {
        // No data file is set here, so the restart also drops the players of the run before and
        // device-1 is created anew each time.
        StartBackend([seed](local_backend::Options& options) { options.seed = seed; });
        const json first = LoginCustom("device-1");
        const json second = LoginCustom("device-1");
        const Reply code = Post("/google/sign-in", R"({"PlayerName": "Ana"})");
        // The order matters below: index 0 is the player id, 1 and 2 are the tickets of the two
        // logins, and 5 is the sign-in code.
        return std::vector<std::string>{first.value("PlayFabId", ""),
                                        first.value("SessionTicket", ""),
                                        second.value("SessionTicket", ""),
                                        first["EntityToken"].value("EntityToken", ""),
                                        first["EntityToken"]["Entity"].value("Id", ""),
                                        code.body.value("ServerAuthCode", "")};
    };
    const std::vector<std::string> seven = run(7);
    EXPECT_TRUE(IsMadeOf(seven[0], 16, UPPER_HEX)) << seven[0];
    EXPECT_TRUE(IsMadeOf(seven[1].substr(17), 64, LOWER_HEX)) << seven[1];
    EXPECT_NE(seven[1], seven[2]) << "each login its own ticket";
    EXPECT_FALSE(seven[5].empty());
    // Compares all six values at once. The requests must come in the same order in both runs for
    // the seeded values to line up.
    EXPECT_EQ(run(7), seven);
    const std::vector<std::string> eight = run(8);
    const std::vector<std::string> unseeded = run(std::nullopt);
    // Checks every value on its own, so that a single one that ignores the seed is caught.
    for (std::size_t i = 0; i < seven.size(); ++i) {
        EXPECT_NE(eight[i], seven[i]) << i;
        EXPECT_NE(unseeded[i], seven[i]) << i;
    }
    EXPECT_NE(run(std::nullopt)[1], unseeded[1]) << "without a seed, random";

    // A later run on the same store with the same seed keeps its player and gets a ticket that
    // the store does not hold yet.
    const auto login = [this] {
        // Restarting with seed 7 begins the same sequence again while the file still holds the
        // first run's ticket. The player is found in the store, but the new login must not be
        // given that ticket a second time.
        StartBackend([this](local_backend::Options& options) {
            options.dataFile = m_dir.Path() / "players.sqlite";
            options.seed = 7;
        });
        return LoginCustom("device-1");
    };
    const json earlier = login();
    const json later = login();
    EXPECT_EQ(later["PlayFabId"], earlier["PlayFabId"]);
    EXPECT_NE(later["SessionTicket"], earlier["SessionTicket"]);
    // The backend of the second login is still running, so its ticket can be used here.
    EXPECT_EQ(Call("GetUserInventory", json::object(), later["SessionTicket"]).status, 200);
}

TEST_F(LoginTest, SimultaneousFirstLoginsMakeOneAccount) {
    std::vector<std::future<json>> logins;
    for (int i = 0; i < 8; ++i) {
        // std::launch::async forces a thread for each login. A deferred call would only run inside
        // get(), one after another, and nothing would compete.
        logins.push_back(std::async(std::launch::async, [this] { return LoginCustom("shared"); }));
    }
    std::set<std::string> ids;
    int created = 0;
    for (auto& login : logins) {
        const json data = login.get();
        ids.insert(data.value("PlayFabId", ""));
        // Counts the answers that claim to have created the account. Of the eight, one may say so
        // and the other seven must report an existing player.
        created += data.value("NewlyCreated", false) ? 1 : 0;
    }
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Get("/admin/players").body.size(), 1u);
}

TEST_F(LoginTest, UnknownCustomIdWithoutCreateAccountIsAccountNotFound) {
    // A missing CreateAccount, false and null all have to mean the same: do not create.
    for (const json& body :
         {json{{"TitleId", "LOCAL"}, {"CustomId", "nobody"}},
          json{{"TitleId", "LOCAL"}, {"CustomId", "nobody"}, {"CreateAccount", false}},
          json{{"TitleId", "LOCAL"}, {"CustomId", "nobody"}, {"CreateAccount", nullptr}}}) {
        const Reply reply = Call("LoginWithCustomID", body);
        ExpectError(reply, 400, "AccountNotFound", 1001);
        EXPECT_EQ(reply.body["errorMessage"], "Usuário não encontrado");
    }
    // The failed attempts made no account.
    EXPECT_EQ(Get("/admin/players").body, json::array());
}

TEST_F(LoginTest, TitleIdMustBeTheServersOwn) {
    // The comparison is exact, so even "local" is refused where LOCAL is expected.
    for (const char* titleId : {"OTHER", "local", ""}) {
        ExpectError(Call("LoginWithCustomID",
                         {{"TitleId", titleId}, {"CustomId", "a"}, {"CreateAccount", true}}),
                    400, "InvalidTitleId", 1004);
        // A new code for each attempt, so that the refusal can only come from the title id and not
        // from a code used before.
        const std::string code = Post("/google/sign-in", "{}").body["ServerAuthCode"];
        ExpectError(Call("LoginWithGoogleAccount",
                         {{"TitleId", titleId}, {"ServerAuthCode", code}, {"CreateAccount", true}}),
                    400, "InvalidTitleId", 1004);
    }
    EXPECT_EQ(Get("/admin/players").body, json::array());
}

TEST_F(LoginTest, ConfiguredTitleIdIsTheOneAccepted) {
    // The configured id replaces LOCAL and is not accepted beside it, as the next two logins show.
    StartBackend([](local_backend::Options& options) { options.titleId = "A1B2C"; });
    ExpectError(Call("LoginWithCustomID",
                     {{"TitleId", "LOCAL"}, {"CustomId", "a"}, {"CreateAccount", true}}),
                400, "InvalidTitleId", 1004);
    EXPECT_EQ(Call("LoginWithCustomID",
                   {{"TitleId", "A1B2C"}, {"CustomId", "a"}, {"CreateAccount", true}})
                  .status,
              200);
}

TEST_F(LoginTest, InfoRequestParametersAddThePayload) {
    // Each flag set to true adds its part to the payload, and one set to false leaves its member
    // out altogether. The two data versions are reported without being asked for.
    const json login = LoginCustom("device-1", {{"InfoRequestParameters",
                                                 {{"GetUserAccountInfo", true},
                                                  {"GetUserVirtualCurrency", true},
                                                  {"GetUserInventory", true},
                                                  {"GetTitleData", false}}}});
    const json payload = login["InfoResultPayload"];
    // The balances a new player starts with.
    EXPECT_EQ(payload["UserVirtualCurrency"], (json{{"GC", 0}, {"LF", 5}, {"LV", 1}}));
    EXPECT_EQ(payload["UserInventory"], json::array());
    EXPECT_FALSE(payload.contains("TitleData"));
    EXPECT_EQ(payload["UserDataVersion"], 0);
    EXPECT_EQ(payload["UserReadOnlyDataVersion"], 0);
    const json account = payload["AccountInfo"];
    EXPECT_EQ(account["PlayFabId"], login["PlayFabId"]);
    EXPECT_EQ(account["CustomIdInfo"], (json{{"CustomId", "device-1"}}));
    EXPECT_FALSE(account.contains("GoogleInfo"));
    const json title = account["TitleInfo"];
    EXPECT_EQ(title["Origination"], "CustomId");
    EXPECT_EQ(title["isBanned"], false);
    EXPECT_EQ(title["Created"], "2026-01-01T00:00:00Z");
    EXPECT_EQ(title["FirstLogin"], "2026-01-01T00:00:00Z");
    // Already counts the login being answered, unlike LastLoginTime, which is still the year 1
    // value on a first login. The clock has not moved, so all three times are equal.
    EXPECT_EQ(title["LastLogin"], "2026-01-01T00:00:00Z");
    EXPECT_FALSE(title.contains("DisplayName"));
    EXPECT_EQ(title["TitlePlayerAccount"], login["EntityToken"]["Entity"]);
}

TEST_F(LoginTest, TicketIsRequiredAndChecked) {
    const std::string ticket = TicketFor("device-1");
    const Reply missing = Call("GetUserInventory", json::object());
    ExpectError(missing, 401, "NotAuthenticated", 1074);
    EXPECT_EQ(missing.body["errorMessage"], "Este método da API não aceita chamadas anônimas.");
    // A header that is present but empty counts as no ticket, not as a wrong one. Call leaves the
    // header out for an empty ticket, so it is passed among the headers instead.
    ExpectError(Call("GetUserInventory", json::object(), "", {{"X-Authorization", ""}}), 401,
                "NotAuthenticated", 1074);

    std::string forged = ticket;
    // Swaps the last digit for another hex digit, which keeps the length, the player id and the
    // format right. Only a comparison of the whole ticket can refuse it. The second case below is
    // the player id alone, without the dash and the secret.
    forged.back() = forged.back() == '0' ? '1' : '0';
    for (const std::string& wrong : {forged, ticket.substr(0, 16), std::string("nonsense")}) {
        ExpectError(Call("GetUserInventory", json::object(), wrong), 401, "InvalidSessionTicket",
                    1100);
    }
    // Every operation but the two logins asks for a ticket.
    for (const char* operation :
         {"LinkCustomID", "UpdateUserTitleDisplayName", "GetPlayerCombinedInfo",
          "AddUserVirtualCurrency", "SubtractUserVirtualCurrency", "GetTitleData"}) {
        // The body is empty, so the missing ticket has to be reported ahead of any missing
        // parameter.
        ExpectError(Call(operation, json::object()), 401, "NotAuthenticated", 1074);
    }
}

TEST_F(LoginTest, TicketsExpireAfterADay) {
    const std::string ticket = TicketFor("device-1");
    // At 23:59:59 the ticket is still accepted and at exactly 24:00:00 it is not. The successful
    // call in between must not extend its life.
    m_clock.Advance(24h - 1s);
    EXPECT_EQ(Call("GetUserInventory", json::object(), ticket).status, 200);
    m_clock.Advance(1s);
    ExpectError(Call("GetUserInventory", json::object(), ticket), 401, "InvalidSessionTicket",
                1100);
}

TEST_F(LoginTest, TicketsAreKeptOnlyAsHashesAndNeverLogged) {
    const std::filesystem::path data = m_dir.Path() / "players.db";
    StartBackend([&](local_backend::Options& options) { options.dataFile = data; });
    const std::string ticket = TicketFor("device-1");
    // Only the part after the dash is secret. The player id in front of it may well appear in the
    // store, so searching for the whole ticket would prove less.
    const std::string secret = ticket.substr(ticket.find('-') + 1);
    EXPECT_EQ(Call("GetUserInventory", json::object(), ticket).status, 200);
    // A refused ticket that contains the whole secret, to check that the failure path does not log
    // what it was sent.
    ExpectError(Call("GetUserInventory", json::object(), ticket + "x"), 401, "InvalidSessionTicket",
                1100);
    // Inside an unclosed string, so that the body is malformed whatever the ticket's digits.
    ExpectInvalidParams(Post("/Client/GetTitleData", "{\"Keys\": [\"" + ticket, "application/json",
                             {{"X-Authorization", ticket}}),
                        "Body");
    StopBackend();

    std::string bytes;
    // SQLite may keep recent pages in a journal or write-ahead log beside the database. A file
    // that does not exist adds no bytes.
    for (const char* suffix : {"", "-journal", "-wal"}) {
        std::ifstream file(data.string() + suffix, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(file), {});
    }
    // Without this, a wrong path would let the search below pass on nothing.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(secret), std::string::npos);
    const std::vector<std::string> log = LogLines();
    // One line for each of the four requests: the login, the accepted call, the refused ticket and
    // the malformed body. The backend that SetUp started received none. The exact count also keeps
    // the loop from passing on an empty log.
    EXPECT_EQ(log.size(), 4u);
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(LoginTest, LogHasOneLinePerRequestWithItsOutcome) {
    LoginCustom("device-1");
    Call("GetUserInventory", json::object());
    // With this header the error goes out under HTTP 200, so the log line has to show both: the
    // status sent, then the real outcome in parentheses.
    Call("GetUserInventory", json::object(), "", {{"X-ReportErrorAsSuccess", "true"}});
    Get("/static/nothing.png");
    // %0A decodes to a line feed. It is logged as "?", so that one request cannot write a second
    // line into the log.
    Post("/Client/Get%0AUserInventory", "{}");
    // A line is written once its answer has gone out; stopping waits for the last one.
    StopBackend();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "POST /Client/LoginWithCustomID 200",
                              "POST /Client/GetUserInventory 401 NotAuthenticated",
                              "POST /Client/GetUserInventory 200 (401 NotAuthenticated)",
                              "GET /static/nothing.png 404",
                              "POST /Client/Get?UserInventory 404 InvalidAPIEndpoint",
                          }));
}

} // namespace
} // namespace backend_test
