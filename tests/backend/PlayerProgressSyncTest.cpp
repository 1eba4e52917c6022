// The synchronisation's pending changes against the local backend, driven by the Google sign-in
// scene, which logs in with the device and synchronises on every opening; a new opening with the
// store reopened and the data store emptied stands for the next start of the application.
#include "backend/PlayerProgressSync.hpp"

#include "app/scenes/Scenes.hpp"
#include "backend/UserData.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "framework/core/DataController.hpp"
#include "platform/playfab/PlayFabSettings.hpp"
#include "support/Dialogs.hpp"
#include "support/ShellBackendTest.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace {

using engine::PlayerPrefs;
using Project::Shared::Scripts::UserData;
using Project::Shared::Scripts::Structs::UserStruct;
using testing_support::FindOpenDialog;

// Real time passes on the backend's side while the simulated frames run.
constexpr int REAL_TIME_FRAMES = 2'000'000;

class PlayerProgressSyncTest : public backend_test::ShellBackendTest {
protected:
    PlayerProgressSyncTest() {
        PlayerPrefs::Open(DataDir() / "prefs.sqlite");
        engine::SceneManager::RegisterScene("GoogleSignIn", app::BuildGoogleSignIn);
        engine::SceneManager::RegisterScene("GenericModal", app::BuildGenericModal);
    }
    void TearDown() override {
        ShellBackendTest::TearDown();
        PlayerPrefs::Close();
    }

    // A start of the application: only what was flushed is left, and nothing was saved in this
    // process yet. True once the synchronisation wrote the local counts or showed its error.
    bool Start() {
        PlayerPrefs::Close();
        EXPECT_TRUE(PlayerPrefs::Open(DataDir() / "prefs.sqlite"));
        Vantrel::DataController::Remove<UserStruct>();
        PlayerPrefs::DeleteKey("Gems");
        const auto loading = engine::SceneManager::LoadSceneAsync("GoogleSignIn");
        return RunUntil([&] { return loading->IsDone(); }, 10) &&
               RunUntil([] { return PlayerPrefs::HasKey("Gems") || FindOpenDialog(); },
                        REAL_TIME_FRAMES);
    }

    int Balance(const std::string& code) {
        return Players()[0]["VirtualCurrency"][code].get<int>();
    }
};

// The answer comes after the client's time-out, so the device never learns that the backend
// committed the change; the next start must not send it again.
TEST_F(PlayerProgressSyncTest, AChangeCommittedAfterTheTimeOutIsNotSentAgain) {
    struct Case {
        const char* operation;
        const char* code;
        int pending;
        int before;
        int after;
    };
    for (const Case& c : {Case{"AddUserVirtualCurrency", "GC", 10, 100, 110},
                          Case{"SubtractUserVirtualCurrency", "LF", -2, 5, 3}}) {
        SCOPED_TRACE(c.operation);
        SetBalances(DEVICE_ID, {{"GC", 100}, {"LF", 5}});
        UserStruct record;
        (std::string(c.code) == "GC" ? record.CoinToSendBalance : record.LifeToSendBalance) =
            c.pending;
        UserData::SaveData(record);
        PlayFab::PlayFabSettings::RequestTimeoutSeconds = 1;
        local_backend::Fault late;
        late.delay = std::chrono::milliseconds(1500);
        late.remaining = 1;
        Backend().SetFault(c.operation, late);

        ASSERT_TRUE(Start());
        ASSERT_TRUE(FindOpenDialog()) << "the client gave up";
        ASSERT_TRUE(RunUntil([&] { return Balance(c.code) == c.after; }, REAL_TIME_FRAMES))
            << "the backend committed";

        ASSERT_TRUE(Start());
        EXPECT_FALSE(FindOpenDialog());
        EXPECT_EQ(Balance(c.code), c.after) << "applied once";
        EXPECT_EQ(PlayerPrefs::GetInt(std::string(c.code) == "GC" ? "Gems" : "Lifes"), c.after);
        const UserStruct stored = UserData::GetData();
        EXPECT_EQ(stored.CoinToSendBalance, 0);
        EXPECT_EQ(stored.LifeToSendBalance, 0);
    }
}

// A change saved as sent whose answer never came (a kill, a time-out) is settled by the balance
// the next login reports: taken as arrived only at exactly the balance it leads to, for the same
// player; any other balance sends it again, with an error line when that balance is not the one
// before it either.
TEST_F(PlayerProgressSyncTest, ASavedChangeIsSettledByTheBalanceTheLoginReports) {
    struct Case {
        const char* name;
        const char* code;
        bool samePlayer;
        int amount;
        int before;
        int after;
        int atLogin;
        int backendAfter;
        int errors;
    };
    const std::vector<Case> cases = {
        {"a gain that arrived", "GC", true, 10, 100, 110, 110, 110, 0},
        {"a gain that did not", "GC", true, 10, 100, 110, 100, 110, 0},
        {"a balance moved for another reason too", "GC", true, 10, 100, 110, 105, 115, 1},
        {"a gain sent for another player", "GC", false, 10, 100, 110, 110, 120, 1},
        {"a spending of lives that arrived", "LF", true, -2, 5, 3, 3, 3, 0},
        {"a spending of lives that did not", "LF", true, -2, 5, 3, 5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBalances(DEVICE_ID, {{c.code, c.atLogin}});
        const std::string player = Players()[0]["PlayFabId"];
        UserStruct record;
        const UserStruct::SentChange sent{c.samePlayer ? player : "0000000000000000", c.amount,
                                          c.before, c.after};
        if (std::string(c.code) == "GC") {
            record.CoinToSendBalance = c.amount;
            record.CoinSentChange = sent;
        } else {
            record.LifeToSendBalance = c.amount;
            record.LifeSentChange = sent;
        }
        UserData::SaveData(record);
        ClearLog();

        ASSERT_TRUE(Start());
        EXPECT_FALSE(FindOpenDialog());
        EXPECT_EQ(Balance(c.code), c.backendAfter);
        EXPECT_EQ(CountErrors(), c.errors);
        const UserStruct stored = UserData::GetData();
        EXPECT_EQ(stored.CoinToSendBalance + stored.LifeToSendBalance, 0);
        EXPECT_FALSE(stored.CoinSentChange || stored.LifeSentChange);
    }
}

} // namespace
