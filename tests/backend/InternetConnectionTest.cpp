/*
 * These tests check that a connection probe turns every outcome into one yes or no for its
 * callback, with failures explained in the error log. Each test sets the shared probe address to a
 * small local server that answers, refuses, stalls or presents a certificate of its own, then runs
 * frames until the answer has arrived. An answer of any kind is not enough: an error status counts
 * as not connected. The address must be set before the probe starts.
 */
#include "backend/InternetConnection.hpp"

#include "engine/WebRequest.hpp"
#include "local-backend/Certificate.hpp"
#include "support/EngineTest.hpp"
#include "support/TestHttpServer.hpp"

#include <atomic>

namespace {

using Utility::InternetConnection;

class InternetConnectionTest : public testing_support::EngineTest {
protected:
    // Every callback appends here, so the size tells how many probes have answered and an empty
    // list means that none has yet.
    std::vector<bool> answers;
    void Probe() {
        InternetConnection::CheckConnection(
            [this](bool connected) { answers.push_back(connected); });
    }
};

TEST_F(InternetConnectionTest, NothingListeningMeansNotConnected) {
    testing_support::TestHttpServer gone;
    // Starting the server first yields a real port for the address; once it has stopped, nothing
    // listens there and the connection is refused.
    gone.Start();
    InternetConnection::ProbeAddress = gone.Url("/");
    gone.Stop();
    Probe();
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }, 1000));
    EXPECT_EQ(answers, std::vector<bool>{false});
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_NE(ErrorLines()[0].find("InternetConnection: no connection to " + gone.Url("/") + ": "),
              std::string::npos);
    EXPECT_NE(ErrorLines()[0].find("(Connection refused)"), std::string::npos) << ErrorLines()[0];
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
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"InternetConnection: no connection to " +
                                                     server.Url("/") + ": HTTP 503"});
}

// Seven seconds of the engine's clock, here the simulated one; the server answers only once
// the probe has.
TEST_F(InternetConnectionTest, ServerSlowerThanSevenSecondsGivesFalseAfterSeven) {
    testing_support::TestHttpServer server;
    server.Routes().Get("/", [&](const httplib::Request&, httplib::Response& response) {
        // The handler blocks until the test releases it, so the reply cannot arrive before the
        // probe has given up.
        server.AwaitRelease();
        response.set_content("late", "text/plain");
    });
    server.Start();
    InternetConnection::ProbeAddress = server.Url("/");
    const double start = Runtime().RealtimeSinceStartup();
    Probe();
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }, 1000));
    server.Release();
    const double waited = Runtime().RealtimeSinceStartup() - start;
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_GE(waited, 7.0);
    // The upper bound is 7 seconds plus two frames of 1/60 second, about 7.033, because the time
    // limit can be noticed only when a frame runs.
    EXPECT_LE(waited, 7.0 + 2.0 / 60) << "within a frame of its time";
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"InternetConnection: no connection to " +
                                                     server.Url("/") + ": no answer within 7 s"});
}

TEST_F(InternetConnectionTest, AnUntrustedCertificateIsNamedInTheLogWithItsCure) {
    std::string error;
    // The certificate is signed by itself and was not made known to the client, so the handshake
    // is refused although the server is running.
    const auto files = local_backend::Certificate::EnsureSelfSigned(DataDir() / "tls", error);
    ASSERT_TRUE(files) << error;
    testing_support::TestHttpServer server(files->cert, files->key);
    server.Routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Start();
    InternetConnection::ProbeAddress = server.Url("/");
    engine::WebRequest::SetCertificateAdvice("the cure");
    Probe();
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }, 1000));
    EXPECT_EQ(answers, std::vector<bool>{false});
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_NE(ErrorLines()[0].find(": certificate not trusted: "), std::string::npos)
        << ErrorLines()[0];
    // "; the cure" is 10 characters long, so this compares the very end of the line, where the
    // advice is appended after the reason.
    EXPECT_EQ(ErrorLines()[0].substr(ErrorLines()[0].size() - 10), "; the cure");
    // The advice is shared by all requests of the process, so it is cleared again for the tests
    // that follow.
    engine::WebRequest::SetCertificateAdvice({});
}

TEST_F(InternetConnectionTest, BackToBackProbesAnswerIndependentlyAndEmptyCallbacksStillProbe) {
    // Atomic because the handler counts on a server thread while the test reads. It is declared
    // before the server, so it outlives the handler that refers to it.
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
    // The probe with the empty callback leaves no answer, so only the server can show that it ran:
    // two answers but three hits.
    ASSERT_TRUE(RunUntil([&] { return answers.size() == 2 && hits == 3; }, 1000));
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_TRUE(ErrorLines().empty()) << "a probe that succeeds says nothing";
}

TEST_F(InternetConnectionTest, FailureInsideTheCallbackIsLoggedNotThrown) {
    testing_support::TestHttpServer server;
    server.Routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Start();
    InternetConnection::ProbeAddress = server.Url("/");
    // The probe itself succeeds here, so the exception is the one thing that goes wrong. It has to
    // end up in the log exactly once, without breaking the frame loop that runs the callback.
    InternetConnection::CheckConnection([](bool) { throw std::runtime_error("callback broke"); });
    ASSERT_TRUE(RunUntil([&] { return CountLog("callback broke") == 1; }, 1000));
}

} // namespace
