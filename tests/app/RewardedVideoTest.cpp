// The rewarded videos in the "game" scene: the reward button pays the gems through the kit's
// currency manager into the pending balance, and a won level shows a video without a reward.
#include "ads/RewAdmobManager.hpp"
#include "app/scenes/Scenes.hpp"
#include "backend/UserData.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "platform/admob/AdNetwork.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/LevelManager.hpp"
#include "startup/KitCurrencyBridge.hpp"
#include "support/EngineTest.hpp"

namespace {

using GoogleMobileAds::Api::AdNetwork;
using Project::Shared::Scripts::UserData;

// Sets up two scenes, as in the running game: "Splash" holds the ad component and "game" the
// button and the level manager. The store is opened with 10 gems and the currency bridge installed
// before the game scene loads, so that what the scene builds finds both in place.
class RewardedVideoTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::PlayerPrefs::Open(DataDir() / "prefs.sqlite"));
        engine::PlayerPrefs::SetInt(kit::CurrencyManager::GEMS_KEY, 10);
        KitCurrencyBridge::Install();
        // The load delay of one second is what lets a test see the reward button before a video is
        // ready. The watch time of five seconds is what the won level's test waits out.
        GoogleMobileAds::Api::AdNetworkSettings settings;
        settings.loadDelaySeconds = 1;
        settings.watchSeconds = 5;
        AdNetwork::Current().Configure(settings);
        MakeScene("Splash").CreateGameObject("RewAdmobManager")->AddComponent<RewAdmobManager>();
        engine::SceneManager::RegisterScene("game", app::BuildGame);
        engine::SceneManager::LoadSceneAsync("game");
        ASSERT_TRUE(
            RunUntil([] { return engine::SceneManager::GetSceneByName("game").IsLoaded(); }, 10));
        m_game = engine::SceneManager::GetSceneByName("game");
    }
    void TearDown() override {
        // The base teardown goes first, while the store is still open and the listener factory
        // still set. Both are static state and would otherwise reach into the next test.
        EngineTest::TearDown();
        kit::CurrencyManager::SetListenerFactory({});
        engine::PlayerPrefs::Close();
    }

    engine::Button* RewardButton() const {
        return m_game.FindGameObject("RewardButton")->GetComponent<engine::Button>();
    }
    // Runs until no ad shows and every notification has been acted on.
    void Settle() {
        ASSERT_TRUE(RunUntil([] { return !AdNetwork::Current().Busy(); }, 100));
        RunFrames(1);
    }

    engine::Scene m_game;
};

// Follows one payment into two places: the gems go from 10 to 10 + 5 = 15, while the pending
// balance holds just the 5 that were earned, not the opening 10.
TEST_F(RewardedVideoTest, TheRewardButtonPaysTheGemsIntoThePendingBalance) {
    EXPECT_EQ(RewardButton()->Label(), "Assistir vídeo");
    EXPECT_FALSE(RewardButton()->IsInteractable()) << "no video is ready yet";
    ASSERT_TRUE(RunUntil([&] { return RewardButton()->IsInteractable(); }, 200));

    ASSERT_TRUE(RewardButton()->Click());
    // The frame lets the show get under way before the test ends it. Watch and Skip report whether
    // they could act, so asserting them catches a click that showed nothing.
    RunFrames(1);
    EXPECT_FALSE(RewardButton()->IsInteractable()) << "the video shows";
    ASSERT_TRUE(AdNetwork::Current().Watch());
    Settle();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kit::CurrencyManager::GEMS_KEY), 15);
    EXPECT_EQ(UserData::GetData().CoinToSendBalance, 5);

    // A skipped video pays nothing.
    ASSERT_TRUE(RunUntil([&] { return RewardButton()->IsInteractable(); }, 200));
    ASSERT_TRUE(RewardButton()->Click());
    RunFrames(1);
    ASSERT_TRUE(AdNetwork::Current().Skip());
    Settle();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kit::CurrencyManager::GEMS_KEY), 15);
    EXPECT_EQ(CountErrors(), 0);
}

// The network still reports its reward of 5 Gemas at the end, yet the balance stays at 10: a show
// on Win hands over no paying action, so the notification is logged and nothing more.
TEST_F(RewardedVideoTest, AWonLevelShowsAVideoWithoutAReward) {
    // Waits for a loaded video, since a win without one would have nothing to show.
    ASSERT_TRUE(RunUntil([&] { return RewardButton()->IsInteractable(); }, 200));
    auto* levels = m_game.FindGameObject("LevelManager")->GetComponent<kit::LevelManager>();
    levels->PrepareLevel(4);
    levels->SetGameStatus(kit::GameState::Playing);
    EXPECT_FALSE(AdNetwork::Current().IsShowing());
    levels->SetGameStatus(kit::GameState::Win);
    EXPECT_EQ(CountLog("show Admob rewarded video ads in Win"), 1);
    EXPECT_TRUE(AdNetwork::Current().IsShowing());
    // Setting Win a second time is no change of status and must not ask for another video.
    levels->SetGameStatus(kit::GameState::Win);
    EXPECT_EQ(CountLog("show Admob rewarded video ads in Win"), 1) << "it became Win once";
    RunSeconds(5.1); // played to its end
    Settle();
    EXPECT_EQ(CountLog("HandleRewardBasedVideoRewarded event received for 5 Gemas"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kit::CurrencyManager::GEMS_KEY), 10);
}

} // namespace
