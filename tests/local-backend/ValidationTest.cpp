// Request validation and the envelope: malformed bodies, member types, Content-Type, unknown
// operations and X-ReportErrorAsSuccess.
#include "BackendHarness.hpp"
#include "RawConnection.hpp"
#include "local-backend/ApiError.hpp"

#include <fmt/format.h>

namespace backend_test {
namespace {

class ValidationTest : public BackendTest {
protected:
    // Gives each test a running server and the ticket of player "p". Calls that leave the ticket
    // out are made as a client that has not logged in.
    void SetUp() override {
        StartBackend();
        m_ticket = TicketFor("p");
    }
    std::string m_ticket;
};

TEST_F(ValidationTest, MalformedBodiesAreInvalidParamsNamingTheMember) {
    struct Case {
        const char* operation;
        std::string body;
        const char* member;
    };
    // The third field is the name the error has to list. "Body" stands for a body that cannot be
    // used as a whole: broken JSON, bad UTF-8, or a top level that is not an object. A member
    // inside another is named by its dotted path, as in InfoRequestParameters.TitleDataKeys.
    const Case cases[] = {
        {"GetUserInventory", "not json", "Body"},
        {"GetUserInventory", "{\"a\": ", "Body"},
        {"GetUserInventory", "[1, 2]", "Body"},
        {"GetUserInventory", "\"text\"", "Body"},
        {"GetUserInventory", "{\"a\": \"\xff\"}", "Body"},
        // Well-formed JSON that the reader still refuses: a number beyond a double.
        {"GetTitleData", "{\"Keys\": 1e999}", "Body"},
        {"GetUserInventory", "{\"a\": [-1e400]}", "Body"},
        {"GetUserInventory", "{\"a\": 1E999}", "Body"},
        {"LoginWithCustomID", "{\"CustomId\": \"x\"}", "TitleId"},
        {"LoginWithCustomID", "{\"TitleId\": \"LOCAL\"}", "CustomId"},
        {"LoginWithCustomID", "{\"TitleId\": 1, \"CustomId\": \"x\"}", "TitleId"},
        {"LoginWithCustomID", "{\"TitleId\": \"LOCAL\", \"CustomId\": 7}", "CustomId"},
        {"LoginWithCustomID", "{\"TitleId\": \"LOCAL\", \"CustomId\": \"x\", \"CreateAccount\": 1}",
         "CreateAccount"},
        {"LoginWithCustomID",
         "{\"TitleId\": \"LOCAL\", \"CustomId\": \"x\", \"InfoRequestParameters\": []}",
         "InfoRequestParameters"},
        {"LoginWithCustomID",
         "{\"TitleId\": \"LOCAL\", \"CustomId\": \"x\", \"InfoRequestParameters\": "
         "{\"TitleDataKeys\": \"a\"}}",
         "InfoRequestParameters.TitleDataKeys"},
        {"LoginWithGoogleAccount", "{\"TitleId\": \"LOCAL\", \"ServerAuthCode\": 5}",
         "ServerAuthCode"},
        {"LoginWithGoogleAccount",
         "{\"TitleId\": \"LOCAL\", \"ServerAuthCode\": \"c\", \"SetEmail\": \"y\"}", "SetEmail"},
        {"LinkCustomID", "{}", "CustomId"},
        {"LinkCustomID", "{\"CustomId\": \"x\", \"ForceLink\": \"true\"}", "ForceLink"},
        {"UpdateUserTitleDisplayName", "{}", "DisplayName"},
        {"GetPlayerCombinedInfo", "{\"InfoRequestParameters\": {}, \"PlayFabId\": 5}", "PlayFabId"},
        {"AddUserVirtualCurrency", "{\"Amount\": 1}", "VirtualCurrency"},
        {"AddUserVirtualCurrency", "{\"VirtualCurrency\": \"GC\"}", "Amount"},
        {"SubtractUserVirtualCurrency", "{\"VirtualCurrency\": \"GC\", \"Amount\": \"3\"}",
         "Amount"},
        {"GetTitleData", "{\"Keys\": {}}", "Keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.body);
        // The ticket goes along with every operation, so that those which need one get as far as
        // checking the body instead of stopping at 401.
        const Reply reply = Post("/Client/" + std::string(c.operation), c.body, "application/json",
                                 {{"X-Authorization", m_ticket}});
        ExpectInvalidParams(reply, c.member);
        // A body that echoed back could carry a secret sent by mistake.
        if (c.body.size() > 8) {
            // Bodies of up to 8 bytes are exempt, because something as short as {} could turn up
            // in an envelope by chance.
            EXPECT_EQ(reply.raw.find(c.body), std::string::npos);
        }
        // Asked after each case, so that a body which brings the server down is noticed at once
        // and under its own trace.
        EXPECT_EQ(Get("/").status, 200);
    }
    EXPECT_EQ(Call("GetUserInventory", json::object(), m_ticket).status, 200);
}

TEST_F(ValidationTest, EveryProblemOfABodyIsReportedAtOnce) {
    // Two members have the wrong type and the required CustomId is absent. The one reply must name
    // all three, so validation may not stop at the first problem.
    const Reply reply = Call("LoginWithCustomID", {{"TitleId", 3}, {"CreateAccount", "yes"}});
    ExpectInvalidParams(reply, "TitleId");
    ExpectInvalidParams(reply, "CustomId");
    ExpectInvalidParams(reply, "CreateAccount");
}

TEST_F(ValidationTest, EmptyBodyAndUnknownMembersAreAccepted) {
    // An empty body counts as an empty object, whereas text that is not JSON is an error.
    EXPECT_EQ(
        Post("/Client/GetUserInventory", "", "application/json", {{"X-Authorization", m_ticket}})
            .status,
        200);
    // Members the server does not know are ignored, so a client that sends more than is needed
    // still works.
    EXPECT_EQ(Call("GetUserInventory", {{"SomethingNew", 1}}, m_ticket).status, 200);
    // A query string, as SDKs add, changes nothing.
    EXPECT_EQ(Post("/Client/GetUserInventory?sdk=Test-1.0", "{}", "application/json",
                   {{"X-Authorization", m_ticket}})
                  .status,
              200);
}

TEST_F(ValidationTest, ContentTypeMustBeJson) {
    struct Case {
        const char* contentType;
        bool accepted;
    };
    // The media type is compared without regard to case, and parameters after the semicolon do not
    // matter. It must match in full: application/jsonp begins with the right text and is still
    // refused, as is an empty type.
    const Case cases[] = {
        {"application/json", true},
        {"application/json; charset=utf-8", true},
        {"Application/JSON;charset=UTF-8", true},
        {"text/plain", false},
        {"application/jsonp", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const Reply reply =
            Post("/Client/GetUserInventory", "{}", c.contentType, {{"X-Authorization", m_ticket}});
        if (c.accepted) {
            EXPECT_EQ(reply.status, 200) << c.contentType << ": " << reply.raw;
        } else {
            ExpectError(reply, 400, "InvalidContentType", 1144);
        }
    }
}

TEST_F(ValidationTest, UnknownOperationsAreInvalidApiEndpoint) {
    // Operation names are matched exactly: LoginWithCustomId differs from the real name only in
    // its last letter, and an extra path segment is not dropped.
    for (const char* path : {"/Client/NoSuchThing", "/Client/LoginWithCustomId", "/Client/",
                             "/Client/GetTitleData/extra"}) {
        ExpectError(Post(path, "{}"), 404, "InvalidAPIEndpoint", 1131);
    }
    // The operation exists, but only for POST. With GET it is answered like an unknown one.
    ExpectError(Get("/Client/GetTitleData"), 404, "InvalidAPIEndpoint", 1131);
    EXPECT_EQ(Get("/elsewhere").status, 404);
}

TEST_F(ValidationTest, ReportErrorAsSuccessAnswersHttp200WithTheRealCode) {
    const httplib::Headers asSuccess{{"X-ReportErrorAsSuccess", "true"}};
    struct Case {
        Reply reply;
        int code;
        const char* error;
    };
    // The calls run while this array is being built, and the replies are checked afterwards. Only
    // the HTTP status turns into 200: the envelope keeps the real code, so a missing ticket still
    // reads 401 there. The last case has a path with two segments after /Client/, which must
    // honour the header as well.
    const Case cases[] = {
        {Call("GetUserInventory", json::object(), "", asSuccess), 401, "NotAuthenticated"},
        {Call("LinkCustomID", json::object(), m_ticket, asSuccess), 400, "InvalidParams"},
        {Call("Nothing", json::object(), "", asSuccess), 404, "InvalidAPIEndpoint"},
        {Post("/Client/Not/Routed", "{}", "application/json", asSuccess), 404,
         "InvalidAPIEndpoint"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reply.status, 200) << c.reply.raw;
        EXPECT_EQ(c.reply.body["code"], c.code) << c.reply.raw;
        EXPECT_EQ(c.reply.body["error"], c.error) << c.reply.raw;
    }
    // None of these values switches the behaviour on, so the HTTP status stays 401.
    for (const char* value : {"false", "1", ""}) {
        EXPECT_EQ(Call("GetUserInventory", json::object(), "", {{"X-ReportErrorAsSuccess", value}})
                      .status,
                  401)
            << value;
    }
    // A call that succeeds is not altered by the header.
    const Reply fine = Call("GetUserInventory", json::object(), m_ticket, asSuccess);
    EXPECT_EQ(fine.status, 200);
    EXPECT_EQ(fine.body["status"], "OK");
}

TEST_F(ValidationTest, ErrorStatusWordsMatchTheirCodes) {
    const Reply unauthorized = Call("GetUserInventory", json::object());
    EXPECT_EQ(unauthorized.body["status"], "Unauthorized");
    EXPECT_EQ(Call("LinkCustomID", json::object(), m_ticket).body["status"], "BadRequest");
    // Sent without a ticket, and still NotFound: an unknown operation is reported as such before
    // the login is looked at.
    EXPECT_EQ(Call("Nothing", json::object()).body["status"], "NotFound");
    EXPECT_EQ(unauthorized.contentType, "application/json; charset=utf-8");
}

TEST_F(ValidationTest, BodiesOverAMebibyteAre413HoweverTheyAreFramed) {
    // 1,048,576 bytes. The limit is inclusive: a body of this size is taken, and one byte more
    // gets 413.
    constexpr std::size_t LIMIT = 1 << 20;
    // Valid JSON of exactly `size` bytes.
    const auto padded = [](std::size_t size) {
        // The bare object is 14 bytes, so for LIMIT 1,048,562 spaces go in after the brace, where
        // JSON allows them. A size below 14 would wrap around in the subtraction.
        std::string body = "{\"Keys\": null}";
        body.insert(1, size - body.size(), ' ');
        return body;
    };
    enum class Framing { ContentLength, Chunked, Gzip };
    const auto post = [this](const std::string& path, const std::string& body, Framing framing) {
        auto client = Client();
        const httplib::Headers headers{{"X-Authorization", m_ticket}};
        if (framing == Framing::Chunked) {
            // A content provider given without a length makes the library send the body chunked,
            // so the server learns the size only as the data arrives.
            return client->Post(
                path, headers,
                [&body](std::size_t offset, httplib::DataSink& sink) {
                    // offset is the number of bytes sent so far. Pieces hold at most 65,536 bytes:
                    // LIMIT takes 16 of them, and LIMIT + 1 needs a 17th with a single byte.
                    // done() then ends the body.
                    if (offset < body.size()) {
                        sink.write(body.data() + offset,
                                   std::min<std::size_t>(body.size() - offset, 65536));
                    } else {
                        sink.done();
                    }
                    return true;
                },
                "application/json");
        }
        // Nearly all of the body is spaces, which gzip shrinks to a small fraction, so the
        // Content-Length is far below the limit. The 413 can only come from counting the bytes
        // after decompression.
        client->set_compress(framing == Framing::Gzip);
        return client->Post(path, headers, body, "application/json");
    };
    const std::pair<Framing, const char*> framings[] = {
        {Framing::ContentLength, "Content-Length"},
        {Framing::Chunked, "chunked"},
        {Framing::Gzip, "gzip with a Content-Length"}};
    for (const auto& [framing, framingName] : framings) {
        // The limit applies to every kind of path, even one that leads nowhere. The paths answer a
        // body that fits in different ways, which is why that half of the test only rules out 413.
        for (const char* path :
             {"/Client/GetTitleData", "/google/sign-in", "/admin/players", "/nowhere"}) {
            SCOPED_TRACE(fmt::format("{}, {}", path, framingName));
            const auto fits = post(path, padded(LIMIT), framing);
            ASSERT_TRUE(fits) << httplib::to_string(fits.error());
            EXPECT_NE(fits->status, 413);
            const auto over = post(path, padded(LIMIT + 1), framing);
            ASSERT_TRUE(over) << httplib::to_string(over.error());
            // post returns the library's own result, so the Reply is put together here. With
            // exceptions off, a body that is not JSON becomes a discarded value and fails the
            // check instead of throwing.
            ExpectError(Reply{over->status, json::parse(over->body, nullptr, false), over->body,
                              over->get_header_value("Content-Type")},
                        413, "InvalidRequest", 1071);
        }
    }
    EXPECT_EQ(Call("GetUserInventory", json::object(), m_ticket).status, 200);
}

TEST_F(ValidationTest, AfterARequestItCouldNotReadTheServerClosesTheConnection) {
    struct Case {
        std::string request;
        const char* statusLine;
    };
    // The first request breaks off at "zz", which is not a hexadecimal chunk size. The second
    // announces 18 bytes, exactly the length of the GET sent afterwards: by its framing that text
    // is the body, and answering it would mean taking a body for a request.
    const Case cases[] = {
        {"POST /Client/GetUserInventory HTTP/1.1\r\nContent-Type: application/json\r\n"
         "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
         "HTTP/1.1 400 "},
        // A GET's body is not read.
        {"GET / HTTP/1.1\r\nContent-Length: 18\r\n\r\n", "HTTP/1.1 200 "},
        {"NOT A REQUEST\r\n\r\n", "HTTP/1.1 400 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        RawConnection connection(Backend().Port(), RawConnection::Layer::Tls);
        ASSERT_TRUE(connection.Send(c.request));
        const std::string answer = connection.Receive(std::chrono::milliseconds(500));
        EXPECT_TRUE(answer.starts_with(c.statusLine)) << answer;
        // What follows may be the rest of a body: it is not taken for a request.
        connection.Send("GET / HTTP/1.1\r\n\r\n");
        // A second response would show up here, so empty means that none was sent. The result of
        // the Send before it is not checked, because the connection may already be closed by then.
        EXPECT_EQ(connection.Receive(std::chrono::seconds(1)), "");
    }
}

TEST_F(ValidationTest, RequestsTheServerCannotTakeGetAnEnvelopeToo) {
    // Builds the library's request object directly, which leaves the method and headers free for
    // cases such as a PUT or a malformed Range.
    const auto request = [](const char* method, std::string path, httplib::Headers headers = {},
                            std::string body = "") {
        httplib::Request request;
        request.method = method;
        request.path = std::move(path);
        request.headers = std::move(headers);
        request.body = std::move(body);
        return request;
    };
    struct Case {
        httplib::Request request;
        int status;
        const char* error;
    };
    // The first three fail at routing, the other three while the request is being read. 10,000
    // characters are more than the library's default limit of 8,192 for a header line and for a
    // request target, and "a-b" is not a byte range.
    const Case cases[] = {
        {request("GET", "/elsewhere"), 404, "InvalidAPIEndpoint"},
        {request("GET", "/static/nothing.png"), 404, "InvalidAPIEndpoint"},
        {request("PUT", "/Client/GetTitleData", {{"Content-Type", "application/json"}}, "{}"), 404,
         "InvalidAPIEndpoint"},
        {request("GET", "/", {{"X-Padding", std::string(10000, 'a')}}), 400, "InvalidRequest"},
        {request("GET", "/" + std::string(10000, 'a')), 414, "InvalidRequest"},
        {request("GET", "/", {{"Range", "bytes=a-b"}}), 416, "InvalidRequest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.method + " " + c.request.path.substr(0, 40));
        const Reply reply = Send(c.request);
        EXPECT_EQ(reply.contentType, "application/json; charset=utf-8");
        ASSERT_TRUE(reply.body.is_object()) << reply.status << " " << reply.raw;
        // The number is looked up by the error's name, so this test holds no copy of it. The
        // assertion before it is needed because value() throws on anything that is not an object.
        EXPECT_EQ(reply.body.value("errorCode", 0),
                  local_backend::FindKnownError(c.error)->errorCode);
        // The reply's own error code is passed back in, as it has just been compared with the
        // table. What this adds is the check of the status and the name.
        ExpectError(reply, c.status, c.error, reply.body.value("errorCode", 0));
        // Each of these statuses needs a word of its own; the general "Error" does not count.
        EXPECT_TRUE(reply.body["status"].is_string() && reply.body["status"] != "Error");
    }
    // Answers are whole: a range, even one past the end, is not applied.
    EXPECT_EQ(Send(request("GET", "/", {{"Range", "bytes=5000-6000"}})).status, 200);
}

} // namespace
} // namespace backend_test
