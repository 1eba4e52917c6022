/*
 * Runs engine::WebRequest against real HTTP and TLS servers started by the fixture and checks
 * results, errors, frame timing and what is logged. Each test sends a request and then runs frames
 * until it is done, because completion is handed over by a frame and not by Send. Routes are added
 * before a server starts, and their handlers run outside the test's own thread, so what they
 * record is kept under a lock. The answer delay, answer watch, extra CA file and certificate
 * advice are static settings shared by all requests; the tests that set them clear them again.
 */
#include "engine/WebRequest.hpp"

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "local-backend/Certificate.hpp"
#include "support/EngineTest.hpp"
#include "support/TestHttpServer.hpp"

#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <set>
#include <stb_image_write.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

using Result = engine::WebRequest::Result;

// Encodes a plain grey RGB picture in memory. The stb writer hands its output to the callback,
// which appends it to the string passed as context, so no file is needed.
std::string Png(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3, 200);
    std::string bytes;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &bytes, width, height, 3, pixels.data(), width * 3);
    return bytes;
}

// Holds the plain server with its routes and, on demand, a TLS server. Members are destroyed in
// reverse order, so the TLS server goes before the plain one whose address its routes may ask for.
class WebRequestTest : public testing_support::EngineTest {
protected:
    WebRequestTest() {
        auto& routes = server.Routes();
        routes.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Greeting", "ola");
            response.set_content("hello", "text/plain");
        });
        // Puts the header and the body into one string, so a single comparison checks both;
        // without the header the text starts with the bar.
        routes.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("X-Token") + "|" + request.body,
                                 "text/plain");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content(R"({"error":"NotFound"})", "application/json");
        });
        // Keeps the answer back until the server is released, so that a time-out or an abort is
        // what ends the request.
        routes.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            server.AwaitRelease();
            response.set_content("late", "text/plain");
        });
        // Answers after the milliseconds it is asked to wait.
        routes.Get("/after", [](const httplib::Request& request, httplib::Response& response) {
            // std::stoi throws on an empty string, so the query has to name ms.
            const int wait = std::stoi(request.get_param_value("ms"));
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            response.set_content(std::to_string(wait), "text/plain");
        });
        routes.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(4096, 'x'), "text/plain");
        });
        routes.Get("/image", [](const httplib::Request& request, httplib::Response& response) {
            const int side = std::stoi(request.get_param_value("side"));
            response.set_content(Png(side, side), "image/png");
        });
        // The content type claims a PNG, so only decoding the body can show that it is none.
        routes.Get("/garbage", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("not an image at all", "image/png");
        });
        // /hop/N redirects (307) to /hop/N-1 and /hop/0 says what reached it; a redirect with
        // ?to=ADDRESS goes there instead.
        const auto hop = [this](const httplib::Request& request, httplib::Response& response) {
            // The route's pattern admits digits only, so the first capture is a number.
            const int left = std::stoi(request.matches[1]);
            // With a "to" parameter even /hop/0 redirects; without one, /hop/N takes N redirects
            // to arrive. Status 307 tells the client to repeat the same method and body.
            if (left > 0 || request.has_param("to")) {
                response.status = 307;
                response.set_header("Location", request.has_param("to")
                                                    ? request.get_param_value("to")
                                                    : "/hop/" + std::to_string(left - 1));
                return;
            }
            std::lock_guard lock(m_mutex);
            // Method, body and header are joined by single spaces, and empty parts keep their
            // space: a bare GET is recorded as "GET" followed by two spaces.
            m_arrivals.push_back(request.method + " " + request.body + " " +
                                 request.get_header_value("X-Authorization"));
            response.set_content("arrived", "text/plain");
        };
        routes.Get(R"(/hop/(\d+))", hop);
        routes.Post(R"(/hop/(\d+))", hop);
        server.Start();
    }

    // Returns a copy made under the lock, so a test can go through it while the server may still
    // be adding arrivals.
    std::vector<std::string> Arrivals() {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }

    // Sends the request and runs frames until it is done. Running out of the limit is only an
    // EXPECT failure, so the request comes back unfinished then and the caller's checks fail too.
    std::shared_ptr<engine::WebRequest> Finish(std::shared_ptr<engine::WebRequest> request) {
        request->Send();
        EXPECT_TRUE(RunUntil([&] { return request->IsDone(); }, 1000));
        return request;
    }

    // A TLS server with the local backend's kind of self-signed certificate, made in the data
    // folder; null (with a test failure) when it cannot be made. The fixture keeps it until the
    // runtime has closed its connections, so that stopping it does not wait for them.
    testing_support::TestHttpServer* SecureServer() {
        std::string error;
        const auto files = local_backend::Certificate::EnsureSelfSigned(DataDir() / "tls", error);
        EXPECT_TRUE(files) << error;
        if (!files) {
            return nullptr;
        }
        m_certificate = files->cert;
        // The server is returned without being started: the caller adds its routes first and then
        // calls Start. The fixture owns it, and a second call would destroy the first server.
        m_secure = std::make_unique<testing_support::TestHttpServer>(files->cert, files->key);
        return m_secure.get();
    }
    const std::filesystem::path& Certificate() const { return m_certificate; }

    testing_support::TestHttpServer server;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_arrivals;
    std::filesystem::path m_certificate;
    std::unique_ptr<testing_support::TestHttpServer> m_secure;
};

TEST_F(WebRequestTest, GetCompletesOnALaterFrameWithBodyAndHeaders) {
    auto request = engine::WebRequest::Get(server.Url("/hello"));
    int completions = 0;
    // Registered before Send, so that no completion can be missed.
    request->Completed.AddListener([&](engine::AsyncOperation&) { ++completions; });
    request->Send();
    EXPECT_FALSE(request->IsDone()) << "never completes inside Send";
    ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }, 1000));
    EXPECT_EQ(request->GetResult(), Result::Success);
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_EQ(request->GetText(), "hello");
    // The server sent "X-Greeting", so looking a header up must ignore case.
    EXPECT_EQ(request->GetResponseHeader("x-greeting"), "ola");
    EXPECT_TRUE(request->GetError().empty());
    EXPECT_EQ(completions, 1);
}

// On the simulated clock the frame after a request was sent hands its answer over, however long
// the server took (within the wait), and answers come in the order the requests went: a run does
// not depend on the machine's speed.
TEST_F(WebRequestTest, OnTheSimulatedClockAnswersComeInTheNextFrameInTheOrderSent) {
    std::vector<std::string> order;
    std::vector<std::shared_ptr<engine::WebRequest>> requests;
    // The slowest answer is asked for first: handed over as they arrive, the texts would come as
    // 0, 60, 120.
    for (const int wait : {120, 0, 60}) {
        auto request = engine::WebRequest::Get(server.Url("/after?ms=" + std::to_string(wait)));
        // The listener takes a plain pointer, as a shared one stored inside the request itself
        // would keep it alive for good. The vector holds the requests until the frame has run.
        request->Completed.AddListener([&order, request = request.get()](engine::AsyncOperation&) {
            order.push_back(request->GetText());
        });
        request->Send();
        requests.push_back(request);
    }
    const std::uint64_t sent = Runtime().FrameCount();
    RunFrames(1);
    EXPECT_EQ(Runtime().FrameCount(), sent + 1);
    EXPECT_EQ(order, (std::vector<std::string>{"120", "0", "60"}));
}

// A run may answer later: each request in the frame its delay names, still in the order sent
// within a frame, and the watch sees every hand-over. A time-out is not held back by the delay.
TEST_F(WebRequestTest, AnswerDelaysPutEachAnswerInTheFrameTheyNameAndTheWatchSeesIt) {
    // The hooks are static and refer to this test's locals, so they must not outlive it. A
    // destructor clears them however the test is left.
    struct Reset {
        ~Reset() {
            engine::WebRequest::SetAnswerDelay({});
            engine::WebRequest::SetAnswerWatch({});
        }
    } reset;
    // Indexed by sequence number, which counts the requests from 0 in the order sent: /hello waits
    // 3 frames, "50" waits 1, "0" waits 3 and "10" has no delay.
    const std::vector<int> delays{3, 1, 3, 0};
    engine::WebRequest::SetAnswerDelay(
        [&](const engine::WebRequest&, std::uint64_t sequence) { return delays.at(sequence); });
    std::vector<std::string> seen;
    engine::WebRequest::SetAnswerWatch([&](const engine::WebRequest&, std::uint64_t sequence,
                                           std::uint64_t sentFrame, std::uint64_t answerFrame) {
        // Written as sequence@frames waited. A delay of 0 shows up as 3@1, since the next frame is
        // the earliest an answer can come.
        seen.push_back(std::to_string(sequence) + "@" + std::to_string(answerFrame - sentFrame));
    });
    std::vector<std::string> order;
    for (const char* path : {"/hello", "/after?ms=50", "/after?ms=0", "/after?ms=10"}) {
        // Nothing in the test holds the request after this loop, so a sent request has to stay
        // alive by itself until its listener has run.
        auto request = engine::WebRequest::Get(server.Url(path));
        request->Completed.AddListener([&order, request = request.get()](engine::AsyncOperation&) {
            order.push_back(request->GetText());
        });
        request->Send();
    }
    RunFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"50", "10"})) << "delays of 1, and below 1";
    RunFrames(1);
    EXPECT_EQ(order.size(), 2u);
    RunFrames(1);
    // Both answers with a delay of 3 share this frame, and "hello" leads because it was sent
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"50", "10", "hello", "0"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"1@1", "3@1", "0@3", "2@3"}));

    // 600 frames are ten seconds, far beyond the one-second time-out below. It also replaces the
    // hook whose table has no entry for a fifth request.
    engine::WebRequest::SetAnswerDelay(
        [](const engine::WebRequest&, std::uint64_t) { return 600; });
    // Whether the answer is still out or already in and held back for its frame.
    for (const char* path : {"/slow", "/hello"}) {
        auto late = engine::WebRequest::Get(server.Url(path));
        late->SetTimeout(1);
        const double start = Runtime().RealtimeSinceStartup();
        Finish(late);
        EXPECT_EQ(late->GetError(), "Request timeout") << path;
        EXPECT_LE(Runtime().RealtimeSinceStartup() - start, 1.0 + 2.0 / 60) << path;
    }
}

TEST_F(WebRequestTest, PostSendsBodyAndHeaders) {
    auto request = engine::WebRequest::Post(server.Url("/echo"), R"({"a":1})");
    request->SetRequestHeader("X-Token", "t-1");
    Finish(request);
    EXPECT_EQ(request->GetText(), R"(t-1|{"a":1})");
}

TEST_F(WebRequestTest, AwaitingRoutineResumesAfterCompletion) {
    struct Fetcher : engine::Component {
        std::string text;
        // The address is taken by value because the coroutine outlives the call: a reference to
        // the caller's temporary would dangle after the first suspension.
        engine::Routine Fetch(std::string url) {
            auto request = engine::WebRequest::Get(std::move(url))->Send();
            // Waits on the base class pointer; the local one keeps its own type, which the text is
            // read through afterwards.
            co_await std::static_pointer_cast<engine::AsyncOperation>(request);
            text = request->GetText();
        }
    };
    auto* fetcher = MakeScene().CreateGameObject("f")->AddComponent<Fetcher>();
    fetcher->StartCoroutine(fetcher->Fetch(server.Url("/hello")));
    ASSERT_TRUE(RunUntil([&] { return !fetcher->text.empty(); }, 1000));
    EXPECT_EQ(fetcher->text, "hello");
}

TEST_F(WebRequestTest, FailuresAreSortedIntoResultKinds) {
    auto missing = Finish(engine::WebRequest::Get(server.Url("/missing")));
    EXPECT_EQ(missing->GetResult(), Result::ProtocolError);
    EXPECT_EQ(missing->GetError(), "HTTP 404");
    EXPECT_EQ(missing->GetText(), R"({"error":"NotFound"})") << "an error body stays readable";

    testing_support::TestHttpServer closed;
    closed.Start();
    // Starting a server and stopping it again yields an address on which nothing listens any more.
    // The address is taken before Stop.
    const std::string nobody = closed.Url("/");
    closed.Stop();
    auto refused = Finish(engine::WebRequest::Get(nobody));
    EXPECT_EQ(refused->GetResult(), Result::ConnectionError);
    EXPECT_NE(refused->GetError().find("(Connection refused)"), std::string::npos)
        << refused->GetError();

    auto big = engine::WebRequest::Get(server.Url("/big"));
    auto handler = std::make_unique<engine::DownloadHandlerBuffer>();
    // The body has 4096 bytes, four times the cap. The transfer itself works, so the failure
    // counts as a processing error and not as a connection error.
    handler->MaxBytes = 1024;
    big->SetDownloadHandler(std::move(handler));
    Finish(big);
    EXPECT_EQ(big->GetResult(), Result::DataProcessingError);
}

// Time-outs are counted on the engine's clock, here the simulated one: the server never
// answers while the request waits.
TEST_F(WebRequestTest, TimeOutEndsAsAConnectionErrorAfterItsSecondsOfTheEngineClock) {
    auto request = engine::WebRequest::Get(server.Url("/slow"));
    request->SetTimeout(1);
    const double start = Runtime().RealtimeSinceStartup();
    Finish(request);
    const double waited = Runtime().RealtimeSinceStartup() - start;
    EXPECT_EQ(request->GetResult(), Result::ConnectionError);
    EXPECT_EQ(request->GetError(), "Request timeout");
    EXPECT_GE(waited, 1.0);
    // Two frames of 1/60 second are allowed on top, about 1.033 seconds in all.
    EXPECT_LE(waited, 1.0 + 2.0 / 60) << "within a frame of its time";
}

TEST_F(WebRequestTest, RedirectsAreFollowedWithinTheLimitAndNeverWithOwnHeaders) {
    // One redirect scenario. An empty prepare leaves the request at its defaults; arrivals lists
    // what this case alone should add to the record of /hop/0.
    struct Case {
        std::string name;
        std::string path;
        std::function<void(engine::WebRequest&)> prepare;
        Result result;
        std::string error;
        std::vector<std::string> arrivals;
    };
    // /hop/3 goes through 2 and 1 to 0, three redirects and so just within the default limit,
    // while /hop/4 needs one more and never arrives. A limit of 0 and a header of its own both
    // stop at the first redirect and report the same error. The second rule keeps a ticket in a
    // header from being carried on to another address.
    const std::vector<Case> cases = {
        {"one", "/hop/1", {}, Result::Success, "", {"GET  "}},
        {"as many as the default limit", "/hop/3", {}, Result::Success, "", {"GET  "}},
        {"one more than the limit",
         "/hop/4",
         {},
         Result::ConnectionError,
         "more than 3 redirects",
         {}},
        {"limit raised",
         "/hop/4",
         [](auto& request) { request.SetRedirectLimit(4); },
         Result::Success,
         "",
         {"GET  "}},
        {"none allowed",
         "/hop/1",
         [](auto& request) { request.SetRedirectLimit(0); },
         Result::ConnectionError,
         "redirect not followed (HTTP 307)",
         {}},
        {"a header of its own",
         "/hop/1",
         [](auto& request) { request.SetRequestHeader("X-Authorization", "ticket-1"); },
         Result::ConnectionError,
         "redirect not followed (HTTP 307)",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record grows over the cases, so only what is added after this point is compared. The
        // "limit raised" case, for example, starts with the two arrivals of the first two cases.
        const std::size_t before = Arrivals().size();
        auto request = engine::WebRequest::Get(server.Url(c.path));
        if (c.prepare) {
            c.prepare(*request);
        }
        Finish(request);
        EXPECT_EQ(request->GetResult(), c.result);
        EXPECT_EQ(request->GetError(), c.error);
        const auto arrivals = Arrivals();
        EXPECT_EQ(std::vector<std::string>(arrivals.begin() + before, arrivals.end()), c.arrivals);
    }

    // The content type a POST names is not a header of its own: a 307 takes the body along.
    auto post = engine::WebRequest::Post(server.Url("/hop/1"), "body-1", "text/plain");
    Finish(post);
    EXPECT_EQ(post->GetResult(), Result::Success);
    // The trailing space is the separator before an empty X-Authorization.
    EXPECT_EQ(Arrivals().back(), "POST body-1 ");
}

TEST_F(WebRequestTest, FromAnHttpsAddressOnlyHttpsRedirectsAreFollowed) {
    auto secure = SecureServer();
    ASSERT_TRUE(secure);
    secure->Routes().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secure hello", "text/plain");
    });
    auto* to = secure;
    secure->Routes().Get("/to-plain", [this](const httplib::Request&, httplib::Response& response) {
        // Leads from TLS to the fixture's plain server, whose /hop/0 would record the visit.
        response.set_redirect(server.Url("/hop/0"), 307);
    });
    secure->Routes().Get("/to-secure", [to](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(to->Url("/hello"), 307);
    });
    secure->Start();
    // Makes the self-signed certificate acceptable, so that the redirect rule and not the
    // certificate check decides the outcome.
    engine::WebRequest::SetExtraCaFile(Certificate());

    auto plain = Finish(engine::WebRequest::Get(secure->Url("/to-plain")));
    EXPECT_EQ(plain->GetResult(), Result::ConnectionError);
    EXPECT_EQ(plain->GetError(), "redirect refused: only https addresses are followed");
    EXPECT_TRUE(Arrivals().empty()) << "the plain address was never asked";

    auto tls = Finish(engine::WebRequest::Get(secure->Url("/to-secure")));
    EXPECT_EQ(tls->GetResult(), Result::Success);
    EXPECT_EQ(tls->GetText(), "secure hello");
    engine::WebRequest::SetExtraCaFile({});
}

// The system's certificates and the extra ones are combined in a file of the temporary folder,
// locked while in use, so that a later run removes those that killed runs left and no other.
TEST_F(WebRequestTest, TheCombinedCaFileIsLockedAndThoseOfKilledRunsAreRemoved) {
    auto secure = SecureServer();
    ASSERT_TRUE(secure);
    secure->Routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("hello", "text/plain");
    });
    secure->Start();
    const std::filesystem::path folder = DataDir() / "tmp";
    std::filesystem::create_directory(folder);
    // Set before the extra CA file is named, so that the combined file is written into this test's
    // own folder and the listing below holds nothing foreign.
    ASSERT_EQ(setenv("TMPDIR", folder.c_str(), 1), 0);
    // Three cases for the clean-up: a matching name without a lock, a matching name with a lock,
    // and a name that does not match. Each stream closes its file at the end of the statement.
    for (const char* name : {"shell-ca-killed", "shell-ca-live", "other"}) {
        std::ofstream(folder / name) << name;
    }
    // A flock lock belongs to the open file description, so a second open of the same file
    // conflicts with it even within one process. That lets this test play the part of another live
    // run.
    const int live = open((folder / "shell-ca-live").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    const auto names = [&folder] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    };

    engine::WebRequest::SetExtraCaFile(Certificate());
    auto request = Finish(engine::WebRequest::Get(secure->Url("/")));
    EXPECT_EQ(request->GetResult(), Result::Success) << request->GetError();
    auto found = names();
    // erase returns how many names it removed, so 0 means the file was already gone. Taking out
    // the known names leaves only the file this run made.
    EXPECT_EQ(found.erase("shell-ca-killed"), 0u);
    EXPECT_EQ(found.erase("shell-ca-live"), 1u);
    EXPECT_EQ(found.erase("other"), 1u);
    // Asserted because the name is dereferenced next, and an empty set has none.
    ASSERT_EQ(found.size(), 1u) << "this run's own";
    const int own = open((folder / *found.begin()).c_str(), O_RDONLY | O_CLOEXEC);
    // LOCK_NB makes the attempt fail at once; a plain LOCK_EX would wait for a lock this same
    // process holds.
    EXPECT_NE(flock(own, LOCK_EX | LOCK_NB), 0) << "another run would take it for a killed one's";
    close(own);

    // Clearing the setting also removes the run's own combined file, while the locked file and the
    // unrelated one stay.
    engine::WebRequest::SetExtraCaFile({});
    EXPECT_EQ(names(), (std::set<std::string>{"other", "shell-ca-live"}));
    close(live);
}

TEST_F(WebRequestTest, AnUntrustedCertificateSaysSoAndTheAdviceIsForTheLogOnly) {
    auto secure = SecureServer();
    ASSERT_TRUE(secure);
    secure->Routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("hello", "text/plain");
    });
    secure->Start();
    // No extra CA file is set in this test, so the self-signed certificate is refused. The advice
    // stays in force until it is cleared at the end.
    engine::WebRequest::SetCertificateAdvice("trust it with --extra-ca");
    auto request = Finish(engine::WebRequest::Get(secure->Url("/")));
    EXPECT_EQ(request->GetResult(), Result::ConnectionError);
    // rfind with position 0 can match only at the start, which makes this a prefix check; the
    // reason that follows the prefix is left open.
    EXPECT_EQ(request->GetError().rfind("certificate not trusted: ", 0), 0u) << request->GetError();
    EXPECT_EQ(request->GetError().find("--extra-ca"), std::string::npos);
    EXPECT_EQ(request->GetErrorForLog(), request->GetError() + "; trust it with --extra-ca");

    // Other failures carry no advice.
    auto missing = Finish(engine::WebRequest::Get(server.Url("/missing")));
    // The advice is still set here, so its absence comes from the kind of failure.
    EXPECT_EQ(missing->GetErrorForLog(), "HTTP 404");
    engine::WebRequest::SetCertificateAdvice({});
}

TEST_F(WebRequestTest, TextureHandlerDecodesWithinItsLimits) {
    struct Case {
        std::string path;
        std::size_t maxPixels;
        Result result;
    };
    // The limit is inclusive: 8 x 8 is exactly 64 pixels and passes, while 9 x 9 is 81 and fails.
    const std::vector<Case> cases = {
        {"/image?side=8", 64, Result::Success},
        {"/image?side=9", 64, Result::DataProcessingError},
        {"/garbage", 64, Result::DataProcessingError},
    };
    for (const auto& c : cases) {
        auto request = engine::WebRequest::Get(server.Url(c.path));
        auto handler = std::make_unique<engine::DownloadHandlerTexture>();
        handler->MaxPixels = c.maxPixels;
        // Taken before the handler is moved into the request, which owns it from then on; the
        // pointer is good only as long as the request lives.
        auto* texture = handler.get();
        request->SetDownloadHandler(std::move(handler));
        Finish(request);
        EXPECT_EQ(request->GetResult(), c.result) << c.path;
        EXPECT_EQ(texture->GetTexture() != nullptr, c.result == Result::Success) << c.path;
        if (auto image = texture->GetTexture()) {
            EXPECT_EQ(image->Width, 8);
            // Four bytes a pixel although the PNG holds three channels: decoding adds the alpha.
            EXPECT_EQ(image->Pixels.size(), 8u * 8u * 4u);
        }
    }
}

TEST_F(WebRequestTest, AbortCompletesOnTheNextFrame) {
    auto request = engine::WebRequest::Get(server.Url("/slow"))->Send();
    // Abort does not complete the request on the spot, so callers get their completion from a
    // frame, as with an answer.
    request->Abort();
    EXPECT_FALSE(request->IsDone());
    RunFrames(1);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetResult(), Result::ConnectionError);
    EXPECT_EQ(request->GetError(), "Request aborted");
}

TEST_F(WebRequestTest, HeadersAndBodiesNeverReachTheLog) {
    // /missing is registered for GET only, so this POST fails. The body and the ticket both
    // contain "secret", which lets one search cover them.
    auto request = engine::WebRequest::Post(server.Url("/missing"), "secret-body");
    request->SetRequestHeader("X-Authorization", "secret-ticket");
    // Sent as it is, the line break would end this header and begin a second one of the value's
    // choosing.
    request->SetRequestHeader("X-Bad", "line\r\nInjected: yes");
    Finish(request);
    for (const auto& line : LogLines()) {
        EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
    }
    EXPECT_EQ(CountLog("refused"), 1) << "a header with a line break is refused";
}

} // namespace
