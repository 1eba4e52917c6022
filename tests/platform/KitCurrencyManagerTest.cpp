/*
 * Checks the currency manager's arithmetic, its writes to PlayerPrefs and its calls to a listener.
 * Manager() fills a store file and then creates the component, which takes its counts from there.
 * An installed factory gives it a RecordingListener that appends to g_reports. Tests then compare
 * the counts held in memory, the reports, and what is left after the store has been closed and
 * opened again. The store, the factory and the report list are shared by the whole process, so the
 * fixture resets them.
 */
#include "engine/GameObject.hpp"
#include "engine/PlayerPrefs.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "support/EngineTest.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::PlayerPrefs;
using kit::CurrencyManager;

// Every hook call of every manager, in order, as "gems +3", "lives -1", "created", ...
std::vector<std::string> g_reports;

class RecordingListener final : public kit::ICurrencyListener {
public:
    void OnCreated() override { g_reports.push_back("created"); }
    void OnFirstFrame() override { g_reports.push_back("first frame"); }
    void OnGemsChanged(int appliedDelta) override { Report("gems", appliedDelta); }
    void OnLivesChanged(int appliedDelta) override { Report("lives", appliedDelta); }

private:
    // Adds the plus sign by hand, since std::to_string writes only a minus: 3 becomes "gems +3"
    // and -1 becomes "lives -1".
    static void Report(const char* what, int delta) {
        g_reports.push_back(std::string(what) + (delta > 0 ? " +" : " ") + std::to_string(delta));
    }
};

class KitCurrencyManagerTest : public testing_support::EngineTest {
protected:
    KitCurrencyManagerTest() {
        CurrencyManager::SetListenerFactory([] { return std::make_unique<RecordingListener>(); });
    }
    // The factory and the store are static, so they would otherwise outlast this test and reach
    // the next one.
    ~KitCurrencyManagerTest() override {
        CurrencyManager::SetListenerFactory({});
        g_reports.clear();
        PlayerPrefs::Close();
    }

    // A manager over a store file holding the given counts, created in a running scene.
    CurrencyManager* Manager(const std::string& file, int gems, int lives) {
        Reopen(file);
        // The counts have to be stored before AddComponent, because the new manager starts from
        // what the store holds.
        PlayerPrefs::SetInt(CurrencyManager::GEMS_KEY, gems);
        PlayerPrefs::SetInt(CurrencyManager::LIVES_KEY, lives);
        PlayerPrefs::Save();
        // The scene is made once and reused, so in a test that calls this repeatedly the earlier
        // managers stay in it beside the new one.
        if (!m_scene.IsValid()) {
            m_scene = MakeScene();
        }
        return m_scene.CreateGameObject("CurrencyManager")->AddComponent<CurrencyManager>();
    }

    // Drops what is held in memory, so that only what was flushed is read back.
    void Reopen(const std::string& file) {
        PlayerPrefs::Close();
        // A failed ASSERT returns from this helper only; the calling test carries on, marked as
        // failed.
        ASSERT_TRUE(PlayerPrefs::Open(DataDir() / file));
    }

private:
    engine::Scene m_scene;
};

TEST_F(KitCurrencyManagerTest, OperationsApplyTheCapsFlushAndReportTheAppliedChange) {
    // Holds the counts stored at the start, the operation, then the counts and reports expected
    // afterwards. Empty reports stand for an operation that changes nothing.
    struct Case {
        const char* name;
        int gems;
        int lives;
        std::function<void(CurrencyManager&)> operation;
        int gemsAfter;
        int livesAfter;
        std::vector<std::string> reports;
    };
    // Gems and lives follow different rules. Spending 4 gems out of 3 is refused whole and leaves
    // 3, while spending 3 lives out of 2 takes what there is, giving 0 and "lives -2". Lives stop
    // at 5, so 4 + 2 reports +1. A stored 9 is already held as 5, so adding one more applies
    // nothing and reports nothing.
    const std::vector<Case> cases = {
        {"add gems", 10, 0, [](CurrencyManager& m) { m.AddGems(5); }, 15, 0, {"gems +5"}},
        {"reward shown", 0, 0, [](CurrencyManager& m) { m.ShowGemsReward(3); }, 3, 0, {"gems +3"}},
        {"spend gems", 10, 0, [](CurrencyManager& m) { m.SpendGems(4); }, 6, 0, {"gems -4"}},
        {"spend all gems", 4, 0, [](CurrencyManager& m) { m.SpendGems(4); }, 0, 0, {"gems -4"}},
        {"spend more gems than held", 3, 0, [](CurrencyManager& m) { m.SpendGems(4); }, 3, 0, {}},
        {"add no gems", 3, 0, [](CurrencyManager& m) { m.AddGems(0); }, 3, 0, {}},
        {"add negative gems", 3, 0, [](CurrencyManager& m) { m.AddGems(-2); }, 3, 0, {}},
        {"add lives under the cap",
         0,
         1,
         [](CurrencyManager& m) { m.AddLives(3); },
         0,
         4,
         {"lives +3"}},
        {"add lives over the cap",
         0,
         4,
         [](CurrencyManager& m) { m.AddLives(2); },
         0,
         5,
         {"lives +1"}},
        {"add lives at the cap", 0, 5, [](CurrencyManager& m) { m.AddLives(1); }, 0, 5, {}},
        {"spend a life", 0, 3, [](CurrencyManager& m) { m.SpendLives(1); }, 0, 2, {"lives -1"}},
        {"spend lives below 0",
         0,
         2,
         [](CurrencyManager& m) { m.SpendLives(3); },
         0,
         0,
         {"lives -2"}},
        {"spend a life with none", 0, 0, [](CurrencyManager& m) { m.SpendLives(1); }, 0, 0, {}},
        {"restore lives", 0, 2, [](CurrencyManager& m) { m.RestoreLives(); }, 0, 5, {"lives +3"}},
        {"restore full lives", 0, 5, [](CurrencyManager& m) { m.RestoreLives(); }, 0, 5, {}},
        {"stored lives over the cap", 0, 9, [](CurrencyManager& m) { m.AddLives(1); }, 0, 5, {}},
        {"two gains in a row",
         1,
         3,
         [](CurrencyManager& m) {
             // Two calls make two reports, which are not merged: 3 + 1 + 1 = 5.
             m.AddLives(1);
             m.AddLives(1);
         },
         1,
         5,
         {"lives +1", "lives +1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".sqlite";
        CurrencyManager* manager = Manager(file, c.gems, c.lives);
        // Drops the "created" report of the new manager, so that what remains comes from the
        // operation.
        g_reports.clear();

        c.operation(*manager);

        EXPECT_EQ(manager->Gems(), c.gemsAfter);
        EXPECT_EQ(manager->Lives(), c.livesAfter);
        EXPECT_EQ(g_reports, c.reports);
        // The store is checked only after a real change. With a stored 9 the manager holds 5 but
        // changes nothing, and the table does not say what the store should then contain.
        if (!c.reports.empty()) {
            Reopen(file);
            EXPECT_EQ(PlayerPrefs::GetInt(CurrencyManager::GEMS_KEY), c.gemsAfter);
            EXPECT_EQ(PlayerPrefs::GetInt(CurrencyManager::LIVES_KEY), c.livesAfter);
        }
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(KitCurrencyManagerTest, CountsDefaultToZeroWithoutStoredKeys) {
    ASSERT_TRUE(PlayerPrefs::Open(DataDir() / "empty.sqlite"));
    auto* manager =
        MakeScene().CreateGameObject("CurrencyManager")->AddComponent<CurrencyManager>();
    EXPECT_EQ(manager->Gems(), 0);
    EXPECT_EQ(manager->Lives(), 0);
    // With no gems held, spending is refused and the return value tells the caller so.
    EXPECT_FALSE(manager->SpendGems(1));
}

TEST_F(KitCurrencyManagerTest, CreationAndFirstFrameAreReportedOnce) {
    CurrencyManager* manager = Manager("prefs.sqlite", 0, 0);
    // "created" is reported during AddComponent, before any frame has run; "first frame" comes
    // once, however many frames follow.
    EXPECT_EQ(g_reports, std::vector<std::string>{"created"});
    RunFrames(3);
    manager->AddGems(1);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"created", "first frame", "gems +1"}));
}

TEST_F(KitCurrencyManagerTest, PauseQuitAndDisableKeepTheLivesWithoutReporting) {
    CurrencyManager* manager = Manager("prefs.sqlite", 0, 3);
    RunFrames(1);
    g_reports.clear();
    const auto livesFlushed = [&] {
        Reopen("prefs.sqlite");
        // The default of -1 marks a missing key, which a default of 0 could not tell from a stored
        // count of no lives.
        return PlayerPrefs::GetInt(CurrencyManager::LIVES_KEY, -1);
    };

    // With the key deleted, a 3 found later can only have come from the count the manager holds in
    // memory.
    PlayerPrefs::DeleteKey(CurrencyManager::LIVES_KEY);
    // Makes the deletion lasting, since livesFlushed reopens the file and would otherwise read the
    // old 3 again.
    PlayerPrefs::Save();
    manager->OnApplicationPause(false);
    EXPECT_EQ(livesFlushed(), -1) << "resuming keeps nothing";

    manager->OnApplicationPause(true);
    EXPECT_EQ(livesFlushed(), 3);

    PlayerPrefs::DeleteKey(CurrencyManager::LIVES_KEY);
    manager->OnApplicationQuit();
    EXPECT_EQ(livesFlushed(), 3);

    PlayerPrefs::DeleteKey(CurrencyManager::LIVES_KEY);
    // Disabling the component writes the lives as pausing and quitting do.
    manager->SetEnabled(false);
    EXPECT_EQ(livesFlushed(), 3);

    // Writing the held count back is not a change, so the listener hears nothing.
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(KitCurrencyManagerTest, ManagersWithoutAFactoryReportToNobody) {
    // Has to come before the manager is created, as a listener is already called during creation.
    CurrencyManager::SetListenerFactory({});
    CurrencyManager* manager = Manager("prefs.sqlite", 0, 0);
    RunFrames(1);
    manager->AddGems(2);
    EXPECT_TRUE(g_reports.empty());
    EXPECT_EQ(manager->Gems(), 2);
}

} // namespace
