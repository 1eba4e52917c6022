/*
 * Start builds the ad, subscribes to its notifications and makes the first load request. The
 * answer to a load travels from its handler through OnMainThread to OnLoadAnswered, which restores
 * the first retry delay or sets m_retryAt, and Update polls that time to load again. Closing an ad
 * and earning its reward both request another load, so loads can overlap and m_loadsUnderWay
 * counts them. The counter and the retry times have no lock, so they must be touched on the main
 * thread only.
 */
#include "ads/RewAdmobManager.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "platform/admob/MainThreadDispatcher.hpp"
#include "platform/kit/AdsManager.hpp"

#include <algorithm>
#include <fmt/format.h>

using GoogleMobileAds::Api::AdErrorEventArgs;
using GoogleMobileAds::Api::AdRequest;
using GoogleMobileAds::Api::EventArgs;
using GoogleMobileAds::Api::MainThreadDispatcher;
using GoogleMobileAds::Api::Reward;

void RewAdmobManager::Awake() {
    // Also true once the registered component is destroyed, so a later instance can take its
    // place.
    if (!THIS) {
        THIS = this;
    } else if (THIS.Get() != this) {
        // Start returns early on this flag, so a duplicate builds no ad and requests nothing.
        m_duplicate = true;
        engine::Object::Destroy(GetGameObject());
    }
    engine::Object::DontDestroyOnLoad(GetGameObject());
}

void RewAdmobManager::Start() {
    if (m_duplicate) {
        return;
    }
    // Needed before the first load: OnMainThread copies this reference into its jobs, and a job
    // holding an empty one does nothing.
    m_self = this;
    rewardBasedVideo =
        std::make_unique<RewardedAd>(kit::AdsManager::RewardedUnitIdAndroid + AD_UNIT_SUFFIX);
    RewardedAd& ad = *rewardBasedVideo;
    ad.OnAdLoaded.Add(
        [this](RewardedAd& s, const EventArgs& a) { HandleRewardBasedVideoLoaded(s, a); });
    ad.OnAdFailedToLoad.Add([this](RewardedAd& s, const AdErrorEventArgs& a) {
        HandleRewardBasedVideoFailedToLoad(s, a);
    });
    ad.OnAdOpening.Add(
        [this](RewardedAd& s, const EventArgs& a) { HandleRewardBasedVideoOpened(s, a); });
    ad.OnUserEarnedReward.Add(
        [this](RewardedAd& s, const Reward& a) { HandleRewardBasedVideoRewarded(s, a); });
    ad.OnAdClosed.Add(
        [this](RewardedAd& s, const EventArgs& a) { HandleRewardBasedVideoClosed(s, a); });
    ad.OnAdFailedToShow.Add([this](RewardedAd& s, const AdErrorEventArgs& a) {
        HandleRewardBasedVideoLeftApplication(s, a);
    });
    RequestRewardBasedVideo();
}

void RewAdmobManager::Update() {
    // The time is cleared before the request so that one deadline gives one load. Left set, it
    // would fire again in every later frame and stop OnLoadAnswered from setting a new one.
    if (m_retryAt && engine::Time::RealtimeSinceStartup() >= *m_retryAt) {
        m_retryAt.reset();
        RequestRewardBasedVideo();
    }
}

// No notification reaches this component once its ad is gone.
void RewAdmobManager::OnDestroy() {
    rewardBasedVideo.reset();
}

bool RewAdmobManager::IsRewardedAdIsLoaded() const {
    // The pointer is null before Start, in a duplicate and after OnDestroy.
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void RewAdmobManager::ShowRewardedAd(std::function<void()> callback) {
    // Stored before the check, so a request that finds no ad still replaces the earlier action.
    resultCallback = std::move(callback);
    if (!IsRewardedAdIsLoaded()) {
        engine::Log::Info("admob Video ads not available.....");
        // The tries after a failed load are used up: this request starts them again.
        if (rewardBasedVideo && m_loadsUnderWay == 0 && !m_retryAt) {
            // Without this, a failure of the new load would find no delay left and set no retry.
            m_nextRetrySeconds = FIRST_RETRY_SECONDS;
            RequestRewardBasedVideo();
        }
        return;
    }
    rewardBasedVideo->Show();
}

void RewAdmobManager::RequestRewardBasedVideo() {
    if (!rewardBasedVideo) {
        return;
    }
    ++m_loadsUnderWay;
    rewardBasedVideo->LoadAd(AdRequest{});
}

void RewAdmobManager::OnMainThread(std::function<void(RewAdmobManager&)> work) const {
    // The reference is captured instead of `this` and tested when the job runs, as the component
    // may be destroyed while the job waits.
    MainThreadDispatcher::Enqueue([self = m_self, work = std::move(work)] {
        if (self) {
            work(*self);
        }
    });
}

void RewAdmobManager::OnLoadAnswered(bool loaded) {
    // Kept from going below zero, because ShowRewardedAd compares the count with exactly 0. With
    // two loads out, the first failure leaves 1 and sets no retry; the second decides.
    m_loadsUnderWay = std::max(0, m_loadsUnderWay - 1);
    if (loaded) {
        m_nextRetrySeconds = FIRST_RETRY_SECONDS;
        return;
    }
    // Another answer is still to come, or one already brought an ad.
    if (m_loadsUnderWay > 0 || m_retryAt || IsRewardedAdIsLoaded()) {
        return;
    }
    if (!m_nextRetrySeconds) {
        engine::Log::Info("RewAdmobManager: no ad loaded; the next show request loads again");
        return;
    }
    const double delay = *m_nextRetrySeconds;
    m_retryAt = engine::Time::RealtimeSinceStartup() + delay;
    engine::Log::Info(fmt::format("RewAdmobManager: loading again in {} s", delay));
    // The delay doubles up to the cap: after 32 the next is min(64, 60) = 60, and setting the 60 s
    // wait empties the value, so one more failure ends the tries.
    m_nextRetrySeconds = delay >= LAST_RETRY_SECONDS
                             ? std::nullopt
                             : std::optional(std::min(delay * 2, LAST_RETRY_SECONDS));
}

void RewAdmobManager::HandleRewardBasedVideoLoaded(RewardedAd&, const EventArgs&) {
    engine::Log::Info("HandleRewardBasedVideoLoaded event received");
    OnMainThread([](RewAdmobManager& self) { self.OnLoadAnswered(true); });
}

void RewAdmobManager::HandleRewardBasedVideoFailedToLoad(RewardedAd&,
                                                         const AdErrorEventArgs& args) {
    engine::Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " +
                      args.Message);
    OnMainThread([](RewAdmobManager& self) { self.OnLoadAnswered(false); });
}

void RewAdmobManager::HandleRewardBasedVideoOpened(RewardedAd&, const EventArgs&) {
    engine::Log::Info("HandleRewardBasedVideoOpened event received");
}

void RewAdmobManager::HandleRewardBasedVideoStarted(RewardedAd&, const EventArgs&) {
    engine::Log::Info("HandleRewardBasedVideoStarted event received");
}

// The next request goes to the main thread too: the ad object is the main thread's.
void RewAdmobManager::HandleRewardBasedVideoClosed(RewardedAd&, const EventArgs&) {
    engine::Log::Info("HandleRewardBasedVideoClosed event received");
    OnMainThread([](RewAdmobManager& self) { self.RequestRewardBasedVideo(); });
}

void RewAdmobManager::HandleRewardBasedVideoRewarded(RewardedAd&, const Reward& args) {
    // The reward is copied because the job can run after the handler has returned.
    OnMainThread([reward = args](RewAdmobManager& self) {
        engine::Log::Info(fmt::format("HandleRewardBasedVideoRewarded event received for {} {}",
                                      reward.Amount, reward.Type));
        if (self.resultCallback) {
            // A copy: the action may ask for another show, which replaces the stored one.
            auto callback = self.resultCallback;
            callback();
        }
        self.RequestRewardBasedVideo();
    });
}

void RewAdmobManager::HandleRewardBasedVideoLeftApplication(RewardedAd&, const AdErrorEventArgs&) {
    engine::Log::Info("HandleRewardBasedVideoLeftApplication event received");
}
