#include "backend/InternetConnection.hpp"

#include "support/EngineTest.hpp"
#include "support/TestHttpServer.hpp"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Utility::InternetConnection;

class InternetConnectionTest : public testing_support::EngineTest {
protected:
    std::vector<bool> answers;
    void Probe() {
        InternetConnection::CheckConnection(
            [this](bool connected) { answers.push_back(connected); });
    }
};

TEST_F(InternetConnectionTest, NothingListeningMeansNotConnected) {
    testing_support::TestHttpServer gone;
    gone.Start();
    InternetConnection::ProbeAddress = gone.Url("/");
    gone.Stop();
    Probe();
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }, 1000));
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(InternetConnectionTest, ErrorStatusMeansNotConnected) {
    testing_support::TestHttpServer server;
    server.Routes().Get(
        "/", [](const httplib::Request&, httplib::Response& response) { response.status = 503; });
    server.Start();
    InternetConnection::ProbeAddress = server.Url("/");
    Probe();
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }, 1000));
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(InternetConnectionTest, ServerAnsweringAfterTenSecondsGivesFalseAfterSeven) {
    testing_support::TestHttpServer server;
    server.Routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        response.set_content("late", "text/plain");
    });
    server.Start();
    InternetConnection::ProbeAddress = server.Url("/");
    const auto start = std::chrono::steady_clock::now();
    Probe();
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }, 100'000));
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_GE(waited, 6.5);
    EXPECT_LT(waited, 9.5);
}

TEST_F(InternetConnectionTest, BackToBackProbesAnswerIndependentlyAndEmptyCallbacksStillProbe) {
    std::atomic<int> hits{0};
    testing_support::TestHttpServer server;
    server.Routes().Get("/", [&](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_content("ok", "text/plain");
    });
    server.Start();
    InternetConnection::ProbeAddress = server.Url("/");
    Probe();
    Probe();
    InternetConnection::CheckConnection({});
    ASSERT_TRUE(RunUntil([&] { return answers.size() == 2 && hits == 3; }, 1000));
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
}

TEST_F(InternetConnectionTest, FailureInsideTheCallbackIsLoggedNotThrown) {
    testing_support::TestHttpServer server;
    server.Routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Start();
    InternetConnection::ProbeAddress = server.Url("/");
    InternetConnection::CheckConnection([](bool) { throw std::runtime_error("callback broke"); });
    ASSERT_TRUE(RunUntil([&] { return CountLog("callback broke") == 1; }, 1000));
}

} // namespace
