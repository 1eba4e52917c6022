/*
 * Runs a backend inside the test process and turns HTTPS exchanges with it into plain Reply
 * values. StartBackend builds the options, lets the test change them and then starts the server.
 * Call, Post, Get, Delete and Send each open a new verified client and pass its result through
 * ToReply, so no connection is shared between requests or threads. The backend calls back into the
 * fixture for its time and its log, which ties its life to the fixture's members. A backend must
 * be running before a request is made.
 */
#include "BackendHarness.hpp"

#include <cstdlib>
#include <fmt/format.h>

namespace backend_test {

namespace fs = std::filesystem;

local_backend::Clock FakeClock::AsClock() {
    // The clock keeps a pointer to this FakeClock and reads m_seconds at each call, so Advance
    // reaches a backend that is already running. The FakeClock has to outlive it.
    return [this] { return local_backend::FromUnixSeconds(m_seconds.load()); };
}

BackendTest::~BackendTest() {
    // Stops here and not by member destruction: m_log and m_logMutex are declared after m_backend
    // and would be destroyed first, while the log callback could still use them.
    StopBackend();
}

local_backend::Options BackendTest::BaseOptions() {
    local_backend::Options options;
    options.certDir = m_dir.Path() / "certs";
    options.clock = m_clock.AsClock();
    options.log = [this](const std::string& line) {
        std::lock_guard lock(m_logMutex);
        m_log.push_back(line);
    };
    return options;
}

void BackendTest::StartBackend(const std::function<void(local_backend::Options&)>& tweak) {
    StopBackend();
    local_backend::Options options = BaseOptions();
    // Runs after the defaults are set, so a test can replace any of them.
    if (tweak) {
        tweak(options);
    }
    std::string error;
    m_backend = local_backend::LocalBackend::Start(options, error);
    // A fatal failure leaves only this function. From SetUp it also skips the test body, but a
    // test that calls StartBackend itself carries on.
    ASSERT_NE(m_backend, nullptr) << error;
}

void BackendTest::StopBackend() {
    m_backend.reset();
}

std::unique_ptr<httplib::SSLClient> BackendTest::Client(std::chrono::seconds timeout) {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", m_backend->Port());
    client->set_ca_cert_path(m_backend->CertificatePath().string());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(timeout);
    client->set_read_timeout(timeout);
    client->set_write_timeout(timeout);
    return client;
}

namespace {

Reply ToReply(const httplib::Result& result) {
    if (!result) {
        ADD_FAILURE() << "request failed: " << httplib::to_string(result.error());
        // ADD_FAILURE does not return, so a request without an answer yields status 0 and a null
        // body.
        return {};
    }
    // With exceptions off, a body that is not JSON becomes a discarded value instead of throwing;
    // the text stays in `raw`.
    Reply reply{result->status, json::parse(result->body, nullptr, false), result->body,
                result->get_header_value("Content-Type")};
    return reply;
}

} // namespace

Reply BackendTest::Call(const std::string& operation, const json& body, const std::string& ticket,
                        const httplib::Headers& headers) {
    httplib::Headers all = headers;
    if (!ticket.empty()) {
        all.emplace("X-Authorization", ticket);
    }
    return Post("/Client/" + operation, body.dump(), "application/json", all);
}

Reply BackendTest::Post(const std::string& path, const std::string& body,
                        const std::string& contentType, const httplib::Headers& headers) {
    return ToReply(Client()->Post(path, headers, body, contentType));
}

Reply BackendTest::Get(const std::string& path) {
    return ToReply(Client()->Get(path));
}

Reply BackendTest::Delete(const std::string& path) {
    return ToReply(Client()->Delete(path));
}

Reply BackendTest::Send(const httplib::Request& request) {
    return ToReply(Client()->send(request));
}

json BackendTest::LoginCustom(const std::string& customId, const json& extra) {
    json body{{"TitleId", "LOCAL"}, {"CustomId", customId}, {"CreateAccount", true}};
    // Members of `extra` replace those above that have the same name.
    body.update(extra);
    const Reply reply = Call("LoginWithCustomID", body);
    EXPECT_EQ(reply.status, 200) << reply.raw;
    return reply.body.value("data", json::object());
}

std::string BackendTest::TicketFor(const std::string& customId) {
    return LoginCustom(customId).value("SessionTicket", "");
}

std::vector<std::string> BackendTest::LogLines() {
    std::lock_guard lock(m_logMutex);
    return m_log;
}

bool IsMadeOf(const std::string& text, std::size_t length, std::string_view allowed) {
    // The length has to be checked too, since an empty text has no forbidden character.
    return text.size() == length && text.find_first_not_of(allowed) == std::string::npos;
}

void ExpectError(const Reply& reply, int status, const std::string& error, int errorCode) {
    EXPECT_EQ(reply.status, status) << reply.raw;
    // The defaults 0 and "" turn a missing member into a failed comparison that prints the raw
    // answer.
    EXPECT_EQ(reply.body.value("code", 0), status) << reply.raw;
    EXPECT_EQ(reply.body.value("error", ""), error) << reply.raw;
    EXPECT_EQ(reply.body.value("errorCode", 0), errorCode) << reply.raw;
    EXPECT_FALSE(reply.body.value("errorMessage", "").empty()) << reply.raw;
    EXPECT_FALSE(reply.body.contains("data")) << reply.raw;
}

void ExpectInvalidParams(const Reply& reply, const std::string& member) {
    ExpectError(reply, 400, "InvalidParams", 1000);
    const json details = reply.body.value("errorDetails", json::object());
    ASSERT_TRUE(details.contains(member)) << reply.raw;
    ASSERT_TRUE(details[member].is_array() && !details[member].empty()) << reply.raw;
    EXPECT_TRUE(details[member][0].is_string()) << reply.raw;
}

} // namespace backend_test
