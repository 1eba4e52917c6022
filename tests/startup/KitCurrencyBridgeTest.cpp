/*
 * Checks that the gems and lives a CurrencyManager really gains or loses are added to the pending
 * balances of the player's UserStruct, and that the record is then saved. The bridge is installed
 * before a manager exists; a manager takes the stored record when created and may swap it for the
 * data store's in its first frame, so the tests control what lies in each place at both moments.
 * PlayerPrefs, UserData and the data store are static and outlive a single case, hence the
 * reopening and clearing between steps.
 */
#include "startup/KitCurrencyBridge.hpp"

#include "backend/UserData.hpp"
#include "engine/GameObject.hpp"
#include "engine/PlayerPrefs.hpp"
#include "framework/core/DataController.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "support/EngineTest.hpp"

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::PlayerPrefs;
using kit::CurrencyManager;
using Project::Shared::Scripts::UserData;
using Project::Shared::Scripts::Structs::UserStruct;

// AccountInfo is optional and has to be created before its id can be set. The id tells the tests
// which record a manager started from.
UserStruct Record(const char* playFabId, int coins, int lives) {
    UserStruct record;
    record.AccountInfo.emplace().PlayFabId = playFabId;
    record.CoinToSendBalance = coins;
    record.LifeToSendBalance = lives;
    return record;
}

class KitCurrencyBridgeTest : public testing_support::EngineTest {
protected:
    KitCurrencyBridgeTest() { KitCurrencyBridge::Install(); }
    ~KitCurrencyBridgeTest() override {
        // The factory is static, so it is emptied here to keep the bridge off managers created by
        // later tests.
        CurrencyManager::SetListenerFactory({});
        PlayerPrefs::Close();
    }

    // Drops what is held in memory, so that only what was flushed is read back.
    void Reopen(const std::string& file) {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(DataDir() / file));
    }

    CurrencyManager* Manager(int gems, int lives) {
        // The amounts held are written before the component is created, so that it starts with
        // them. The managers of one test share a scene, made at the first call.
        PlayerPrefs::SetInt(CurrencyManager::GEMS_KEY, gems);
        PlayerPrefs::SetInt(CurrencyManager::LIVES_KEY, lives);
        if (!m_scene.IsValid()) {
            m_scene = MakeScene();
        }
        return m_scene.CreateGameObject("CurrencyManager")->AddComponent<CurrencyManager>();
    }

    static bool RecordSavedSince() {
        // Either place counts as a save, so the answer means something only after ForgetRecord has
        // emptied both.
        return UserData::PlayerHasData() ||
               Vantrel::DataController::GetAll().contains(typeid(UserStruct));
    }
    // Leaves no record behind, so that the next save shows.
    static void ForgetRecord() {
        UserData::ClearData();
        Vantrel::DataController::Remove<UserStruct>();
    }

private:
    engine::Scene m_scene;
};

TEST_F(KitCurrencyBridgeTest, AppliedChangesAddToThePendingBalancesAndSave) {
    // gems and lives are what the player holds, the balances what is pending before and after. The
    // balances after are compared only where a save is expected.
    struct Case {
        const char* name;
        int gems;
        int lives;
        int coinBalance;
        int lifeBalance;
        std::function<void(CurrencyManager&)> operations;
        bool saved;
        int coinBalanceAfter;
        int lifeBalanceAfter;
    };
    // What counts is the change applied, not the one asked for. With 4 lives held and a cap of 5,
    // adding 2 changes the balance by 1; spending 3 with 2 held changes it by -2; a refused
    // spending changes nothing and saves nothing.
    const std::vector<Case> cases = {
        {"spending 10 gems then gaining 3", 10, 0, 0, 0,
         [](CurrencyManager& m) {
             // 0 - 10 + 3 = -7: a pending balance is a difference and may go below zero.
             m.SpendGems(10);
             m.AddGems(3);
         },
         true, -7, 0},
        {"a gain adds to what is pending", 0, 0, -4, 0, [](CurrencyManager& m) { m.AddGems(3); },
         true, -1, 0},
        {"reward shown", 0, 0, 2, 0, [](CurrencyManager& m) { m.ShowGemsReward(5); }, true, 7, 0},
        {"refused gem spending", 3, 0, 2, 0, [](CurrencyManager& m) { m.SpendGems(4); }, false, 2,
         0},
        {"2 lives gained with 4 held", 0, 4, 0, 0, [](CurrencyManager& m) { m.AddLives(2); }, true,
         0, 1},
        {"lives gained at the cap", 0, 5, 0, 1, [](CurrencyManager& m) { m.AddLives(2); }, false, 0,
         1},
        {"restore with 2 held", 0, 2, 0, 0, [](CurrencyManager& m) { m.RestoreLives(); }, true, 0,
         3},
        {"a life spent", 0, 3, 0, 2, [](CurrencyManager& m) { m.SpendLives(1); }, true, 0, 1},
        {"3 lives spent with 2 held", 0, 2, 0, 0, [](CurrencyManager& m) { m.SpendLives(3); }, true,
         0, -2},
        {"a life spent with none", 0, 0, 0, 0, [](CurrencyManager& m) { m.SpendLives(1); }, false,
         0, 0},
        {"gems and lives together", 5, 1, 0, 0,
         [](CurrencyManager& m) {
             // The lives go from 1 to 0 and then up to the cap of 5, so their balance is -1 + 5 =
             // 4, beside -5 for the gems.
             m.SpendGems(5);
             m.SpendLives(1);
             m.RestoreLives();
         },
         true, -5, 4},
        {"pause, quit and disable", 5, 3, 1, 1,
         [](CurrencyManager& m) {
             // None of these calls changes an amount, so none may save.
             m.OnApplicationPause(true);
             m.OnApplicationPause(false);
             m.OnApplicationQuit();
             m.SetEnabled(false);
         },
         false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".sqlite";
        Reopen(file);
        // Stored before the manager is created, since that is when it reads the record.
        UserData::SaveData(Record("P1", c.coinBalance, c.lifeBalance));
        CurrencyManager* manager = Manager(c.gems, c.lives);
        // The first frame has to pass before the record is forgotten, as the manager may still
        // take the data store's record in it.
        RunFrames(1);
        ForgetRecord();
        // Flushes the emptied state, so that after reopening the file a record can only come from
        // the operations.
        PlayerPrefs::Save();

        c.operations(*manager);

        EXPECT_EQ(RecordSavedSince(), c.saved);
        if (c.saved) {
            EXPECT_EQ(Vantrel::DataController::Get<UserStruct>().CoinToSendBalance,
                      c.coinBalanceAfter);
            // The data store was checked first; reopening then shows that the save also reached
            // the file without a further flush from the test.
            Reopen(file);
            const UserStruct stored = UserData::GetData();
            EXPECT_EQ(stored.CoinToSendBalance, c.coinBalanceAfter);
            EXPECT_EQ(stored.LifeToSendBalance, c.lifeBalanceAfter);
            ASSERT_TRUE(stored.AccountInfo);
            EXPECT_EQ(stored.AccountInfo->PlayFabId, "P1") << "the rest of the record is kept";
        }
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(KitCurrencyBridgeTest, CreationTakesTheStoredRecordWithoutSaving) {
    Reopen("prefs.sqlite");
    UserData::SaveData(Record("stored", 5, 0));
    // The two records differ in balance and id, so the result shows which one the manager took.
    Vantrel::DataController::Add(Record("in memory", 100, 0));
    const std::string storedText = PlayerPrefs::GetString(UserData::PLAYER_DATA);

    CurrencyManager* manager = Manager(0, 0);
    EXPECT_EQ(PlayerPrefs::GetString(UserData::PLAYER_DATA), storedText);
    EXPECT_EQ(Vantrel::DataController::Get<UserStruct>().CoinToSendBalance, 100);

    // No frame has run, so the record read at creation still stands: 5 + 2 = 7, where the data
    // store's would give 102.
    manager->AddGems(2);
    const UserStruct saved = UserData::GetData();
    EXPECT_EQ(saved.CoinToSendBalance, 7);
    EXPECT_EQ(saved.AccountInfo->PlayFabId, "stored");
}

// With nothing saved in this process the data store has no record, and the one read at creation
// stands: an empty one would make the next gain overwrite the stored balances and account.
TEST_F(KitCurrencyBridgeTest, FirstFrameTakesTheDataStoresRecordWhenItHasOneWithoutSaving) {
    struct Case {
        const char* name;
        bool inStore;
        int coinBalanceAfter;
        const char* playFabIdAfter;
    };
    for (const Case& c : std::vector<Case>{{"a record in the data store", true, 102, "logged in"},
                                           {"none in the data store", false, 7, "stored"}}) {
        SCOPED_TRACE(c.name);
        Reopen(std::string(c.name) + ".sqlite");
        UserData::SaveData(Record("stored", 5, 0));
        // Both cases start with an empty data store, so that creation can only take the stored
        // record.
        Vantrel::DataController::Remove<UserStruct>();
        CurrencyManager* manager = Manager(0, 0);
        // A login between creation and the first frame leaves its record in the data store.
        if (c.inStore) {
            Vantrel::DataController::Add(Record("logged in", 100, 0));
        }
        const std::string storedText = PlayerPrefs::GetString(UserData::PLAYER_DATA);

        RunFrames(1);
        EXPECT_EQ(PlayerPrefs::GetString(UserData::PLAYER_DATA), storedText);
        // The first frame must not put a record into the data store by itself either.
        EXPECT_EQ(Vantrel::DataController::GetAll().contains(typeid(UserStruct)), c.inStore);

        // The gain shows which record is held: 100 + 2 = 102 from the data store, or 5 + 2 = 7
        // from the one read at creation.
        manager->AddGems(2);
        const UserStruct saved = UserData::GetData();
        EXPECT_EQ(saved.CoinToSendBalance, c.coinBalanceAfter);
        EXPECT_EQ(saved.AccountInfo ? saved.AccountInfo->PlayFabId : "", c.playFabIdAfter);
    }
}

TEST_F(KitCurrencyBridgeTest, EachManagerKeepsItsOwnRecord) {
    Reopen("prefs.sqlite");
    UserData::SaveData(Record("P1", 0, 0));
    CurrencyManager* first = Manager(10, 0);
    RunFrames(1);
    first->SpendGems(10);
    // Created after the first manager's save, so it begins at -10, and its gain of 3 makes -7.
    // Starting from the original record would give 3.
    CurrencyManager* second = Manager(0, 0);
    RunFrames(1);
    second->AddGems(3);
    EXPECT_EQ(UserData::GetData().CoinToSendBalance, -7)
        << "the new manager starts from the record the first one saved";
}

} // namespace
