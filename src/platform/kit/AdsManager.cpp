/*
 * Connects the integration's video slot to the reward button, the gem balance and the won-level
 * event.
 */
#include "platform/kit/AdsManager.hpp"

#include "engine/Log.hpp"

namespace kit {

bool AdsManager::IsRewardedAvailable() const {
    return rewardedVideo.isReady && rewardedVideo.isReady();
}

void AdsManager::ShowRewardedAds() {
    if (!rewardedVideo.show) {
        return;
    }
    // Captured by value, so the reward does not depend on this manager still existing: with the
    // default, 5 gems are paid even if rewardGems changes meanwhile.
    engine::Ref<CurrencyManager> currency = currencyManager;
    const int gems = rewardGems;
    rewardedVideo.show([currency, gems] {
        if (currency) {
            currency->ShowGemsReward(gems);
        }
    });
}

void AdsManager::ShowVideoAds() {
    const GameState status = levelManager ? levelManager->GetGameStatus() : GameState::Map;
    engine::Log::Info(std::string("show Admob rewarded video ads in ") + GameStateName(status));
    if (rewardedVideo.show) {
        rewardedVideo.show({});
    }
}

void AdsManager::OnEnable() {
    // The event is shared by all level managers, hence the comparison with ours. The listener
    // holds `this`, so OnDisable must remove it.
    m_statusListener = LevelManager::GameStatusChanged.AddListener(
        [this](LevelManager& manager, GameState status) {
            if (status == GameState::Win && levelManager.Get() == &manager) {
                ShowVideoAds();
            }
        });
}

void AdsManager::OnDisable() {
    LevelManager::GameStatusChanged.RemoveListener(m_statusListener);
    m_statusListener = 0;
}

void AdsManager::Update() {
    if (rewardButton) {
        rewardButton->Interactable = IsRewardedAvailable();
    }
}

} // namespace kit
