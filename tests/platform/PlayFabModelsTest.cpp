/*
 * Checks how the models are read from JSON and written back, using hand-made backend answers and
 * no server. The constants build on each other, from an account and an item up to a whole login
 * answer, and ExpectRoundTrip sends them through a model and back. The tests after that pin the
 * exact text of partly filled models, what reading tolerates, and how a wrong type is refused with
 * its path. The shared data is const, so the tests can run in any order.
 */
#include "platform/playfab/PlayFabClientAPI.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace PlayFab::ClientModels;
using nlohmann::json;
using nlohmann::ordered_json;

// Each nested block is filled in, so one that is dropped or renamed on the way through the model
// shows up in the round trip. FirstLogin has milliseconds and the other times do not: times have
// to come back as the same text, not reformatted.
const json ACCOUNT = json::parse(R"({
    "PlayFabId": "ABCDEF0123456789",
    "Created": "2024-05-01T10:00:00Z",
    "Username": "ana",
    "TitleInfo": {
        "Created": "2024-05-01T10:00:00Z", "FirstLogin": "2024-05-01T10:00:00.123Z",
        "LastLogin": "2024-06-02T08:30:00Z", "DisplayName": "Ana", "AvatarUrl": "https://a/p.png",
        "isBanned": false, "Origination": "GooglePlayGames",
        "TitlePlayerAccount": {"Id": "7F00AA11", "Type": "title_player_account"}
    },
    "PrivateInfo": {"Email": "ana@example.com"},
    "CustomIdInfo": {"CustomId": "device-1"},
    "ServerCustomIdInfo": {"CustomId": "server-1"},
    "GoogleInfo": {"GoogleId": "1089", "GoogleEmail": "ana@example.com", "GoogleName": "Ana",
                   "GoogleLocale": "pt-BR", "GoogleGender": "female"},
    "GooglePlayGamesInfo": {"GooglePlayGamesPlayerId": "g-1",
                            "GooglePlayGamesPlayerDisplayName": "Ana",
                            "GooglePlayGamesPlayerAvatarImageUrl": "https://g/a.png"},
    "AndroidDeviceInfo": {"AndroidDeviceId": "android-1"},
    "IosDeviceInfo": {"IosDeviceId": "ios-1"}
})");

// The numbers sit at the edges of their ranges: RemainingUses is the lowest signed 32-bit value,
// UsesIncrementedBy the highest, and UnitPrice the highest unsigned one, which a signed field
// could not hold. BundleContents repeats "life" because duplicates and their order must survive.
const json ITEM = json::parse(R"({
    "ItemId": "life", "ItemInstanceId": "I-1", "ItemClass": "consumable", "CatalogVersion": "v1",
    "DisplayName": "Vida", "Annotation": "gift", "BundleParent": "I-0", "UnitCurrency": "GC",
    "PurchaseDate": "2024-05-01T10:00:00Z", "Expiration": "2024-06-01T10:00:00Z",
    "RemainingUses": -2147483648, "UsesIncrementedBy": 2147483647, "UnitPrice": 4294967295,
    "BundleContents": ["life", "life"], "CustomData": {"colour": "red"}
})");

// nlohmann turns a brace list into an object when each element is a pair that starts with a
// string, and into an array otherwise. So Inventory becomes an array of two objects. The second
// item has a price of 0, which must be written back as 0 and not be taken for unset.
const json INVENTORY = {{"Inventory", {ITEM, {{"ItemId", "gem"}, {"UnitPrice", 0}}}},
                        {"VirtualCurrency", {{"GC", 120}, {"LF", -3}}},
                        {"VirtualCurrencyRechargeTimes",
                         {{"LF",
                           {{"SecondsToRecharge", 1800},
                            {"RechargeTime", "2024-05-01T10:30:00Z"},
                            {"RechargeMax", 5}}}}}};

// Value goes below zero while Version reaches 4294967295, so the two need different 32-bit types,
// one signed and one unsigned.
const json STATISTICS = json::parse(R"({"Statistics": [
    {"StatisticName": "level", "Value": 12, "Version": 0},
    {"StatisticName": "score", "Value": -5, "Version": 4294967295}
]})");

// Copies parts of the constants above, so it must stay below them: namespace-scope objects in one
// file are initialised from top to bottom. The keys looked up must exist, since operator[] on a
// const json does not add missing ones. "progress" has a Permission and "flags" has none, which
// covers both forms of a record. The Value of "progress" is text that happens to hold JSON and has
// to stay a string.
const json PAYLOAD = {
    {"AccountInfo", ACCOUNT},
    {"UserInventory", INVENTORY["Inventory"]},
    {"UserVirtualCurrency", INVENTORY["VirtualCurrency"]},
    {"UserVirtualCurrencyRechargeTimes", INVENTORY["VirtualCurrencyRechargeTimes"]},
    {"UserData",
     {{"progress",
       {{"Value", "{\"stage\":3}"},
        {"LastUpdated", "2024-05-01T10:00:00Z"},
        {"Permission", "Private"}}}}},
    {"UserDataVersion", 7},
    {"UserReadOnlyData", {{"flags", {{"Value", "x"}, {"LastUpdated", "2024-05-01T10:00:00Z"}}}}},
    {"UserReadOnlyDataVersion", 0},
    {"TitleData", {{"banner", "on"}}},
    {"PlayerStatistics", STATISTICS["Statistics"]}};

// Contains PAYLOAD and therefore comes after it. The false flags matter: a writer that skipped
// false as if it were unset would lose NewlyCreated and fail the comparison.
const json LOGIN = {
    {"SessionTicket", "ABCDEF0123456789-T"},
    {"PlayFabId", "ABCDEF0123456789"},
    {"NewlyCreated", false},
    {"LastLoginTime", "2024-06-01T10:00:00Z"},
    {"EntityToken",
     {{"EntityToken", "E-T"},
      {"TokenExpiration", "2024-06-02T10:00:00Z"},
      {"Entity", {{"Id", "7F00AA11"}, {"Type", "title_player_account"}}}}},
    {"InfoResultPayload", PAYLOAD},
    {"SettingsForUser",
     {{"NeedsAttribution", false}, {"GatherDeviceInfo", true}, {"GatherFocusInfo", false}}}};

// Read, then written with both JSON types: every member the backend sent, and nothing else;
// and what was written reads back to the same model.
template <class Model>
void ExpectRoundTrip(const json& backend) {
    const auto model = backend.get<Model>();
    const ordered_json ordered = model;
    const json plain = model;
    // ordered_json keeps members in the order written, so it is converted to json first. The
    // comparison is then about names and values, not order, and a missing or an extra member makes
    // it fail.
    EXPECT_EQ(json(ordered), backend);
    EXPECT_EQ(plain, backend);
    // Goes through text instead of reading the JSON object directly, so numbers and strings are
    // also tested as the parser delivers them.
    EXPECT_TRUE(ordered_json::parse(ordered.dump()).get<Model>() == model);
    EXPECT_TRUE(json::parse(plain.dump()).get<Model>() == model);
}

TEST(PlayFabModelsTest, BackendRecordsRoundTrip) {
    // Each row pairs a document with the ExpectRoundTrip instance for its model, and std::function
    // gives those instances one type. The rows written out here cover what the constants lack:
    // balances of 0, and request flags where an empty UserDataKeys list must come back as an empty
    // list, not vanish.
    const std::vector<std::tuple<std::string, json, std::function<void(const json&)>>> cases = {
        {"UserAccountInfo", ACCOUNT, ExpectRoundTrip<UserAccountInfo>},
        {"GetUserInventoryResult", INVENTORY, ExpectRoundTrip<GetUserInventoryResult>},
        {"GetPlayerStatisticsResult", STATISTICS, ExpectRoundTrip<GetPlayerStatisticsResult>},
        {"LoginResult", LOGIN, ExpectRoundTrip<LoginResult>},
        {"GetPlayerCombinedInfoResult",
         {{"PlayFabId", "ABCDEF0123456789"}, {"InfoResultPayload", PAYLOAD}},
         ExpectRoundTrip<GetPlayerCombinedInfoResult>},
        {"ModifyUserVirtualCurrencyResult",
         {{"PlayFabId", "P"}, {"VirtualCurrency", "GC"}, {"BalanceChange", 0}, {"Balance", 0}},
         ExpectRoundTrip<ModifyUserVirtualCurrencyResult>},
        {"GetPlayerCombinedInfoRequest",
         json::parse(R"({"InfoRequestParameters": {"GetUserAccountInfo": true,
            "GetUserInventory": false, "GetUserVirtualCurrency": true, "GetUserData": true,
            "UserDataKeys": [], "GetUserReadOnlyData": false, "UserReadOnlyDataKeys": ["a"],
            "GetCharacterInventories": false, "GetCharacterList": false, "GetTitleData": true,
            "TitleDataKeys": ["b", "c"], "GetPlayerStatistics": true,
            "PlayerStatisticNames": ["level"], "GetPlayerProfile": false}, "PlayFabId": "P"})"),
         ExpectRoundTrip<GetPlayerCombinedInfoRequest>},
    };
    for (const auto& [name, backend, check] : cases) {
        // The checks fail inside a shared template, so the trace is what tells which row was being
        // tested.
        SCOPED_TRACE(name);
        check(backend);
    }
}

TEST(PlayFabModelsTest, WrittenMembersKeepTheWireNamesAndOrderAndLeaveOutUnsetOnes) {
    // The fields are set in a different order from the expected text, where TitleId comes first.
    // That shows the order comes from the model's writer and not from the assignments. SetEmail is
    // set to false and must still be written.
    LoginWithGoogleAccountRequest google;
    google.ServerAuthCode = "code";
    google.TitleId = "T";
    google.SetEmail = false;
    google.CreateAccount = true;
    UserTitleInfo title;
    // Created stays an empty string and is written all the same, while the other members that were
    // not set are left out.
    title.isBanned = true;
    GetUserInventoryResult inventory;
    inventory.VirtualCurrency["GC"] = 5;
    GetTitleDataRequest noKeys;
    // An empty list that is present differs from no list: this one writes {"Keys":[]}, while the
    // untouched request in the table writes {}.
    noKeys.Keys.emplace();
    LoginWithCustomIDRequest withInfo;
    // Once the parameters exist, all ten of their flags are written, even as false. The key lists
    // inside them were not set and stay out.
    withInfo.InfoRequestParameters.emplace();

    // The models become ordered_json when the table is built. Plain json would sort the names
    // alphabetically, and the order could not be checked.
    const std::vector<std::pair<ordered_json, std::string>> cases = {
        {google,
         R"({"TitleId":"T","ServerAuthCode":"code","CreateAccount":true,"SetEmail":false})"},
        {title, R"({"Created":"","isBanned":true})"},
        {inventory, R"({"VirtualCurrency":{"GC":5}})"},
        {GetTitleDataRequest{}, "{}"},
        {noKeys, R"({"Keys":[]})"},
        {GetUserInventoryRequest{}, "{}"},
        {LinkCustomIDResult{}, "{}"},
        {LinkCustomIDRequest{"d", {}}, R"({"CustomId":"d"})"},
        {GetPlayerCombinedInfoRequestParams{},
         R"({"GetUserAccountInfo":false,"GetUserInventory":false,"GetUserVirtualCurrency":false,)"
         R"("GetUserData":false,"GetUserReadOnlyData":false,"GetCharacterInventories":false,)"
         R"("GetCharacterList":false,"GetTitleData":false,"GetPlayerStatistics":false,)"
         R"("GetPlayerProfile":false})"},
        {withInfo, R"({"TitleId":"","InfoRequestParameters":{"GetUserAccountInfo":false,)"
                   R"("GetUserInventory":false,"GetUserVirtualCurrency":false,"GetUserData":false,)"
                   R"("GetUserReadOnlyData":false,"GetCharacterInventories":false,)"
                   R"("GetCharacterList":false,"GetTitleData":false,"GetPlayerStatistics":false,)"
                   R"("GetPlayerProfile":false}})"},
    };
    for (const auto& [written, expected] : cases) {
        EXPECT_EQ(written.dump(), expected);
        EXPECT_EQ(written.dump().find("SessionTicket"), std::string::npos);
    }
}

TEST(PlayFabModelsTest, ReadingTakesAnyOrderAndIgnoresUnknownAndNullMembers) {
    // Username is null and must read as unset. FacebookInfo and Extra have no counterpart in the
    // expected model, so they have to be skipped without an error. TitleInfo comes before Created
    // to show that order does not matter.
    const auto account = json::parse(R"({
        "FacebookInfo": {"FacebookId": "f"}, "Username": null,
        "TitleInfo": {"isBanned": true, "Extra": [1, 2], "Created": "2024-01-01T00:00:00Z"},
        "Created": "2023-01-01T00:00:00Z"
    })")
                             .get<UserAccountInfo>();
    // Comparing whole models also proves that nothing was set beyond these fields.
    UserAccountInfo expected;
    expected.Created = "2023-01-01T00:00:00Z";
    expected.TitleInfo.emplace();
    expected.TitleInfo->Created = "2024-01-01T00:00:00Z";
    expected.TitleInfo->isBanned = true;
    EXPECT_TRUE(account == expected);

    // JSON has one number type, so 125.0 is as whole as 125.
    const auto result = json::parse(R"({"Balance": 125.0, "BalanceChange": -5})")
                            .get<ModifyUserVirtualCurrencyResult>();
    // 125.0 is accepted because nothing is lost in making it 125. A value such as 1.5 is refused,
    // as the next test shows.
    EXPECT_EQ(result.Balance, 125);
    EXPECT_EQ(result.BalanceChange, -5);

    // Reading into a used model starts afresh.
    UserAccountInfo reused = account;
    json::parse(R"({"Created": "x"})").get_to(reused);
    // The old TitleInfo must be gone although the new text does not mention it. Otherwise data of
    // one account could linger in the next.
    EXPECT_FALSE(reused.TitleInfo);
}

TEST(PlayFabModelsTest, WrongMemberTypesAreRefusedWithTheirPathAndNoValue) {
    // The path joins member names and map keys with dots and gives array positions from zero in
    // brackets, as in "Inventory[1].UnitPrice". It is empty when the document itself has the wrong
    // type.
    struct Case {
        std::function<void(const json&)> read;
        std::string text;
        std::string path;
    };
    // Hides the model type, so that rows for different models fit in one table. The lambda is
    // mutable because get_to writes into its captured copy of the model.
    auto as = [](auto model) {
        return [model](const json& value) mutable { value.get_to(model); };
    };
    // The numbers lie just past a limit: 2147483648 is one more than a signed 32-bit value can
    // hold, 4294967296 one more than an unsigned one, and -1 is below zero for an unsigned price.
    // In the first Inventory row the empty item reads without complaint, so the error has to name
    // index 1.
    const std::vector<Case> cases = {
        {as(UserAccountInfo{}), R"({"TitleInfo": {"isBanned": "no"}})", "TitleInfo.isBanned"},
        {as(UserAccountInfo{}), R"({"Created": 20240501})", "Created"},
        {as(GetUserInventoryResult{}), R"({"Inventory": [{}, {"UnitPrice": -1}]})",
         "Inventory[1].UnitPrice"},
        {as(GetUserInventoryResult{}), R"({"Inventory": [{"BundleContents": ["a", 1]}]})",
         "Inventory[0].BundleContents[1]"},
        {as(GetUserInventoryResult{}), R"({"VirtualCurrency": {"GC": 1.5}})", "VirtualCurrency.GC"},
        {as(GetUserInventoryResult{}), R"({"VirtualCurrency": {"GC": 2147483648}})",
         "VirtualCurrency.GC"},
        {as(GetUserInventoryResult{}), R"({"VirtualCurrency": [1]})", "VirtualCurrency"},
        {as(GetPlayerStatisticsResult{}), R"({"Statistics": {}})", "Statistics"},
        {as(GetPlayerStatisticsResult{}), R"({"Statistics": [{"Version": 4294967296}]})",
         "Statistics[0].Version"},
        {as(GetPlayerStatisticsResult{}), "[]", ""},
        {as(LoginResult{}), R"({"EntityToken": {"Entity": {"Id": 7}}})", "EntityToken.Entity.Id"},
        {as(LoginResult{}), R"({"SessionTicket": ["SECRET-TICKET"]})", "SessionTicket"},
        {as(LoginResult{}), R"({"InfoResultPayload": {"UserData": {"k": {"Value": false}}}})",
         "InfoResultPayload.UserData.k.Value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            c.read(json::parse(c.text));
            // Records the failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "was read";
        } catch (const ModelReadError& error) {
            EXPECT_EQ(error.Path(), c.path);
            // The ticket row puts SECRET-TICKET where the wrong type is found. The message may say
            // where reading failed, but it must not quote what was there.
            EXPECT_EQ(std::string(error.what()).find("SECRET"), std::string::npos);
        }
    }
    // Callers that catch nlohmann's exceptions catch these too.
    EXPECT_THROW(json::parse(R"({"Created": 1})").get<UserAccountInfo>(),
                 nlohmann::json::exception);
}

} // namespace
