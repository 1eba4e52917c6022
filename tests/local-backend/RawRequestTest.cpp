// Raw requests answered in process (AnswerRaw), as the fuzzer sends them: the same routes and
// checks as over a socket, several requests in a row as on one connection.
#include "BackendHarness.hpp"

namespace backend_test {
namespace {

// Passes raw HTTP text to AnswerRaw and inspects the text that comes back, with no socket in
// between. RawPost builds a request and Count tallies markers in the joined answers, since several
// requests can go in as one string. The fixture starts no backend by itself, so each test calls
// StartBackend first.
class RawRequestTest : public BackendTest {};

// Each line in headers must bring its own \r\n, because Content-Length follows directly after it.
std::string RawPost(const std::string& path, const std::string& headers, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(RawRequestTest, AnswersRequestsInARowUntilTheConnectionCloses) {
    StartBackend();
    const std::string ticket = TicketFor("raw");
    const std::string answers = Backend().AnswerRaw(
        RawPost("/Client/GetTitleData",
                "Content-Type: application/json\r\nX-Authorization: " + ticket + "\r\n", "{}") +
        RawPost("/Client/GetTitleData", "Content-Type: text/plain\r\n", "{}") +
        "GET / HTTP/1.1\r\nConnection: close\r\n\r\n" + "GET / HTTP/1.1\r\n\r\n");

    // Four requests go in and three answers come out: the third asks for the connection to close,
    // so the fourth is never read.
    EXPECT_EQ(Count(answers, "HTTP/1.1 "), 3u) << answers;
    EXPECT_EQ(answers.find("HTTP/1.1 200 OK"), 0u) << answers;
    EXPECT_NE(answers.find("crossSelling"), std::string::npos) << answers;
    EXPECT_NE(answers.find("HTTP/1.1 400 Bad Request"), std::string::npos) << answers;
    // The second request has no ticket either, yet the content type is what it is refused for, so
    // that check comes first.
    EXPECT_NE(answers.find("\"error\":\"InvalidContentType\""), std::string::npos) << answers;
    EXPECT_EQ(Count(answers, "shell-backend: PlayFab Client API subset"), 1u) << answers;
}

TEST_F(RawRequestTest, StillAnswersAfterStopWithoutWaitingForADelay) {
    StartBackend();
    // A delay of five minutes with no error and no count: it would hold up each call if Stop did
    // not cut such waits short.
    Backend().SetFault("GetTitleData", {std::nullopt, std::chrono::minutes(5), std::nullopt});
    Backend().Stop();
    const std::string answer = Backend().AnswerRaw(RawPost(
        "/Client/GetTitleData", "Content-Type: application/json\r\nX-Authorization: x\r\n", "{}"));
    // The ticket "x" was never issued, but the answer is ServiceUnavailable: the interrupted delay
    // ends the request before the ticket matters.
    EXPECT_NE(answer.find("\"error\":\"ServiceUnavailable\""), std::string::npos) << answer;
}

} // namespace
} // namespace backend_test
