// The rewarded videos in the "game" scene: the reward button pays the gems through the kit's
// currency manager into the pending balance, a video shows on a panel over everything whose close
// button skips it, and a won level shows a video without a reward.
#include "ads/RewAdmobManager.hpp"
#include "app/OnScreen.hpp"
#include "app/scenes/Scenes.hpp"
#include "backend/UserData.hpp"
#include "engine/AudioSource.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "platform/admob/AdNetwork.hpp"
#include "platform/admob/AdPanel.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/LevelManager.hpp"
#include "startup/KitCurrencyBridge.hpp"
#include "support/EngineTest.hpp"

namespace {

using GoogleMobileAds::Api::AdNetwork;
using GoogleMobileAds::Api::AdPanel;
using Project::Shared::Scripts::UserData;

// Each test starts with 10 gems, a fake ad network with short times and the loaded "game" scene,
// then taps the reward button and reads the effect from the store, the pending balance, the log
// and the panel. A video that pays leaves 15 gems, one that doesn't leaves 10.
class RewardedVideoTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test's body from running, so the tests can count on
        // an open store and a loaded scene.
        ASSERT_TRUE(engine::PlayerPrefs::Open(DataDir() / "prefs.sqlite"));
        engine::PlayerPrefs::SetInt(kit::CurrencyManager::GEMS_KEY, 10);
        KitCurrencyBridge::Install();
        GoogleMobileAds::Api::AdNetworkSettings settings;
        // A video is ready a second after it is asked for and plays for five, which is why the
        // tests below run 5.1 seconds to see one end by itself.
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
        // The base class tears down while the store is still open. The listener factory and the
        // store are reached through static calls, so left in place they would carry over into the
        // next test.
        EngineTest::TearDown();
        kit::CurrencyManager::SetListenerFactory({});
        engine::PlayerPrefs::Close();
    }

    engine::Button* RewardButton() const {
        return m_game.FindGameObject("RewardButton")->GetComponent<engine::Button>();
    }
    // Runs until no ad shows and every notification has been acted on.
    void Settle() {
        // A failed ASSERT here leaves only this helper, not the test that called it. The frame
        // after the wait gives the notifications their turn, so gems are read only after Settle.
        ASSERT_TRUE(RunUntil([] { return !AdNetwork::Current().Busy(); }, 100));
        RunFrames(1);
    }

    // Of the objects kept across scenes, where the video's panel is.
    static engine::GameObject* Kept(const char* name) {
        return engine::SceneManager::GetPersistentScene().FindGameObject(name);
    }
    // The video's panel, or null when none shows.
    static engine::GameObject* Panel() { return Kept(AdPanel::OBJECT_NAME); }
    // Looks the object up without a null check, so it is for use only while the panel shows.
    static std::string TextOf(const char* name) {
        return Kept(name)->GetComponent<engine::Text>()->GetText();
    }

    engine::Scene m_game;
};

TEST_F(RewardedVideoTest, TheRewardButtonPaysTheGemsIntoThePendingBalance) {
    EXPECT_EQ(RewardButton()->Label(), "Assistir vídeo");
    EXPECT_FALSE(RewardButton()->IsInteractable()) << "no video is ready yet";
    ASSERT_TRUE(RunUntil([&] { return RewardButton()->IsInteractable(); }, 200));

    ASSERT_TRUE(RewardButton()->Click());
    RunFrames(1);
    EXPECT_FALSE(RewardButton()->IsInteractable()) << "the video shows";
    // Ends the video as watched without running its five seconds.
    ASSERT_TRUE(AdNetwork::Current().Watch());
    Settle();
    // The 10 gems from SetUp and the reward of 5 make 15, while the pending balance holds only the
    // 5 earned here.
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

TEST_F(RewardedVideoTest, AVideoShowsOnAPanelOverEverythingWhoseCloseButtonSkipsIt) {
    ASSERT_TRUE(RunUntil([&] { return RewardButton()->IsInteractable(); }, 200));
    EXPECT_EQ(Panel(), nullptr);
    ASSERT_TRUE(RewardButton()->Click());
    // No frame runs between the tap and this check: the panel has to be there when Click returns.
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(TextOf("Sponsored"), "Vídeo patrocinado");
    EXPECT_EQ(TextOf("Countdown"), "Recompensa em 5 s");
    EXPECT_TRUE(Panel()->GetComponent<engine::AudioSource>()->IsPlaying()) << "its own tune";
    RunSeconds(2.5);
    // After 2.5 of the 5 seconds 2.5 are left and the text says 3, so the countdown rounds up.
    EXPECT_EQ(TextOf("Countdown"), "Recompensa em 3 s");
    // It covers the map: nothing below takes taps, and the pictures move.
    engine::GameObject* close = Kept("CloseButton");
    EXPECT_TRUE(app::OnScreen::TakesTaps(*close->GetComponent<engine::Button>()));
    EXPECT_FALSE(app::OnScreen::TakesTaps(
        *m_game.FindGameObject("PowerUpsButton")->GetComponent<engine::Button>()));
    auto* gem = static_cast<engine::RectTransform*>(Kept("Gem1")->GetTransform());
    // A copy of the position, so that the gem's later moves can't change what it is compared with.
    const engine::Vector2 before = gem->AnchoredPosition;
    RunFrames(5);
    EXPECT_NE(gem->AnchoredPosition.Get(), before);

    ASSERT_TRUE(close->GetComponent<engine::Button>()->Click());
    // The video stops showing within the tap itself, while the panel is looked for only after
    // Settle.
    EXPECT_FALSE(AdNetwork::Current().IsShowing());
    Settle();
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(CountLog("HandleRewardBasedVideoClosed event received"), 1);
    EXPECT_EQ(CountLog("HandleRewardBasedVideoRewarded"), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kit::CurrencyManager::GEMS_KEY), 10) << "no reward";
    EXPECT_EQ(UserData::GetData().CoinToSendBalance, 0);

    // A video watched to its end closes its panel too.
    ASSERT_TRUE(RunUntil([&] { return RewardButton()->IsInteractable(); }, 200));
    ASSERT_TRUE(RewardButton()->Click());
    RunSeconds(5.1);
    Settle();
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kit::CurrencyManager::GEMS_KEY), 15);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(RewardedVideoTest, AWonLevelShowsAVideoWithoutAReward) {
    ASSERT_TRUE(RunUntil([&] { return RewardButton()->IsInteractable(); }, 200));
    auto* levels = m_game.FindGameObject("LevelManager")->GetComponent<kit::LevelManager>();
    levels->PrepareLevel(4);
    levels->SetGameStatus(kit::GameState::Playing);
    EXPECT_FALSE(AdNetwork::Current().IsShowing());
    levels->SetGameStatus(kit::GameState::Win);
    EXPECT_EQ(CountLog("show Admob rewarded video ads in Win"), 1);
    EXPECT_TRUE(AdNetwork::Current().IsShowing());
    // Setting Win a second time changes nothing, so the video hangs on the change into Win and not
    // on each call.
    levels->SetGameStatus(kit::GameState::Win);
    EXPECT_EQ(CountLog("show Admob rewarded video ads in Win"), 1) << "it became Win once";
    RunSeconds(5.1); // played to its end
    Settle();
    // The reward event does arrive at the end of this video. That the gems stay at 10 shows that
    // the event alone doesn't pay: it pays only for a video started from the reward button.
    EXPECT_EQ(CountLog("HandleRewardBasedVideoRewarded event received for 5 Gemas"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kit::CurrencyManager::GEMS_KEY), 10);
}

} // namespace
