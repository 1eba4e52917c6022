// What the rewarded ad's notifications carry.
#pragma once

#include <string>

namespace GoogleMobileAds::Api {

// Loaded, opening and closed carry nothing.
struct EventArgs {};

// Failed to load, failed to show: why.
struct AdErrorEventArgs {
    std::string Message;
};

// The user earned the reward: what it is and how much of it.
struct Reward {
    std::string Type;
    double Amount = 0;
};

} // namespace GoogleMobileAds::Api
