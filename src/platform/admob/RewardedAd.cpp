/*
 * Ties an ad's lifetime to its registration with the network current at construction, and sends
 * its loads and shows to that same network.
 */
#include "platform/admob/RewardedAd.hpp"

#include "platform/admob/AdNetwork.hpp"

namespace GoogleMobileAds::Api {

RewardedAd::RewardedAd(std::string adUnitId)
    : m_network(AdNetwork::Current()), m_adUnitId(std::move(adUnitId)) {
    m_network.Add(*this);
}

RewardedAd::~RewardedAd() {
    m_network.Remove(*this);
}

void RewardedAd::LoadAd(const AdRequest&) {
    m_network.Load(*this);
}

void RewardedAd::Show() {
    m_network.Show(*this);
}

} // namespace GoogleMobileAds::Api
