// Whole requests, the raw bytes a client sends on one connection, through the local backend's
// routes and handlers without a socket: request line, headers (Content-Type, X-Authorization,
// X-ReportErrorAsSuccess), body, the admin endpoints. "$TICKET" in the input stands for a
// signed-in player's ticket. A handler that fails with anything but an API error is a fault (the
// server logs it as an internal error and answers 500).
//
// Faults that an input sets are cleared before the next, and the server is stopped so that a
// fault's delay ends at once. The players and tickets that inputs make are kept, and logins get
// slower as they pile up, so a fresh server takes over now and then.
#include "local-backend/LocalBackend.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using local_backend::LocalBackend;

constexpr int INPUTS_PER_SERVER = 20'000;

std::string Post(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Server {
    std::unique_ptr<LocalBackend> backend;
    std::string ticket;
};

Server MakeServer() {
    local_backend::Options options;
    options.plainHttp = true;
    options.log = [](const std::string& line) {
        if (line.starts_with("internal error")) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::abort();
        }
    };
    Server server;
    std::string error;
    server.backend = LocalBackend::Start(options, error);
    if (!server.backend) {
        std::fprintf(stderr, "cannot start the local backend: %s\n", error.c_str());
        std::abort();
    }
    server.backend->Stop();
    const std::string answer = server.backend->AnswerRaw(
        Post("/Client/LoginWithCustomID",
             R"({"TitleId": "LOCAL", "CustomId": "fuzz", "CreateAccount": true})"));
    const auto body = nlohmann::json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
    server.ticket = body.at("data").at("SessionTicket").get<std::string>();
    return server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Server server = MakeServer();
    static int inputs = 0;
    if (++inputs % INPUTS_PER_SERVER == 0) {
        server = MakeServer();
    }
    std::string input(reinterpret_cast<const char*>(data), size);
    for (auto at = input.find("$TICKET"); at != std::string::npos;
         at = input.find("$TICKET", at + server.ticket.size())) {
        input.replace(at, 7, server.ticket);
    }
    (void)server.backend->AnswerRaw(input);
    (void)server.backend->AnswerRaw("DELETE /admin/faults HTTP/1.1\r\n\r\n");
    return 0;
}
