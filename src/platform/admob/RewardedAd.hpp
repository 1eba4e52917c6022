// A rewarded video ad of the ad network for one ad unit: load it, ask whether one is loaded,
// show it. Its six notifications arrive on the network's worker thread, never on the main
// thread, as the real network's do; a handler that touches the game hands its work to the
// `MainThreadDispatcher`.
//
// Main thread only, except that the notifications' handlers run on the worker. Subscribe before
// the first load. Destroying the ad waits for a notification being raised to it and drops those
// not raised yet: none arrives after the destructor. Not supported: showing two ads at once (the
// second fails to show), server-side verification, ad content.
#pragma once

#include "platform/admob/AdEventArgs.hpp"
#include "platform/admob/AdRequest.hpp"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace GoogleMobileAds::Api {

class AdNetwork;

class RewardedAd {
public:
    // Handlers in the order they were added, raised on the network's worker thread.
    template <class Args>
    class Notification {
    public:
        using Handler = std::function<void(RewardedAd& sender, const Args& args)>;

        void Add(Handler handler) {
            std::lock_guard lock(m_mutex);
            m_handlers.push_back(std::move(handler));
        }

    private:
        friend class AdNetwork;

        void Raise(RewardedAd& sender, const Args& args) {
            std::vector<Handler> handlers;
            {
                std::lock_guard lock(m_mutex);
                handlers = m_handlers;
            }
            for (const Handler& handler : handlers) {
                if (handler) {
                    handler(sender, args);
                }
            }
        }

        std::mutex m_mutex;
        std::vector<Handler> m_handlers;
    };

    explicit RewardedAd(std::string adUnitId);
    ~RewardedAd();
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;

    const std::string& AdUnitId() const { return m_adUnitId; }

    // Asks for an ad; the loaded or the failed-to-load notification answers after the network's
    // load delay. Each call is a request of its own and gets its own answer.
    void LoadAd(const AdRequest& request);
    // True from a load's answer with an ad until the ad is shown.
    bool IsLoaded() const { return m_loaded; }
    // Shows the loaded ad (opening; then, as the player decides, reward and closed); without
    // one, or while another ad shows, failed to show.
    void Show();

    Notification<EventArgs> OnAdLoaded;
    Notification<AdErrorEventArgs> OnAdFailedToLoad;
    Notification<EventArgs> OnAdOpening;
    Notification<Reward> OnUserEarnedReward;
    Notification<EventArgs> OnAdClosed;
    Notification<AdErrorEventArgs> OnAdFailedToShow;

private:
    friend class AdNetwork;

    AdNetwork& m_network;
    std::string m_adUnitId;
    bool m_loaded = false;
    // The real seconds at which each load asked for is answered, earliest first.
    std::vector<double> m_loadsDue;
};

} // namespace GoogleMobileAds::Api
