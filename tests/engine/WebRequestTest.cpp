#include "engine/WebRequest.hpp"

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "support/EngineTest.hpp"
#include "support/TestHttpServer.hpp"

#include <chrono>
#include <stb_image_write.h>
#include <thread>

namespace {

using Result = engine::WebRequest::Result;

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

class WebRequestTest : public testing_support::EngineTest {
protected:
    WebRequestTest() {
        auto& routes = server.Routes();
        routes.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Greeting", "ola");
            response.set_content("hello", "text/plain");
        });
        routes.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("X-Token") + "|" + request.body,
                                 "text/plain");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content(R"({"error":"NotFound"})", "application/json");
        });
        routes.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            response.set_content("late", "text/plain");
        });
        routes.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(4096, 'x'), "text/plain");
        });
        routes.Get("/image", [](const httplib::Request& request, httplib::Response& response) {
            const int side = std::stoi(request.get_param_value("side"));
            response.set_content(Png(side, side), "image/png");
        });
        routes.Get("/garbage", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("not an image at all", "image/png");
        });
        server.Start();
    }

    std::shared_ptr<engine::WebRequest> Finish(std::shared_ptr<engine::WebRequest> request) {
        request->Send();
        EXPECT_TRUE(RunUntil([&] { return request->IsDone(); }, 1000));
        return request;
    }

    testing_support::TestHttpServer server;
};

TEST_F(WebRequestTest, GetCompletesOnALaterFrameWithBodyAndHeaders) {
    auto request = engine::WebRequest::Get(server.Url("/hello"));
    int completions = 0;
    request->Completed.AddListener([&](engine::AsyncOperation&) { ++completions; });
    request->Send();
    EXPECT_FALSE(request->IsDone()) << "never completes inside Send";
    ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }, 1000));
    EXPECT_EQ(request->GetResult(), Result::Success);
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_EQ(request->GetText(), "hello");
    EXPECT_EQ(request->GetResponseHeader("x-greeting"), "ola");
    EXPECT_TRUE(request->GetError().empty());
    EXPECT_EQ(completions, 1);
}

TEST_F(WebRequestTest, OnTheSimulatedClockALoopbackRequestTakesOneFrame) {
    auto request = engine::WebRequest::Get(server.Url("/hello"))->Send();
    RunFrames(1);
    EXPECT_TRUE(request->IsDone());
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
        engine::Routine Fetch(std::string url) {
            auto request = engine::WebRequest::Get(std::move(url))->Send();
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
    const std::string nobody = closed.Url("/");
    closed.Stop();
    auto refused = Finish(engine::WebRequest::Get(nobody));
    EXPECT_EQ(refused->GetResult(), Result::ConnectionError);
    EXPECT_FALSE(refused->GetError().empty());

    auto big = engine::WebRequest::Get(server.Url("/big"));
    auto handler = std::make_unique<engine::DownloadHandlerBuffer>();
    handler->MaxBytes = 1024;
    big->SetDownloadHandler(std::move(handler));
    Finish(big);
    EXPECT_EQ(big->GetResult(), Result::DataProcessingError);
}

TEST_F(WebRequestTest, TimeOutEndsAsAConnectionError) {
    auto request = engine::WebRequest::Get(server.Url("/slow"));
    request->SetTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    Finish(request);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(request->GetResult(), Result::ConnectionError);
    EXPECT_EQ(request->GetError(), "Request timeout");
    EXPECT_LT(waited, 2.5);
}

TEST_F(WebRequestTest, TextureHandlerDecodesWithinItsLimits) {
    struct Case {
        std::string path;
        std::size_t maxPixels;
        Result result;
    };
    const std::vector<Case> cases = {
        {"/image?side=8", 64, Result::Success},
        {"/image?side=9", 64, Result::DataProcessingError},
        {"/garbage", 64, Result::DataProcessingError},
    };
    for (const auto& c : cases) {
        auto request = engine::WebRequest::Get(server.Url(c.path));
        auto handler = std::make_unique<engine::DownloadHandlerTexture>();
        handler->MaxPixels = c.maxPixels;
        auto* texture = handler.get();
        request->SetDownloadHandler(std::move(handler));
        Finish(request);
        EXPECT_EQ(request->GetResult(), c.result) << c.path;
        EXPECT_EQ(texture->GetTexture() != nullptr, c.result == Result::Success) << c.path;
        if (auto image = texture->GetTexture()) {
            EXPECT_EQ(image->Width, 8);
            EXPECT_EQ(image->Pixels.size(), 8u * 8u * 4u);
        }
    }
}

TEST_F(WebRequestTest, AbortCompletesOnTheNextFrame) {
    auto request = engine::WebRequest::Get(server.Url("/slow"))->Send();
    request->Abort();
    EXPECT_FALSE(request->IsDone());
    RunFrames(1);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetResult(), Result::ConnectionError);
    EXPECT_EQ(request->GetError(), "Request aborted");
}

TEST_F(WebRequestTest, HeadersAndBodiesNeverReachTheLog) {
    auto request = engine::WebRequest::Post(server.Url("/missing"), "secret-body");
    request->SetRequestHeader("X-Authorization", "secret-ticket");
    request->SetRequestHeader("X-Bad", "line\r\nInjected: yes");
    Finish(request);
    for (const auto& line : LogLines()) {
        EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
    }
    EXPECT_EQ(CountLog("refused"), 1) << "a header with a line break is refused";
}

} // namespace
