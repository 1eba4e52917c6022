/*
 * Carries each notification from the main thread to the worker through three queues: `Arise` fills
 * `m_arisen`, `Tick` moves it to `m_handing`, and `HandOver` moves it to `m_jobs`, from which
 * `Work` takes one at a time. While the worker runs, `m_jobs`, `m_lines`, `m_working` and `m_stop`
 * are touched only under `m_mutex`; the other state belongs to the main thread. `Settle` is the
 * meeting point, where the main thread waits for the worker to run dry.
 */
#include "platform/admob/AdNetwork.hpp"

#include "engine/Runtime.hpp"

#include <algorithm>

namespace GoogleMobileAds::Api {
namespace {

std::mt19937 Draws(const std::optional<std::uint32_t>& seed) {
    return std::mt19937(seed ? *seed : std::random_device{}());
}

void WriteLines(const std::vector<std::pair<engine::LogLevel, std::string>>& lines) {
    for (const auto& [level, line] : lines) {
        if (level == engine::LogLevel::Error) {
            engine::Log::Error(line);
        } else {
            engine::Log::Info(line);
        }
    }
}

} // namespace

// The draws need `m_settings` built first, and the thread starts last, when all it uses exists;
// both follow from the declaration order.
AdNetwork::AdNetwork(engine::Runtime& runtime)
    : m_runtime(runtime), m_draws(Draws(m_settings.seed)), m_worker([this] { Work(); }) {
    runtime.AddFrameHook([this] { Tick(); });
}

// The worker checks `m_stop` before taking a job, so jobs still queued are dropped. After the join
// `m_lines` needs no lock.
AdNetwork::~AdNetwork() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_worker.join();
    WriteLines(m_lines);
}

AdNetwork& AdNetwork::Current() {
    return engine::Runtime::Current().GetService<AdNetwork>();
}

// Due times and a running show's end stay as set, but fill chance and reward are read when used,
// so pending loads and the current show take the new ones.
void AdNetwork::Configure(AdNetworkSettings settings) {
    m_settings = std::move(settings);
    m_draws = Draws(m_settings.seed);
}

bool AdNetwork::Watch() {
    if (!m_showing) {
        return false;
    }
    End(true);
    return true;
}

bool AdNetwork::Skip() {
    if (!m_showing) {
        return false;
    }
    End(false);
    return true;
}

void AdNetwork::Add(RewardedAd& ad) {
    m_ads.push_back(&ad);
}

// Queued jobs go first, so that none for this ad can start during the wait; every queue holds raw
// pointers to it.
void AdNetwork::Remove(RewardedAd& ad) {
    const auto forAd = [&ad](const Job& job) { return job.ad == &ad; };
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_jobs, forAd);
    }
    // The one being raised to it, if any, finishes first.
    Settle();
    std::erase_if(m_arisen, forAd);
    std::erase_if(m_handing, forAd);
    std::erase(m_ads, &ad);
    if (m_showing == &ad) {
        m_showing = nullptr;
        ClosePanel();
    }
}

void AdNetwork::Load(RewardedAd& ad) {
    ad.m_loadsDue.push_back(m_runtime.RealtimeSinceStartup() + m_settings.loadDelaySeconds);
}

void AdNetwork::Show(RewardedAd& ad) {
    if (m_showing || !ad.m_loaded) {
        Arise(ad, &RewardedAd::OnAdFailedToShow,
              AdErrorEventArgs{m_showing ? "An ad is already showing" : "The ad is not ready"});
        return;
    }
    // One load allows one show, however many loads were answered before it.
    ad.m_loaded = false;
    m_showing = &ad;
    m_showEnds = m_runtime.RealtimeSinceStartup() + m_settings.watchSeconds;
    m_panel = AdPanel::Open(m_showEnds, [this] { Skip(); });
    Arise(ad, &RewardedAd::OnAdOpening, EventArgs{});
}

template <class Args>
void AdNetwork::Arise(RewardedAd& ad, RewardedAd::Notification<Args> RewardedAd::*notification,
                      Args args) {
    m_arisen.push_back({&ad, [notification, args = std::move(args)](RewardedAd& target) {
                            (target.*notification).Raise(target, args);
                        }});
}

// Callers make sure that an ad is showing.
void AdNetwork::End(bool watched) {
    RewardedAd& ad = *m_showing;
    m_showing = nullptr;
    ClosePanel();
    if (watched) {
        Arise(ad, &RewardedAd::OnUserEarnedReward,
              Reward{m_settings.rewardType, m_settings.rewardAmount});
    }
    Arise(ad, &RewardedAd::OnAdClosed, EventArgs{});
}

void AdNetwork::ClosePanel() {
    if (m_panel) {
        m_panel->Close();
    }
    m_panel = nullptr;
}

void AdNetwork::Tick() {
    Settle();
    const double now = m_runtime.RealtimeSinceStartup();
    for (RewardedAd* ad : m_ads) {
        auto& due = ad->m_loadsDue;
        // Stops at the first load not yet due, so answers keep call order: with due times 11 and
        // 10.5, neither is answered at 10.7.
        const auto answered =
            std::find_if(due.begin(), due.end(), [now](double at) { return at > now; });
        // Each answer uses one draw. The quotient stays below 1, so a rate of 1 always fills and 0
        // never does; a draw of 1073741824 gives 0.25, which fills at 0.3.
        for (auto it = due.begin(); it != answered; ++it) {
            // The top 32 bits of the draw against the chance: the same on every library.
            const bool filled = static_cast<double>(m_draws()) / 4294967296.0 < m_settings.fillRate;
            if (filled) {
                ad->m_loaded = true;
                Arise(*ad, &RewardedAd::OnAdLoaded, EventArgs{});
            } else {
                Arise(*ad, &RewardedAd::OnAdFailedToLoad, AdErrorEventArgs{"No fill"});
            }
        }
        due.erase(due.begin(), answered);
    }
    if (m_showing && now >= m_showEnds) {
        End(true);
    }
    if (!m_arisen.empty()) {
        // After the work already queued to the main thread, which may be what these answer.
        m_handing.insert(m_handing.end(), std::make_move_iterator(m_arisen.begin()),
                         std::make_move_iterator(m_arisen.end()));
        m_arisen.clear();
        m_runtime.PostToMainThread([this] { HandOver(); });
    }
}

void AdNetwork::HandOver() {
    if (m_handing.empty()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.insert(m_jobs.end(), std::make_move_iterator(m_handing.begin()),
                      std::make_move_iterator(m_handing.end()));
    }
    m_handing.clear();
    // Keeps `Busy` true until the next `Settle`, even if the worker finishes sooner.
    m_raising = true;
    m_wake.notify_one();
}

void AdNetwork::Settle() {
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough, since a job leaves it before being raised.
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_working; });
    m_raising = false;
    auto lines = std::exchange(m_lines, {});
    lock.unlock();
    WriteLines(lines);
}

void AdNetwork::Work() {
    engine::Log::SetThreadSink([this](engine::LogLevel level, double, std::string_view line) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(level, line);
    });
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop) {
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_working = true;
        // The log sink locks this same mutex, so holding it during the raise would deadlock on the
        // first logged line.
        lock.unlock();
        job.raise(*job.ad);
        lock.lock();
        m_working = false;
        if (m_jobs.empty()) {
            m_idle.notify_all();
        }
    }
}

} // namespace GoogleMobileAds::Api
