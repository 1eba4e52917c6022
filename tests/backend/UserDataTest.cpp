/*
 * Checks how a player record is written to the preferences as JSON under the key "PD", read back,
 * cleared and, when it cannot be read, set aside. Saving also puts the record in the shared data
 * store, which clearing leaves alone. The fixture opens the preferences file before a test and
 * closes it afterwards. Reading an unreadable record gives the empty one, keeps the text under a
 * separate key and logs one error, even when the same text is read again.
 */
#include "backend/UserData.hpp"

#include "engine/PlayerPrefs.hpp"
#include "framework/core/DataController.hpp"
#include "support/EngineTest.hpp"

#include <nlohmann/json.hpp>

namespace {

using Project::Shared::Scripts::UserData;
using Project::Shared::Scripts::Structs::UserStruct;

class UserDataTest : public testing_support::EngineTest {
protected:
    UserDataTest() { engine::PlayerPrefs::Open(DataDir() / "prefs.sqlite"); }
    // The base class is torn down first, while the preferences are still open, and the file is
    // closed after that.
    void TearDown() override {
        EngineTest::TearDown();
        engine::PlayerPrefs::Close();
    }

    // UserStatistics and LifeSentChange stay unset, so that the tests also cover how a missing
    // part is stored. The numbers agree with each other: the change takes 50 by -10 to 40, the
    // same 40 the inventory holds under "GC".
    static UserStruct Sample() {
        UserStruct record;
        record.CoinToSendBalance = -10;
        record.LifeToSendBalance = 2;
        PlayFab::ClientModels::GetUserInventoryResult inventory;
        inventory.VirtualCurrency = {{"GC", 40}, {"LF", 5}, {"LV", 12}};
        record.UserInventory = inventory;
        PlayFab::ClientModels::UserAccountInfo account;
        account.PlayFabId = "0123456789ABCDEF";
        record.AccountInfo = account;
        record.CoinSentChange = UserStruct::SentChange{"0123456789ABCDEF", -10, 50, 40};
        return record;
    }
};

TEST_F(UserDataTest, NoRecordReadsAsTheEmptyOne) {
    EXPECT_FALSE(UserData::PlayerHasData());
    const UserStruct record = UserData::GetData();
    EXPECT_FALSE(record.AccountInfo || record.UserInventory || record.UserStatistics);
    EXPECT_EQ(record.CoinToSendBalance, 0);
    EXPECT_EQ(record.LifeToSendBalance, 0);
    // Reading alone must not put an empty record in the data store.
    EXPECT_FALSE(Vantrel::DataController::GetAll().contains(typeid(UserStruct)));
}

TEST_F(UserDataTest, StoredFormHasTheMemberNamesInFieldOrder) {
    UserData::SaveData(Sample());
    const std::string text = engine::PlayerPrefs::GetString("PD");
    EXPECT_EQ(text.find('\n'), std::string::npos) << "written without indentation";
    // ordered_json keeps the members in the order of the text, where plain json would sort them by
    // name and hide a change of order.
    const auto json = nlohmann::ordered_json::parse(text);
    std::vector<std::string> members;
    for (const auto& [name, value] : json.items()) {
        members.push_back(name);
    }
    EXPECT_EQ(members, (std::vector<std::string>{"AccountInfo", "UserInventory", "UserStatistics",
                                                 "CoinToSendBalance", "LifeToSendBalance",
                                                 "CoinSentChange", "LifeSentChange"}));
    EXPECT_TRUE(json["UserStatistics"].is_null());
    EXPECT_TRUE(json["LifeSentChange"].is_null());
    EXPECT_EQ(
        json["CoinSentChange"].dump(),
        R"({"PlayFabId":"0123456789ABCDEF","Amount":-10,"BalanceBefore":50,"BalanceAfter":40})");
    EXPECT_EQ(json["UserInventory"]["VirtualCurrency"]["LV"], 12);
    EXPECT_EQ(json["AccountInfo"]["PlayFabId"], "0123456789ABCDEF");
    EXPECT_EQ(json["CoinToSendBalance"], -10);
}

TEST_F(UserDataTest, SavedRecordReadsBackAfterAReopenAndIsInTheDataStore) {
    UserData::SaveData(Sample());
    // Closing and opening again drops what the open store held in memory, so the record has to
    // come from the file.
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::Open(DataDir() / "prefs.sqlite");
    const UserStruct back = UserData::GetData();
    EXPECT_EQ(back.CoinToSendBalance, -10);
    EXPECT_EQ(back.LifeToSendBalance, 2);
    ASSERT_TRUE(back.UserInventory);
    EXPECT_EQ(back.UserInventory->VirtualCurrency, Sample().UserInventory->VirtualCurrency);
    ASSERT_TRUE(back.CoinSentChange);
    EXPECT_EQ(back.CoinSentChange->BalanceAfter, 40);
    // The text form compares every stored member at once, including the ones left null.
    EXPECT_EQ(UserData::ToJson(back), UserData::ToJson(Sample()));
    EXPECT_EQ(Vantrel::DataController::Get<UserStruct>().CoinToSendBalance, -10);
}

TEST_F(UserDataTest, ClearDeletesTheStoredRecordButNotTheDataStoreCopy) {
    UserData::SaveData(Sample());
    UserData::ClearData();
    EXPECT_FALSE(UserData::PlayerHasData());
    EXPECT_EQ(UserData::GetData().CoinToSendBalance, 0);
    EXPECT_EQ(Vantrel::DataController::Get<UserStruct>().CoinToSendBalance, -10);
}

TEST_F(UserDataTest, UnreadableRecordIsKeptAsideAndTheEmptyRecordUsed) {
    // Three kinds of failure: not JSON at all, a member of the wrong type, and valid JSON that is
    // not an object.
    for (const std::string text : {"{not json", R"({"CoinToSendBalance": "ten"})", "[1, 2]"}) {
        // Removes the copy the previous text left under "PD.unreadable", so that each text starts
        // with that key free.
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetString("PD", text);
        const int errorsBefore = CountErrors();
        EXPECT_EQ(UserData::GetData().CoinToSendBalance, 0) << text;
        EXPECT_EQ(CountErrors(), errorsBefore + 1) << text;
        EXPECT_EQ(engine::PlayerPrefs::GetString("PD.unreadable"), text);
        UserData::GetData();
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("PD.unreadable.2")) << "the same text once";
        EXPECT_EQ(CountErrors(), errorsBefore + 1) << "and one error line for it";
    }
    // The loop's last text still sits under "PD.unreadable", so a different text has to go to the
    // next free key.
    engine::PlayerPrefs::SetString("PD", "{other garbage");
    UserData::GetData();
    EXPECT_EQ(engine::PlayerPrefs::GetString("PD.unreadable.2"), "{other garbage")
        << "an earlier copy is not overwritten";
    EXPECT_EQ(CountLog("kept under \"PD.unreadable.2\""), 1);
}

// A number is read only as a JSON integer of 32 bits: anything else would be sent as some other
// amount (3000000000 took 100 backend gems to -1294967196), so the record is unreadable as a whole.
// Records written before the sent changes existed lack them and read as before.
TEST_F(UserDataTest, NumberThatIsNotA32BitIntegerMakesTheRecordUnreadable) {
    struct Case {
        const char* member;
        const char* value;
        bool readable;
    };
    // The limits of a 32-bit integer are accepted, and one step below the minimum is refused.
    // "10.0" is refused although it is whole, because the parser reads it as a floating-point
    // number. null stands for no change in a sent change but is not a valid balance.
    const std::vector<Case> cases = {
        {"CoinToSendBalance", "2147483647", true},
        {"CoinToSendBalance", "-2147483648", true},
        {"CoinToSendBalance", "3000000000", false},
        {"CoinToSendBalance", "-2147483649", false},
        {"CoinToSendBalance", "1e10", false},
        {"CoinToSendBalance", "true", false},
        {"CoinToSendBalance", "-7.9", false},
        {"CoinToSendBalance", "10.0", false},
        {"CoinToSendBalance", "18446744073709551615", false},
        {"LifeToSendBalance", "3000000000", false},
        {"LifeToSendBalance", "-7.9", false},
        {"LifeToSendBalance", "null", false},
        {"CoinSentChange", R"({"PlayFabId":"P1","Amount":-3,"BalanceBefore":9,"BalanceAfter":6})",
         true},
        {"LifeSentChange", "null", true},
        {"LifeSentChange",
         R"({"PlayFabId":"P1","Amount":2,"BalanceBefore":0,"BalanceAfter":3000000000})", false},
        {"LifeSentChange", R"({"PlayFabId":"P1","Amount":2.5,"BalanceBefore":0,"BalanceAfter":2})",
         false},
        {"CoinSentChange", R"({"Amount":2,"BalanceBefore":0,"BalanceAfter":2})", false},
        {"CoinSentChange", "5", false},
    };
    for (const Case& c : cases) {
        // A valid AccountInfo goes into every text, so its absence from the result shows that the
        // whole record was dropped and not just the bad member.
        const std::string text = std::string(R"({"AccountInfo":{"PlayFabId":"P1"},")") + c.member +
                                 "\":" + c.value + "}";
        SCOPED_TRACE(text);
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetString("PD", text);
        ClearLog();
        const UserStruct record = UserData::GetData();
        EXPECT_EQ(CountErrors(), c.readable ? 0 : 1);
        EXPECT_EQ(engine::PlayerPrefs::HasKey("PD.unreadable"), !c.readable);
        EXPECT_EQ(record.AccountInfo.has_value(), c.readable);
        if (c.readable) {
            // Both sides go through the parser, so the comparison is of values and not of spacing
            // or member order.
            EXPECT_EQ(nlohmann::json::parse(UserData::ToJson(record))[c.member],
                      nlohmann::json::parse(c.value));
        } else {
            EXPECT_EQ(record.CoinToSendBalance, 0) << "nothing is sent from it";
            EXPECT_EQ(record.LifeToSendBalance, 0);
        }
    }
}

} // namespace
