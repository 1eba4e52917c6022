// Linking custom ids, display names and GetPlayerCombinedInfo for oneself and for others.
#include "BackendHarness.hpp"

namespace backend_test {
namespace {

// Each test starts a backend of its own, so the player list holds just the accounts that the test
// makes, in the order in which they were made.
class AccountTest : public BackendTest {
protected:
    void SetUp() override { StartBackend(); }

    // The name is JSON and not a string so that tests can also send values of the wrong type.
    Reply Rename(const std::string& ticket, const json& name) {
        return Call("UpdateUserTitleDisplayName", {{"DisplayName", name}}, ticket);
    }

    // Tells which player a custom id belongs to by logging in with it. CreateAccount is not sent,
    // so the lookup does not ask for a new account.
    std::string Owner(const std::string& customId) {
        const Reply reply =
            Call("LoginWithCustomID", {{"TitleId", "LOCAL"}, {"CustomId", customId}});
        return reply.body["data"].value("PlayFabId", "");
    }

    json Info(const std::string& ticket, const json& body) {
        const Reply reply = Call("GetPlayerCombinedInfo", body, ticket);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_EQ(reply.status, 200) << reply.raw;
        return reply.body["data"];
    }
};

// An unclaimed id goes to the caller, and linking an id the caller already has succeeds again. An
// id of another player is refused unless ForceLink is true, in which case it moves.
TEST_F(AccountTest, LinkCustomIdToTheCallerOrTakeItWithForceLink) {
    const json alice = LoginCustom("alice-phone");
    const json bob = LoginCustom("bob-phone");
    const std::string aliceTicket = alice["SessionTicket"];

    const Reply linked = Call("LinkCustomID", {{"CustomId", "alice-tablet"}}, aliceTicket);
    ASSERT_EQ(linked.status, 200) << linked.raw;
    EXPECT_EQ(linked.body["data"], json::object());
    EXPECT_EQ(Owner("alice-tablet"), alice["PlayFabId"]);
    EXPECT_EQ(Call("LinkCustomID", {{"CustomId", "alice-tablet"}}, aliceTicket).status, 200);
    // ForceLink set to false does no harm here, since the id is already the caller's own.
    EXPECT_EQ(Call("LinkCustomID", {{"CustomId", "alice-phone"}, {"ForceLink", false}}, aliceTicket)
                  .status,
              200);

    // An explicit null counts as not forced, just like false.
    for (const json& force : {json(false), json(nullptr)}) {
        ExpectError(
            Call("LinkCustomID", {{"CustomId", "bob-phone"}, {"ForceLink", force}}, aliceTicket),
            400, "LinkedIdentifierAlreadyClaimed", 1184);
    }
    // The refused attempts must not have moved the id.
    EXPECT_EQ(Owner("bob-phone"), bob["PlayFabId"]);

    EXPECT_EQ(
        Call("LinkCustomID", {{"CustomId", "bob-phone"}, {"ForceLink", true}}, aliceTicket).status,
        200);
    EXPECT_EQ(Owner("bob-phone"), alice["PlayFabId"]);
    const json players = Get("/admin/players").body;
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0]["CustomIds"], (json{"alice-phone", "alice-tablet", "bob-phone"}));
    // Bob's account remains after losing its last custom id; it just has none left.
    EXPECT_EQ(players[1]["CustomIds"], json::array());

    // The first linked id stays the one shown.
    const json info =
        Info(aliceTicket, {{"InfoRequestParameters", {{"GetUserAccountInfo", true}}}});
    EXPECT_EQ(info["InfoResultPayload"]["AccountInfo"]["CustomIdInfo"]["CustomId"], "alice-phone");
}

// A name must have 3 to 25 characters. The cases sit on both sides of each limit, and some would
// turn out differently if bytes were counted: "Zé" has 3 bytes but is too short, and 25 times "ç"
// has 50 bytes but fits.
TEST_F(AccountTest, DisplayNameLengthCountsCharactersNotBytes) {
    const std::string ticket = TicketFor("p");
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"ab", false},
        {"abc", true},
        {std::string(25, 'x'), true},
        {std::string(26, 'x'), false},
        {"", false},
        {"Zé", false},                                              // 3 bytes, 2 characters
        {"ééé", true},                                              // 6 bytes, 3 characters
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true}, // three emoji, 12 bytes
        {[] {
             // The repeat constructor of std::string repeats a single char, and "ç" takes two
             // bytes in UTF-8, so the string is built in a loop.
             std::string s;
             for (int i = 0; i < 25; ++i) {
                 s += "ç";
             }
             return s;
         }(),
         true}, // 50 bytes, 25 characters
    };
    for (const Case& c : cases) {
        const Reply reply = Rename(ticket, c.name);
        if (c.valid) {
            EXPECT_EQ(reply.status, 200) << c.name << ": " << reply.raw;
            EXPECT_EQ(reply.body["data"]["DisplayName"], c.name);
        } else {
            ExpectInvalidParams(reply, "DisplayName");
        }
    }
    // Values that are not strings are refused as invalid parameters and not converted; the array
    // is refused although it holds a valid name.
    for (const json& wrong : {json(5), json::array({"abc"}), json(nullptr)}) {
        ExpectInvalidParams(Rename(ticket, wrong), "DisplayName");
    }
}

// The names contain "ã" and "Ã", so the comparison has to fold case beyond ASCII.
TEST_F(AccountTest, DisplayNamesAreUniqueWithoutRegardToCase) {
    const std::string alice = TicketFor("alice");
    const std::string bob = TicketFor("bob");
    ASSERT_EQ(Rename(alice, "Jogador").status, 200);
    // This second rename gives up "Jogador", which Bob takes further down in another case.
    ASSERT_EQ(Rename(alice, "João Silva").status, 200);
    ExpectError(Rename(bob, "JOÃO SILVA"), 400, "NameNotAvailable", 1058);
    ExpectError(Rename(bob, "joão silva"), 400, "NameNotAvailable", 1058);
    // The caller may change the case of its own name.
    const Reply own = Rename(alice, "JOÃO SILVA");
    ASSERT_EQ(own.status, 200) << own.raw;
    // A name given up is free again.
    EXPECT_EQ(Rename(bob, "jogador").status, 200);
    ASSERT_EQ(Rename(alice, "Alice").status, 200);
    EXPECT_EQ(Rename(bob, "João Silva").status, 200);

    const json players = Get("/admin/players").body;
    // Names are compared without case but kept as they were typed.
    EXPECT_EQ(players[0]["DisplayName"], "Alice");
    EXPECT_EQ(players[1]["DisplayName"], "João Silva");
}

// Each part of the payload appears when its flag is set. With no flags just the two version
// numbers are left.
TEST_F(AccountTest, CombinedInfoFollowsTheFlags) {
    const json login = LoginCustom("p");
    const std::string ticket = login["SessionTicket"];
    const json none = Info(ticket, {{"InfoRequestParameters", json::object()}});
    EXPECT_EQ(none["PlayFabId"], login["PlayFabId"]);
    EXPECT_EQ(none["InfoResultPayload"],
              (json{{"UserDataVersion", 0}, {"UserReadOnlyDataVersion", 0}}));

    const json all = Info(ticket, {{"InfoRequestParameters",
                                    {{"GetUserAccountInfo", true},
                                     {"GetUserInventory", true},
                                     {"GetUserVirtualCurrency", true},
                                     {"GetTitleData", true},
                                     {"TitleDataKeys", {"crossSelling", "absent"}},
                                     {"GetUserData", false}}}})["InfoResultPayload"];
    EXPECT_EQ(all["UserInventory"], json::array());
    // These are the balances that a new player starts with.
    EXPECT_EQ(all["UserVirtualCurrency"], (json{{"GC", 0}, {"LF", 5}, {"LV", 1}}));
    // Two keys were asked for, but "absent" does not exist in the title data and is left out
    // without an error.
    ASSERT_EQ(all["TitleData"].size(), 1u);
    EXPECT_TRUE(all["TitleData"].contains("crossSelling"));
    EXPECT_EQ(all["AccountInfo"]["PlayFabId"], login["PlayFabId"]);

    ExpectInvalidParams(Call("GetPlayerCombinedInfo", json::object(), ticket),
                        "InfoRequestParameters");
    // The string "yes" is not accepted as a boolean, and the error names the nested field by its
    // full path.
    ExpectInvalidParams(Call("GetPlayerCombinedInfo",
                             {{"InfoRequestParameters", {{"GetUserInventory", "yes"}}}}, ticket),
                        "InfoRequestParameters.GetUserInventory");
}

// Asking for another player's inventory and currency is not an error; those parts are just left
// out. The account info shrinks to the id and the display name, without the linked custom ids.
TEST_F(AccountTest, AnotherPlayersInfoIsOnlyWhatIsPublic) {
    const std::string alice = TicketFor("alice");
    const json bob = LoginCustom("bob");
    ASSERT_EQ(Rename(bob["SessionTicket"], "Bob").status, 200);
    const json everything{
        {"GetUserAccountInfo", true}, {"GetUserInventory", true}, {"GetUserVirtualCurrency", true}};
    const json info =
        Info(alice, {{"PlayFabId", bob["PlayFabId"]}, {"InfoRequestParameters", everything}});
    EXPECT_EQ(info["PlayFabId"], bob["PlayFabId"]);
    // The whole payload is compared, so one extra field about Bob would fail the test.
    EXPECT_EQ(info["InfoResultPayload"],
              (json{{"AccountInfo",
                     {{"PlayFabId", bob["PlayFabId"]}, {"TitleInfo", {{"DisplayName", "Bob"}}}}},
                    {"UserDataVersion", 0},
                    {"UserReadOnlyDataVersion", 0}}));

    // An id that belongs to no player gives an error and not an empty result.
    ExpectError(Call("GetPlayerCombinedInfo",
                     {{"PlayFabId", "0000000000000000"}, {"InfoRequestParameters", everything}},
                     alice),
                400, "AccountNotFound", 1001);
}

} // namespace
} // namespace backend_test
