// The ad network's stand-in and the main-thread dispatcher: notifications on the worker thread in
// the order they arose, what the player decides, seeded fills, and queued actions run on the main
// thread in the next frame.
#include "platform/admob/AdNetwork.hpp"

#include "engine/Clock.hpp"
#include "platform/admob/MainThreadDispatcher.hpp"
#include "platform/admob/RewardedAd.hpp"
#include "support/EngineTest.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace GoogleMobileAds::Api;

// What an ad's notifications said, and on which thread.
class Recorder {
public:
    // The handlers keep a pointer to this recorder, so it has to outlive the ad's last
    // notification.
    void Subscribe(RewardedAd& ad) {
        ad.OnAdLoaded.Add([this](RewardedAd&, const EventArgs&) { Add("loaded"); });
        ad.OnAdFailedToLoad.Add(
            [this](RewardedAd&, const AdErrorEventArgs& args) { Add("failed: " + args.Message); });
        ad.OnAdOpening.Add([this](RewardedAd&, const EventArgs&) { Add("opening"); });
        ad.OnUserEarnedReward.Add([this](RewardedAd&, const Reward& reward) {
            Add("reward " + std::to_string(static_cast<int>(reward.Amount)) + " " + reward.Type);
        });
        ad.OnAdClosed.Add([this](RewardedAd&, const EventArgs&) { Add("closed"); });
        ad.OnAdFailedToShow.Add([this](RewardedAd&, const AdErrorEventArgs& args) {
            Add("failed to show: " + args.Message);
        });
    }

    // Empties the list, so each call gives what was said since the one before. The thread ids
    // stay, which lets AllOnOtherThreads answer for the whole test.
    std::vector<std::string> Take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_said, {});
    }
    bool AllOnOtherThreads(std::thread::id main) {
        std::lock_guard lock(m_mutex);
        for (const auto& id : m_threads) {
            if (id == main) {
                return false;
            }
        }
        // With nothing recorded the answer is false, so a test cannot pass because no notification
        // came.
        return !m_threads.empty();
    }

private:
    // Called on the thread that raises the notification while the test's thread may be reading,
    // hence the lock. The text and the thread id are added under the same one, so the two lists
    // stay in step.
    void Add(std::string what) {
        std::lock_guard lock(m_mutex);
        m_said.push_back(std::move(what));
        m_threads.push_back(std::this_thread::get_id());
    }

    std::mutex m_mutex;
    std::vector<std::string> m_said;
    std::vector<std::thread::id> m_threads;
};

class AdNetworkTest : public testing_support::EngineTest {
protected:
    AdNetworkTest() {
        // A load takes one second and an ad plays for five; the times the tests run on either side
        // of these limits depend on both numbers.
        AdNetworkSettings settings;
        settings.loadDelaySeconds = 1;
        settings.watchSeconds = 5;
        settings.seed = 7;
        Network().Configure(settings);
        m_ad = std::make_unique<RewardedAd>("unit");
        m_recorder.Subscribe(*m_ad);
    }
    void TearDown() override {
        // The ad goes before the recorder its handlers point to, and before the engine is taken
        // down.
        m_ad.reset();
        EngineTest::TearDown();
    }

    // Static, so that lambdas without a capture can call it too.
    static AdNetwork& Network() { return AdNetwork::Current(); }

    // A loaded ad, with its notification taken.
    void Loaded() {
        // The flag turns true before the notification has been handled, hence the two more frames
        // before the list is read. An ASSERT that fails here leaves this helper only; the test
        // that called it goes on.
        m_ad->LoadAd(AdRequest{});
        ASSERT_TRUE(RunUntil([&] { return m_ad->IsLoaded(); }, 100));
        RunFrames(2);
        ASSERT_EQ(m_recorder.Take(), std::vector<std::string>{"loaded"});
    }

    std::unique_ptr<RewardedAd> m_ad;
    Recorder m_recorder;
};

TEST_F(AdNetworkTest, ALoadIsAnsweredAfterTheDelayOnTheWorkerThread) {
    m_ad->LoadAd(AdRequest{});
    // 0.9 s and then 0.2 s: just short of the one-second delay, then just past it.
    RunSeconds(0.9);
    EXPECT_FALSE(m_ad->IsLoaded());
    RunSeconds(0.2);
    EXPECT_TRUE(m_ad->IsLoaded());
    RunFrames(2);
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"loaded"});
    EXPECT_TRUE(m_recorder.AllOnOtherThreads(std::this_thread::get_id()));
}

// What the handlers log on the worker is written by the main thread once the next frame has waited
// for it: with that frame's time, in order, and never with a time before the line above it.
TEST_F(AdNetworkTest, LinesLoggedOnTheWorkerAreWrittenOnTheMainThreadAtTheNextFramesTime) {
    struct Line {
        std::string text;
        bool onMain;
        double time; // the clock's, which only the main thread may read
    };
    std::vector<Line> lines;
    const auto main = std::this_thread::get_id();
    // SetSink hands back the sink it replaces. The harness's own is kept here and put back once
    // the four lines are in.
    auto harnessSink = engine::Log::SetSink([&](engine::LogLevel, double, std::string_view text) {
        const bool onMain = std::this_thread::get_id() == main;
        // A line written on another thread gets the time -1, because the clock may not be read
        // there; the checks below would then fail on both the thread and the time.
        lines.push_back(
            {std::string(text), onMain, onMain ? Runtime().RealtimeSinceStartup() : -1});
    });
    m_ad->OnAdLoaded.Add([](RewardedAd&, const EventArgs&) { engine::Log::Info("loaded"); });
    m_ad->OnAdOpening.Add([](RewardedAd&, const EventArgs&) { engine::Log::Info("opening"); });

    RunFrames(1);
    engine::Log::Info("load asked");
    m_ad->LoadAd(AdRequest{});
    ASSERT_TRUE(RunUntil([&] { return m_ad->IsLoaded(); }, 100));
    RunFrames(1);
    const double loadWritten = Runtime().RealtimeSinceStartup();
    m_ad->Show();
    // The second of these frames writes the line from the worker, so "opening" bears the time read
    // just after it. "after" is logged between frames and gets the same time.
    RunFrames(2);
    const double openingWritten = Runtime().RealtimeSinceStartup();
    engine::Log::Info("after");
    engine::Log::SetSink(std::move(harnessSink));

    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::pair<std::string, double>> expected = {{"load asked", 1.0 / 60},
                                                                  {"loaded", loadWritten},
                                                                  {"opening", openingWritten},
                                                                  {"after", openingWritten}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].text);
        EXPECT_EQ(lines[i].text, expected[i].first);
        EXPECT_TRUE(lines[i].onMain);
        EXPECT_DOUBLE_EQ(lines[i].time, expected[i].second);
    }
    EXPECT_GE(loadWritten, Network().Settings().loadDelaySeconds);
}

TEST_F(AdNetworkTest, AShownAdEndsAsThePlayerDecidesOrAfterTheWatchTime) {
    const struct {
        const char* name;
        bool (AdNetwork::*decide)(); // null: the player lets it play
        std::vector<std::string> said;
    } cases[] = {
        {"played to the end", nullptr, {"opening", "reward 5 Gemas", "closed"}},
        {"watch", &AdNetwork::Watch, {"opening", "reward 5 Gemas", "closed"}},
        {"skip", &AdNetwork::Skip, {"opening", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded();
        m_ad->Show();
        // The ad is used up and counts as showing as soon as Show returns, before a frame has run.
        EXPECT_FALSE(m_ad->IsLoaded());
        EXPECT_TRUE(Network().IsShowing());
        RunFrames(1);
        if (c.decide) {
            EXPECT_TRUE((Network().*c.decide)());
            EXPECT_TRUE(Network().Busy()) << "the notifications are still to come";
        } else {
            // With the frame above this is about 4.92 s of the five, and the 0.2 s that follow
            // bring it to about 5.12 s.
            RunSeconds(4.9);
            EXPECT_TRUE(Network().IsShowing());
            RunSeconds(0.2);
        }
        EXPECT_FALSE(Network().IsShowing());
        // The ad has stopped showing, but its reward and closing may still be on their way; the
        // list is complete only when the network is no longer busy.
        ASSERT_TRUE(RunUntil([] { return !Network().Busy(); }, 10));
        EXPECT_EQ(m_recorder.Take(), c.said);
    }
    EXPECT_FALSE(Network().Watch()) << "nothing shows";
    EXPECT_FALSE(Network().Skip());
    EXPECT_TRUE(m_recorder.AllOnOtherThreads(std::this_thread::get_id()));
}

TEST_F(AdNetworkTest, AShowWithoutAnAdOrOverAnotherFailsToShow) {
    m_ad->Show();
    RunFrames(2);
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"failed to show: The ad is not ready"});

    RewardedAd other("other");
    Recorder otherRecorder;
    otherRecorder.Subscribe(other);
    Loaded();
    // Nobody takes this ad's "loaded", so it is still in the second recorder's list when the
    // failure is added behind it.
    other.LoadAd(AdRequest{});
    RunSeconds(1.1);
    m_ad->Show();
    other.Show();
    RunFrames(2);
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"opening"});
    EXPECT_EQ(otherRecorder.Take(),
              (std::vector<std::string>{"loaded", "failed to show: An ad is already showing"}));
    EXPECT_TRUE(other.IsLoaded()) << "its ad is kept for a later show";
}

// The fills come from the seed alone: the same seed gives the same answers, the chance is kept
// roughly, and the ends of the range are sure.
TEST_F(AdNetworkTest, FillsFollowTheSeedAndTheRate) {
    // Asks for 40 ads at once and writes the answers as a string, x for a fill and a dot for a
    // failure, so that two runs can be compared position by position. Configuring with a seed
    // starts its sequence afresh, or the second run with seed 11 would not match the first.
    const auto answers = [&](double rate, std::uint32_t seed) {
        AdNetworkSettings settings = Network().Settings();
        settings.fillRate = rate;
        settings.seed = seed;
        Network().Configure(settings);
        for (int i = 0; i < 40; ++i) {
            m_ad->LoadAd(AdRequest{});
        }
        RunSeconds(1.1);
        RunFrames(2);
        std::string filled;
        for (const std::string& said : m_recorder.Take()) {
            filled += said == "loaded" ? 'x' : '.';
        }
        return filled;
    };
    const std::string first = answers(0.5, 11);
    EXPECT_EQ(answers(0.5, 11), first);
    EXPECT_NE(answers(0.5, 12), first);
    // Half of 40 is 20, and 9 to 31 are let through. The seed is fixed, so the count does not
    // change from run to run.
    const auto count = std::count(first.begin(), first.end(), 'x');
    EXPECT_GT(count, 8);
    EXPECT_LT(count, 32);
    EXPECT_EQ(answers(1, 3), std::string(40, 'x'));
    EXPECT_EQ(answers(0, 3), std::string(40, '.'));
}

TEST_F(AdNetworkTest, ADestroyedAdGetsNothingMore) {
    Loaded();
    m_ad->Show();
    // No frame runs between Show and the ad's end, so the opening, the reward and the closing are
    // all still waiting when it is destroyed, and they have to be dropped.
    Network().Watch();
    m_ad.reset();
    EXPECT_FALSE(Network().IsShowing());
    RunFrames(3);
    EXPECT_TRUE(m_recorder.Take().empty());
    EXPECT_FALSE(Network().Busy());
}

TEST(MainThreadDispatcherTest, ActionsFromSeveralThreadsRunInOrderOnTheMainThreadNextFrame) {
    engine::Runtime runtime(std::make_unique<engine::SimulatedClock>());
    constexpr int THREADS = 4;
    constexpr int ACTIONS = 200;
    // Written by the actions only, which run on the main thread.
    std::vector<std::vector<int>> ran(THREADS);
    std::vector<std::thread::id> threads;
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        // t is copied because the loop changes it while the thread runs. The rest is captured by
        // reference, which holds because the threads are joined before those locals go.
        workers.emplace_back([&, t] {
            for (int i = 0; i < ACTIONS; ++i) {
                MainThreadDispatcher::Enqueue([&, t, i] {
                    ran[t].push_back(i);
                    threads.push_back(std::this_thread::get_id());
                });
            }
            // An empty action must do no harm when its turn comes, and it adds nothing to the 4 *
            // 200 = 800 that are counted.
            MainThreadDispatcher::Enqueue({});
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_TRUE(threads.empty()) << "nothing runs before the next frame";
    runtime.RunFrame();
    ASSERT_EQ(threads.size(), static_cast<std::size_t>(THREADS * ACTIONS));
    for (const auto& id : threads) {
        ASSERT_EQ(id, std::this_thread::get_id());
    }
    // The order is checked within one thread's actions only; how the four threads' actions mix is
    // left to chance.
    for (const auto& order : ran) {
        ASSERT_EQ(order.size(), static_cast<std::size_t>(ACTIONS));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    }
}

} // namespace
