// The kit's ads manager: a rewarded video the player asks for (the reward button), which pays
// the reward in gems through the currency manager once the player has earned it, and a video at
// a game event (a won level). The kit plays no ads itself: the integrating program fills the
// rewarded-video slot.
//
// Main thread only.
#pragma once

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/LevelManager.hpp"

#include <functional>
#include <string>

namespace kit {

class AdsManager : public engine::Component {
public:
    // The kit's setting for the rewarded ad unit on Android; an integration appends its own
    // placement to it.
    inline static std::string RewardedUnitIdAndroid = "ca-app-pub-0000000000000000/";

    // What the integration supplies; an empty member means no video.
    struct RewardedVideo {
        std::function<bool()> isReady;
        // Shows a video with the action to run once the player has earned the reward (empty:
        // none).
        std::function<void(std::function<void()> onReward)> show;
    };
    RewardedVideo rewardedVideo;

    engine::Ref<CurrencyManager> currencyManager;
    // Whose game status shows a video when it becomes Win.
    engine::Ref<LevelManager> levelManager;
    // Takes taps only while a rewarded video is ready.
    engine::Ref<engine::Button> rewardButton;
    int rewardGems = 5;

    bool IsRewardedAvailable() const;
    // The player asked for a video: the gems are credited once the reward is earned.
    void ShowRewardedAds();
    // A video at a game event, without a reward.
    void ShowVideoAds();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Event<GameState>::Id m_statusListener = 0;
};

} // namespace kit
