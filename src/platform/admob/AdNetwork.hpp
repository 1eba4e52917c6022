// The simulated ad network behind `RewardedAd`, a runtime service (`AdNetwork::Current()`): it
// answers loads after a delay, filling each with the configured chance from its own seeded draws,
// and plays a shown ad for the watch time on a full-screen `AdPanel`, after which the player has
// watched it to the end (reward, then closed) unless the player decided first: `Watch` (to the
// end now) or `Skip` (closed now, no reward; the panel's close button).
//
// Notifications are raised on one worker thread in the order they arose. Those that arise in a
// frame are handed to the worker at the end of step 3 of the next frame, after the work queued
// to the main thread, and the next frame's step 3 first waits until they have all been raised:
// so they run while the main thread carries on with the frame, and what they queue to the main
// thread runs in step 3 of the frame after, whatever the threads' timing. The lines they log are
// kept and written by the main thread when it has waited for them, in the order they were logged:
// so they carry the clock's time of that frame, and the log reads the same whatever the threads'
// timing. Time is the clock's real (unscaled) time, so a simulated run answers the same on every
// machine.
//
// Main thread only; the worker only raises notifications. Not supported: several ad formats,
// per-unit settings.
#pragma once

#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "platform/admob/AdPanel.hpp"
#include "platform/admob/RewardedAd.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
class Runtime;
}

namespace GoogleMobileAds::Api {

struct AdNetworkSettings {
    double fillRate = 1;         // the chance, 0 to 1, that a load gets an ad
    double loadDelaySeconds = 1; // from a load to its answer
    double watchSeconds = 15;    // how long a shown ad plays
    double rewardAmount = 5;
    std::string rewardType = "Gemas";
    std::optional<std::uint32_t> seed; // of the fill draws; empty: a new one each run
};

class AdNetwork {
public:
    explicit AdNetwork(engine::Runtime& runtime);
    ~AdNetwork();
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // The running runtime's network, made on first use with the default settings.
    static AdNetwork& Current();

    // Applies to loads and shows from now on, and starts the fill draws from the seed.
    void Configure(AdNetworkSettings settings);
    const AdNetworkSettings& Settings() const { return m_settings; }

    // Whether an ad is showing now.
    bool IsShowing() const { return m_showing != nullptr; }
    // Whether an ad is showing or notifications are still to be raised.
    bool Busy() const { return m_showing || !m_arisen.empty() || !m_handing.empty() || m_raising; }
    // The player's decisions on the ad showing; false, and nothing done, when none shows.
    bool Watch();
    bool Skip();

private:
    friend class RewardedAd;

    struct Job {
        RewardedAd* ad;
        std::function<void(RewardedAd&)> raise;
    };

    void Add(RewardedAd& ad);
    // Waits for the notifications being raised to `ad`, drops those still to come.
    void Remove(RewardedAd& ad);
    void Load(RewardedAd& ad);
    void Show(RewardedAd& ad);

    template <class Args>
    void Arise(RewardedAd& ad, RewardedAd::Notification<Args> RewardedAd::*notification, Args args);
    void End(bool watched);
    void ClosePanel();
    // Step 3 of each frame.
    void Tick();
    // Waits until the worker has raised everything handed to it, and writes the lines it logged.
    void Settle();
    void HandOver();
    void Work();

    engine::Runtime& m_runtime;
    AdNetworkSettings m_settings;
    std::mt19937 m_draws;
    std::vector<RewardedAd*> m_ads;
    RewardedAd* m_showing = nullptr;
    double m_showEnds = 0;
    engine::Ref<AdPanel> m_panel; // while an ad shows

    std::vector<Job> m_arisen;  // this frame's, on the main thread
    std::vector<Job> m_handing; // waiting for the end of step 3
    bool m_raising = false;     // the worker has jobs not known to be done

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::vector<std::pair<engine::LogLevel, std::string>> m_lines; // logged on the worker
    bool m_working = false;
    bool m_stop = false;
    std::thread m_worker;
};

} // namespace GoogleMobileAds::Api
