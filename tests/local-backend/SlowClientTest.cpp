// Clients that trickle a request in, or connect and send nothing: each request has a deadline for
// its headers and body, and such clients do not keep the server from everyone else.
#include "BackendHarness.hpp"
#include "RawConnection.hpp"

#include <fmt/format.h>

namespace backend_test {
namespace {

using namespace std::chrono_literals;
using Layer = RawConnection::Layer;

class SlowClientTest : public BackendTest {};

TEST_F(SlowClientTest, ARequestThatTricklesInIsCutAtItsDeadline) {
    const std::string login = R"({"TitleId": "LOCAL", "CustomId": "c", "CreateAccount": true})";
    const std::string answered =
        fmt::format("POST /Client/LoginWithCustomID HTTP/1.1\r\nContent-Type: application/json\r\n"
                    "Content-Length: {}\r\n\r\n{}",
                    login.size(), login);
    struct Case {
        const char* name;
        bool plainHttp;
        std::string start;
    };
    const Case cases[] = {
        {"headers", false, "POST /Client/GetUserInventory HTTP/1.1\r\nX-Slow: "},
        {"body", false,
         "POST /Client/GetUserInventory HTTP/1.1\r\nContent-Type: application/json\r\n"
         "Content-Length: 100000\r\n\r\n"},
        {"the next request on a kept connection", false, answered + "GET / HTTP/1.1\r\nX-Slow: "},
        {"headers over plain HTTP", true, "GET / HTTP/1.1\r\nX-Slow: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartBackend([&](local_backend::Options& options) {
            options.plainHttp = c.plainHttp;
            options.requestDeadline = 300ms;
        });
        RawConnection slow(Backend().Port(), c.plainHttp ? Layer::Tcp : Layer::Tls);
        ASSERT_TRUE(slow.Open());
        ASSERT_TRUE(slow.Send(c.start));
        // A byte every 50 ms: no read waits long, but the request never ends. Before a deadline
        // the header line would take minutes to reach the library's length limit.
        bool closed = false;
        for (int i = 0; i < 200 && !closed; ++i) {
            closed = !slow.Send("a") || slow.ClosedWithin(50ms);
        }
        EXPECT_TRUE(closed);
    }
}

TEST_F(SlowClientTest, SlowAndSilentClientsLeaveRoomForOthers) {
    StartBackend(); // the default deadline, far longer than this test
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<RawConnection>(Backend().Port(), Layer::Tls));
        ASSERT_TRUE(slow.back()->Open()) << i;
        ASSERT_TRUE(slow.back()->Send("POST /Client/GetUserInventory HTTP/1.1\r\nX-Slow: "));
    }
    // Connected, with no TLS handshake begun.
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 60; ++i) {
        silent.push_back(std::make_unique<RawConnection>(Backend().Port(), Layer::Tcp));
        ASSERT_TRUE(silent.back()->Open()) << i;
    }

    for (const auto& connection : slow) {
        ASSERT_TRUE(connection->Send("a"));
    }
    // Under the library's 5 s read timeout, which is what would free a worker of a fixed pool.
    const auto result =
        Client(3s)->Post("/Client/LoginWithCustomID",
                         R"({"TitleId": "LOCAL", "CustomId": "patient", "CreateAccount": true})",
                         "application/json");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    // They were all still there, holding their workers.
    for (const auto& connection : slow) {
        EXPECT_FALSE(connection->ClosedWithin(1ms));
    }
}

} // namespace
} // namespace backend_test
