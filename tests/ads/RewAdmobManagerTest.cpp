// The rewarded video ad component against the simulated ad network: the ad unit, which handler
// each notification reaches, one ad kept loaded, the reward action run on the main thread, the
// reloads, the back-off after failed loads and the single instance.
#include "ads/RewAdmobManager.hpp"

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "platform/admob/AdNetwork.hpp"
#include "platform/kit/AdsManager.hpp"
#include "support/EngineTest.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using GoogleMobileAds::Api::AdNetwork;
using GoogleMobileAds::Api::AdNetworkSettings;

constexpr const char* LOADED = "HandleRewardBasedVideoLoaded event received";
constexpr const char* FAILED = "HandleRewardBasedVideoFailedToLoad event received with message: ";
constexpr const char* NOT_AVAILABLE = "admob Video ads not available.....";
constexpr const char* OPENED = "HandleRewardBasedVideoOpened event received";
constexpr const char* REWARDED = "HandleRewardBasedVideoRewarded event received for ";
constexpr const char* CLOSED = "HandleRewardBasedVideoClosed event received";
constexpr const char* LEFT = "HandleRewardBasedVideoLeftApplication event received";

class RewAdmobManagerTest : public testing_support::EngineTest {
protected:
    void Configure(double fillRate) {
        AdNetworkSettings settings;
        settings.fillRate = fillRate;
        settings.loadDelaySeconds = 1;
        settings.watchSeconds = 5;
        settings.seed = 1;
        AdNetwork::Current().Configure(settings);
    }

    RewAdmobManager* Create(const char* scene = "Splash") {
        engine::Scene made = MakeScene(scene);
        return made.CreateGameObject("RewAdmobManager")->AddComponent<RewAdmobManager>();
    }

    // The component with its first ad loaded and every notification raised.
    RewAdmobManager* Ready() {
        Configure(1);
        RewAdmobManager* manager = Create();
        EXPECT_TRUE(RunUntil([&] { return manager->IsRewardedAdIsLoaded(); }, 200));
        RunFrames(2);
        return manager;
    }

    // Runs until no ad shows and every notification has been acted on.
    void Settle() {
        ASSERT_TRUE(RunUntil([] { return !AdNetwork::Current().Busy(); }, 100));
        RunFrames(1);
    }
};

// One step of the ad's life at a time, each followed by the loads it asks for: the lines of the
// handlers that ran, in any order. The started handler is subscribed to nothing.
TEST_F(RewAdmobManagerTest,
       TheAdIsTheKitsUnitWithOurPlacementAndEachNotificationReachesItsHandler) {
    Configure(1);
    RewAdmobManager* manager = Create();
    RunFrames(1);
    ASSERT_TRUE(manager->rewardBasedVideo);
    EXPECT_EQ(manager->rewardBasedVideo->AdUnitId(),
              kit::AdsManager::RewardedUnitIdAndroid + "match_rewarded_extra_time");
    AdNetwork& network = AdNetwork::Current();
    const std::string rewarded = std::string(REWARDED) + "5 Gemas";
    const struct {
        const char* raised;
        std::function<void()> act;
        std::vector<std::string> lines;
    } steps[] = {
        {"loaded, for the first frame's request", [] {}, {LOADED}},
        {"opening", [&] { manager->ShowRewardedAd({}); }, {OPENED}},
        {"failed to show, over the ad showing", [&] { manager->rewardBasedVideo->Show(); }, {LEFT}},
        {"user earned reward, then closed",
         [&] { network.Watch(); },
         {rewarded, CLOSED, LOADED, LOADED}},
        {"opening, then closed",
         [&] {
             manager->ShowRewardedAd({});
             network.Skip();
         },
         {OPENED, CLOSED, LOADED}},
        {"failed to load",
         [&] {
             Configure(0);
             manager->RequestRewardBasedVideo();
         },
         {std::string(FAILED) + "No fill"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.raised);
        ClearLog();
        step.act();
        RunSeconds(1.2);
        RunFrames(2);
        std::vector<std::string> handled;
        for (const auto& line : LogLines()) {
            if (line.text.starts_with("Handle")) {
                handled.push_back(line.text);
            }
        }
        std::vector<std::string> expected = step.lines;
        std::sort(handled.begin(), handled.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(handled, expected);
    }
}

TEST_F(RewAdmobManagerTest, AShowBeforeTheFirstAdHasLoadedOnlySaysSo) {
    Configure(1);
    RewAdmobManager* manager = Create();
    int rewards = 0;
    manager->ShowRewardedAd([&] { ++rewards; });
    RunFrames(1);
    manager->ShowRewardedAd([&] { ++rewards; });
    EXPECT_EQ(CountLog(NOT_AVAILABLE), 2);
    EXPECT_FALSE(AdNetwork::Current().IsShowing());
    RunSeconds(1.2);
    Settle();
    EXPECT_EQ(CountLog(LOADED), 1) << "the shows asked for no load of their own";
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(manager->IsRewardedAdIsLoaded());
    EXPECT_EQ(CountErrors(), 0);
}

// The reward's notification comes on the ad network's thread; the action, once, on the main one;
// then the reward and the close each ask for the next ad.
TEST_F(RewAdmobManagerTest, TheRewardActionRunsOnceOnTheMainThreadAndTwoLoadsFollow) {
    RewAdmobManager* manager = Ready();
    std::mutex mutex;
    std::optional<std::thread::id> notifiedOn;
    manager->rewardBasedVideo->OnUserEarnedReward.Add(
        [&](GoogleMobileAds::Api::RewardedAd&, const GoogleMobileAds::Api::Reward&) {
            std::lock_guard lock(mutex);
            notifiedOn = std::this_thread::get_id();
        });
    std::vector<std::thread::id> actionOn;
    ClearLog();

    manager->ShowRewardedAd([&] { actionOn.push_back(std::this_thread::get_id()); });
    EXPECT_FALSE(manager->IsRewardedAdIsLoaded());
    RunFrames(1);
    ASSERT_TRUE(AdNetwork::Current().Watch());
    Settle();
    ASSERT_EQ(actionOn.size(), 1u);
    EXPECT_EQ(actionOn[0], std::this_thread::get_id());
    {
        std::lock_guard lock(mutex);
        ASSERT_TRUE(notifiedOn);
        EXPECT_NE(*notifiedOn, std::this_thread::get_id());
    }
    EXPECT_EQ(CountLog(OPENED), 1);
    EXPECT_EQ(CountLog(std::string(REWARDED) + "5 Gemas"), 1);
    EXPECT_EQ(CountLog(CLOSED), 1);

    RunSeconds(1.1);
    Settle();
    EXPECT_EQ(CountLog(LOADED), 2);
    EXPECT_TRUE(manager->IsRewardedAdIsLoaded());
    EXPECT_EQ(actionOn.size(), 1u);
}

TEST_F(RewAdmobManagerTest, WithoutAnActionOrARewardOnlyTheLinesAndTheNextLoadsFollow) {
    const struct {
        const char* name;
        bool watched;
        int rewardLines;
        int loads;
    } cases[] = {{"empty action, watched", true, 1, 2}, {"skipped", false, 0, 1}};
    RewAdmobManager* manager = Ready();
    int earlier = 0;
    manager->resultCallback = [&] { ++earlier; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        manager->ShowRewardedAd({});
        EXPECT_FALSE(manager->resultCallback) << "the show replaced the earlier action";
        RunFrames(1);
        ASSERT_TRUE(c.watched ? AdNetwork::Current().Watch() : AdNetwork::Current().Skip());
        Settle();
        RunSeconds(1.1);
        Settle();
        EXPECT_EQ(CountLog("HandleRewardBasedVideoRewarded event received"), c.rewardLines);
        EXPECT_EQ(CountLog(LOADED), c.loads);
        EXPECT_EQ(earlier, 0);
        ASSERT_TRUE(manager->IsRewardedAdIsLoaded());
    }
}

// Each failed load waits twice as long as the one before, up to a minute; after the minute's
// try fails nothing more is asked for until a show request, which starts the tries over.
TEST_F(RewAdmobManagerTest, FailedLoadsAreTriedAgainWithABoundedBackOff) {
    Configure(0);
    RewAdmobManager* manager = Create();
    std::vector<double> failedAt;
    const double start = Runtime().RealtimeSinceStartup();
    ASSERT_TRUE(RunUntil(
        [&] {
            if (CountLog(FAILED) > static_cast<int>(failedAt.size())) {
                failedAt.push_back(Runtime().RealtimeSinceStartup() - start);
            }
            return CountLog("the next show request loads again") == 1;
        },
        60 * 200));
    ASSERT_EQ(failedAt.size(), 7u);
    const double delays[] = {2, 4, 8, 16, 32, 60};
    for (std::size_t i = 0; i < std::size(delays); ++i) {
        SCOPED_TRACE(i);
        // Each answer a load delay after its try, seen a few frames late.
        EXPECT_NEAR(failedAt[i + 1] - failedAt[i], delays[i] + 1, 0.1);
        EXPECT_EQ(CountLog("RewAdmobManager: loading again in " +
                           std::to_string(static_cast<int>(delays[i])) + " s"),
                  1);
    }
    RunSeconds(300);
    EXPECT_EQ(CountLog(FAILED), 7) << "no try after the minute's";
    EXPECT_EQ(CountLog(std::string(FAILED) + "No fill"), 7);

    Configure(1);
    manager->ShowRewardedAd({});
    EXPECT_EQ(CountLog(NOT_AVAILABLE), 1);
    EXPECT_TRUE(RunUntil([&] { return manager->IsRewardedAdIsLoaded(); }, 100));
}

// Sees what the component beside it holds on the frame both start: a duplicate's object goes only
// at the end of that frame.
struct ManagerProbe : engine::Component {
    engine::Ref<RewAdmobManager> watched;
    bool* sawAnAd = nullptr;

protected:
    void Update() override { *sawAnAd = *sawAnAd || (watched && watched->rewardBasedVideo); }
};

TEST_F(RewAdmobManagerTest, ASecondComponentMakesNoAdAndRemovesItselfAndTheFirstStays) {
    RewAdmobManager* first = Ready();
    engine::Ref<RewAdmobManager> second = Create("Later");
    bool sawAnAd = false;
    auto* probe = second->GetGameObject()->AddComponent<ManagerProbe>();
    probe->watched = second;
    probe->sawAnAd = &sawAnAd;
    const engine::Ref<ManagerProbe> probed(probe);
    EXPECT_EQ(RewAdmobManager::THIS.Get(), first);
    RunFrames(1);
    EXPECT_FALSE(second) << "its object was destroyed";
    EXPECT_FALSE(probed) << "the probe went with it, after its frame";
    EXPECT_FALSE(sawAnAd) << "the second made an ad of its own";
    EXPECT_EQ(RewAdmobManager::THIS.Get(), first);
    EXPECT_EQ(first->GetGameObject()->GetScene().GetName(), "DontDestroyOnLoad");
    RunSeconds(1.2);
    Settle();
    EXPECT_EQ(CountLog(LOADED), 1) << "the second asked for no ad";
}

// Work the handlers queued for the main thread before the component went does nothing. Posted
// work runs in step 3, so what the handlers queue from there runs in the next frame, after the
// end-of-frame destroy.
TEST_F(RewAdmobManagerTest, QueuedHandlerWorkDoesNothingOnceTheComponentIsGone) {
    RewAdmobManager* manager = Ready();
    int rewards = 0;
    manager->resultCallback = [&] { ++rewards; };
    Runtime().PostToMainThread([manager] {
        GoogleMobileAds::Api::RewardedAd& ad = *manager->rewardBasedVideo;
        manager->HandleRewardBasedVideoRewarded(ad, {"Gemas", 5});
        manager->HandleRewardBasedVideoClosed(ad, {});
        manager->HandleRewardBasedVideoLoaded(ad, {});
        manager->HandleRewardBasedVideoFailedToLoad(ad, {"No fill"});
        engine::Object::Destroy(manager->GetGameObject());
    });
    ClearLog();
    RunFrames(1);
    ASSERT_FALSE(RewAdmobManager::THIS);
    EXPECT_EQ(CountLog(CLOSED), 1) << "the handlers ran";
    RunFrames(2);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(CountLog(REWARDED), 0);
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
