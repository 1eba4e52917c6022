// The admin endpoints: seeding and listing players, faults by count and by delay, and who may
// call them.
#include "BackendHarness.hpp"
#include "local-backend/AdminApi.hpp"
#include "local-backend/GoogleSignIn.hpp"

#include <future>

namespace backend_test {
namespace {

using namespace std::chrono_literals;

// Drives a running backend over its admin endpoints and checks the effect through the client
// operations: a player or fault is posted to the admin side, then ordinary client calls show what
// it changed. Each fixture test starts its own backend in SetUp, and the exact player and fault
// lists expected later rely on starting empty. Refusal tests read the list back afterwards, since
// a 400 alone would not show that nothing was kept. The loopback check at the end needs no server
// and calls the address predicate directly.
class AdminTest : public BackendTest {
protected:
    void SetUp() override { StartBackend(); }

    // Takes any JSON, even an array, so that the refusal test can send malformed faults through
    // the same path.
    Reply SetFault(const json& fault) { return Post("/admin/faults", fault.dump()); }
};

TEST_F(AdminTest, SeedPlayersThenLogInAsThem) {
    const Reply seeded =
        Post("/admin/players",
             json{{"CustomId", "seeded"}, {"VirtualCurrency", {{"GC", 250}, {"LV", 9}}}}.dump());
    ASSERT_EQ(seeded.status, 200) << seeded.raw;
    EXPECT_EQ(seeded.body["CustomIds"], json{"seeded"});
    // LF was not in the request: the 5 is what a new player starts with, and seeding overrides
    // just the currencies it names.
    EXPECT_EQ(seeded.body["VirtualCurrency"], (json{{"GC", 250}, {"LF", 5}, {"LV", 9}}));
    EXPECT_TRUE(seeded.body["GoogleId"].is_null());
    EXPECT_TRUE(seeded.body["DisplayName"].is_null());

    // The same custom id again changes that player, without making another.
    const Reply again =
        Post("/admin/players", R"({"CustomId": "seeded", "VirtualCurrency": {"LF": 0}})");
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["PlayFabId"], seeded.body["PlayFabId"]);
    // Currencies left out keep their earlier amounts, and an explicit 0 is stored rather than
    // taken as absent.
    EXPECT_EQ(again.body["VirtualCurrency"], (json{{"GC", 250}, {"LF", 0}, {"LV", 9}}));

    // Without CreateAccount, this login can succeed only because seeding already made the account.
    const Reply login = Call("LoginWithCustomID", {{"TitleId", "LOCAL"}, {"CustomId", "seeded"}});
    ASSERT_EQ(login.status, 200) << login.raw;
    EXPECT_EQ(login.body["data"]["PlayFabId"], seeded.body["PlayFabId"]);
    EXPECT_FALSE(login.body["data"]["NewlyCreated"].get<bool>());
    // The zero date stands for no earlier login, so seeding must not count as one.
    EXPECT_EQ(login.body["data"]["LastLoginTime"], "0001-01-01T00:00:00Z");

    // The empty body names nobody, so the code is issued for the default player, whose name the
    // GoogleId check below uses.
    const std::string googleCode = Post("/google/sign-in", "{}").body["ServerAuthCode"];
    ASSERT_EQ(Call("LoginWithGoogleAccount",
                   {{"TitleId", "LOCAL"}, {"ServerAuthCode", googleCode}, {"CreateAccount", true}})
                  .status,
              200);
    const json players = Get("/admin/players").body;
    // Two, although three requests named a player before the login: the repeated seed added none.
    // The checks below also rely on the list keeping creation order.
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0]["PlayFabId"], seeded.body["PlayFabId"]);
    EXPECT_EQ(players[1]["CustomIds"], json::array());
    EXPECT_EQ(players[1]["GoogleId"], local_backend::GoogleSignIn::GoogleIdFor("Jogador Local"));
}

TEST_F(AdminTest, BadPlayerBodiesAreRefusedWithAReason) {
    // The amounts at the end probe integer limits: 2147483648 is one more than a signed 32-bit
    // integer holds, and 18446744073709551615 is 2^64 - 1, which would turn into -1 if cast to a
    // signed type.
    for (const char* body :
         {"", "nope", "[]", "{}", R"({"CustomId": 3})", R"({"CustomId": ""})",
          R"({"CustomId": "a", "VirtualCurrency": []})",
          R"({"CustomId": "a", "VirtualCurrency": {"ZZ": 1}})",
          R"({"CustomId": "a", "VirtualCurrency": {"GC": "1"}})",
          R"({"CustomId": "a", "VirtualCurrency": {"GC": 1.5}})",
          R"({"CustomId": "a", "VirtualCurrency": {"GC": 2147483648}})",
          R"({"CustomId": "a", "VirtualCurrency": {"GC": 18446744073709551615}})"}) {
        const Reply reply = Post("/admin/players", body);
        EXPECT_EQ(reply.status, 400) << body;
        EXPECT_FALSE(reply.body.value("error", "").empty()) << body << ": " << reply.raw;
    }
    // Several bodies carry a usable CustomId beside a bad currency, so this fails if the player is
    // made before the amounts are checked.
    EXPECT_EQ(Get("/admin/players").body, json::array());
}

TEST_F(AdminTest, FaultWithCountFailsThatManyCallsThenClearsItself) {
    const std::string ticket = TicketFor("p");
    const Reply set = SetFault({{"Operation", "GetUserInventory"},
                                {"ErrorCode", 1123},
                                {"Error", "ServiceUnavailable"},
                                {"ErrorMessage", "Down for a moment"},
                                {"HttpStatus", 503},
                                {"Count", 2}});
    ASSERT_EQ(set.status, 200) << set.raw;
    // With a Count of 2, calls 0 and 1 use the fault up; the third call gets the normal answer,
    // and the spent fault leaves the list.
    for (int call = 0; call < 2; ++call) {
        const Reply reply = Call("GetUserInventory", json::object(), ticket);
        ExpectError(reply, 503, "ServiceUnavailable", 1123);
        EXPECT_EQ(reply.body["status"], "ServiceUnavailable");
        EXPECT_EQ(reply.body["errorMessage"], "Down for a moment");
    }
    EXPECT_EQ(Call("GetUserInventory", json::object(), ticket).status, 200);
    // Other operations were never touched.
    EXPECT_EQ(Get("/admin/faults").body, json::array());
}

TEST_F(AdminTest, FaultWithoutCountLastsUntilCleared) {
    ASSERT_EQ(SetFault({{"Operation", "LoginWithCustomID"}, {"Error", "AccountNotFound"}}).status,
              200);
    for (int call = 0; call < 3; ++call) {
        // CreateAccount would make this login succeed, so AccountNotFound can come only from the
        // fault. Its code 1001 and status 400 were not in the request and follow from the name.
        ExpectError(Call("LoginWithCustomID",
                         {{"TitleId", "LOCAL"}, {"CustomId", "a"}, {"CreateAccount", true}}),
                    400, "AccountNotFound", 1001);
    }
    // A fault answers before anything else is checked.
    ExpectError(Post("/Client/LoginWithCustomID", "garbage"), 400, "AccountNotFound", 1001);
    ASSERT_EQ(Delete("/admin/faults").status, 200);
    EXPECT_EQ(Call("LoginWithCustomID",
                   {{"TitleId", "LOCAL"}, {"CustomId", "a"}, {"CreateAccount", true}})
                  .status,
              200);
}

TEST_F(AdminTest, KnownErrorNamesBringTheirOwnCodeAndStatus) {
    ASSERT_EQ(SetFault({{"Operation", "GetTitleData"}, {"Error", "ServiceUnavailable"}}).status,
              200);
    ExpectError(Call("GetTitleData", json::object(), TicketFor("p")), 503, "ServiceUnavailable",
                1123);
    // Set without clearing the previous fault on the same operation, so the newer one has to win.
    // No HttpStatus is given, and 400 is the default.
    ASSERT_EQ(SetFault({{"Operation", "GetTitleData"}, {"Error", "Throttled"}, {"ErrorCode", 1199}})
                  .status,
              200);
    ExpectError(Call("GetTitleData", json::object(), TicketFor("p")), 400, "Throttled", 1199);
}

TEST_F(AdminTest, DelayOnlyFaultAnswersLateThenNormally) {
    const std::string ticket = TicketFor("p");
    ASSERT_EQ(SetFault({{"Operation", "GetTitleData"}, {"DelayMs", 300}, {"Count", 1}}).status,
              200);
    // Started after the ticket and the fault are in place, so that their time cannot hide a
    // missing delay. Only a lower bound is checked, as a busy machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    const Reply late = Call("GetTitleData", json::object(), ticket);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(late.status, 200) << late.raw;
    EXPECT_EQ(Get("/admin/faults").body, json::array());
}

TEST_F(AdminTest, DroppedCallEndsItsConnectionWithoutAnAnswer) {
    const std::string ticket = TicketFor("p");
    ASSERT_EQ(SetFault({{"Operation", "GetTitleData"}, {"Drop", true}, {"Count", 1}}).status, 200);
    // Uses the HTTP client directly because the result itself matters here: it is empty when the
    // connection ends without a response. The message below dereferences it only when the
    // expectation fails, that is, when there is an answer.
    const auto dropped = Client()->Post("/Client/GetTitleData", {{"X-Authorization", ticket}}, "{}",
                                        "application/json");
    EXPECT_FALSE(dropped) << "answered " << dropped->status << ": " << dropped->body;
    EXPECT_EQ(Call("GetTitleData", json::object(), ticket).status, 200);
}

TEST_F(AdminTest, StopDoesNotWaitOutALongDelay) {
    const std::string ticket = TicketFor("p");
    ASSERT_EQ(SetFault({{"Operation", "GetTitleData"}, {"DelayMs", 600000}}).status, 200);
    // Port and certificate path are copied first, so the other thread never touches the backend
    // while this one stops it.
    const std::uint16_t port = Backend().Port();
    const std::string ca = Backend().CertificatePath().string();
    auto pending = std::async(std::launch::async, [&] {
        httplib::SSLClient client("127.0.0.1", port);
        client.set_ca_cert_path(ca);
        client.enable_server_certificate_verification(true);
        // Longer than the 60 s wait below, so the client giving up by itself cannot pass for a
        // prompt stop. The fault's own delay is 600 s.
        client.set_read_timeout(std::chrono::seconds(120));
        return client.Post("/Client/GetTitleData", {{"X-Authorization", ticket}}, "{}",
                           "application/json");
    });
    // Time for the call to reach its delay; should it not, it fails to connect, which passes too.
    std::this_thread::sleep_for(300ms);
    StopBackend();
    ASSERT_EQ(pending.wait_for(60s), std::future_status::ready);
    const auto result = pending.get();
    if (result) {
        EXPECT_EQ(result->status, 503);
    }
}

TEST_F(AdminTest, UnusableFaultsAreRefused) {
    // A fault needs a known operation and some effect: an error or a positive delay. An unknown
    // error name without a code, a code without a name, and a message alone are all refused.
    for (const json& fault :
         {json::array(), json{{"Error", "ServiceUnavailable"}},
          json{{"Operation", "NoSuchOperation"}, {"Error", "ServiceUnavailable"}},
          json{{"Operation", "GetTitleData"}}, json{{"Operation", "GetTitleData"}, {"DelayMs", 0}},
          json{{"Operation", "GetTitleData"}, {"DelayMs", -5}},
          json{{"Operation", "GetTitleData"}, {"Error", "MadeUp"}},
          json{{"Operation", "GetTitleData"}, {"ErrorCode", 4242}},
          json{{"Operation", "GetTitleData"}, {"Error", "ServiceUnavailable"}, {"HttpStatus", 200}},
          json{{"Operation", "GetTitleData"}, {"Error", "ServiceUnavailable"}, {"HttpStatus", 418}},
          // 2^32 + 400: not 400 once cut to an int.
          json{{"Operation", "GetTitleData"},
               {"Error", "ServiceUnavailable"},
               {"HttpStatus", 4294967696}},
          json{{"Operation", "GetTitleData"}, {"Error", "ServiceUnavailable"}, {"Count", 0}},
          json{{"Operation", "GetTitleData"}, {"Error", 5}},
          json{{"Operation", "GetTitleData"}, {"ErrorMessage", "only this"}}}) {
        const Reply reply = SetFault(fault);
        EXPECT_EQ(reply.status, 400) << fault;
        EXPECT_FALSE(reply.body.value("error", "").empty()) << fault << ": " << reply.raw;
    }
    EXPECT_EQ(Get("/admin/faults").body, json::array());
}

TEST(AdminLoopback, OnlyLoopbackPeersAreAdmitted) {
    struct Case {
        const char* address;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"127.1.2.3", true},
        {"127.255.255.254", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"0:0:0:0:0:0:0:1", true},
        {"128.0.0.1", false},
        {"126.255.255.255", false},
        {"10.0.0.1", false},
        {"192.168.1.20", false},
        {"0.0.0.0", false},
        {"::", false},
        {"::ffff:10.0.0.1", false},
        {"fe80::1", false},
        {"::2", false},
        {"localhost", false},
        {"", false},
        {"127.0.0.1 ", false},
        {"127.0.0.1.5", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(local_backend::IsLoopbackAddress(c.address), c.loopback) << c.address;
    }
}

} // namespace
} // namespace backend_test
