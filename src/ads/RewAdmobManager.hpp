// The one scene-surviving component that keeps a rewarded video of the ad network loaded ahead
// of time and shows it for the kit's ads manager, running the caller's action once the player
// has earned the reward.
//
// Main thread, except the ad's notification handlers, which run on the ad network's worker
// thread: they only log, and hand anything else to the main thread through the dispatcher.
// A failed load is tried again after 2, 4, 8, 16, 32 and 60 seconds (real time), then no more
// until the next show request.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "platform/admob/RewardedAd.hpp"

#include <functional>
#include <memory>
#include <optional>

class RewAdmobManager : public engine::Component {
public:
    // Appended to the kit's rewarded unit setting to make the ad unit identifier.
    static constexpr const char* AD_UNIT_SUFFIX = "match_rewarded_extra_time";
    static constexpr double FIRST_RETRY_SECONDS = 2;
    static constexpr double LAST_RETRY_SECONDS = 60;

    // The registered component; a destroyed one counts as none.
    inline static engine::Ref<RewAdmobManager> THIS;

    // Made on the first frame.
    std::unique_ptr<GoogleMobileAds::Api::RewardedAd> rewardBasedVideo;
    // Runs when the player earns the reward of the ad being shown; every show request replaces it.
    std::function<void()> resultCallback;

    bool IsRewardedAdIsLoaded() const;
    // Stores the action (empty too) and shows the loaded ad; without one, logs "admob Video ads
    // not available....." and, when no load is under way or waiting, loads one.
    void ShowRewardedAd(std::function<void()> resultCallback);
    // Asks for the next ad with the default request.
    void RequestRewardBasedVideo();

    using RewardedAd = GoogleMobileAds::Api::RewardedAd;
    void HandleRewardBasedVideoLoaded(RewardedAd& sender, const GoogleMobileAds::Api::EventArgs&);
    void HandleRewardBasedVideoFailedToLoad(RewardedAd& sender,
                                            const GoogleMobileAds::Api::AdErrorEventArgs& args);
    void HandleRewardBasedVideoOpened(RewardedAd& sender, const GoogleMobileAds::Api::EventArgs&);
    // Subscribed to nothing: the network has no started notification.
    void HandleRewardBasedVideoStarted(RewardedAd& sender, const GoogleMobileAds::Api::EventArgs&);
    void HandleRewardBasedVideoClosed(RewardedAd& sender, const GoogleMobileAds::Api::EventArgs&);
    void HandleRewardBasedVideoRewarded(RewardedAd& sender,
                                        const GoogleMobileAds::Api::Reward& args);
    // Subscribed to failed to show.
    void HandleRewardBasedVideoLeftApplication(RewardedAd& sender,
                                               const GoogleMobileAds::Api::AdErrorEventArgs&);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // On the main thread, for every answer to a load.
    void OnLoadAnswered(bool loaded);
    // Runs `work` on the main thread while this component lives.
    void OnMainThread(std::function<void(RewAdmobManager&)> work) const;

    bool m_duplicate = false;
    engine::Ref<RewAdmobManager> m_self; // set before the ad exists, read by its handlers
    int m_loadsUnderWay = 0;
    std::optional<double> m_nextRetrySeconds = FIRST_RETRY_SECONDS; // empty: tries used up
    std::optional<double> m_retryAt;                                // real seconds
};
