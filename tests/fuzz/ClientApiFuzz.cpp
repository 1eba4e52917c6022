// Request bodies as the local backend's Client operations read them: ParseBody, RequestReader,
// then the operation itself. The input's first line names the operation and the rest is the
// body; calls carry a signed-in player's ticket, and "$CODE" in a body stands for a fresh Google
// server auth code. An ApiError is an answer; any other exception is a fault (the server would
// answer 500). The players and tickets that inputs make are kept, and logins get slower as they
// pile up, so a fresh store takes over now and then.
#include "local-backend/ApiError.hpp"
#include "local-backend/ClientApi.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace local_backend;

constexpr int INPUTS_PER_STORE = 20'000;

struct Backend {
    IdMaker ids;
    std::unique_ptr<PlayerStore> store;
    std::unique_ptr<GoogleSignIn> google;
    std::unique_ptr<ClientApi> client;
    std::string ticket;
};

std::unique_ptr<Backend> MakeBackend() {
    auto backend = std::make_unique<Backend>();
    std::string error;
    backend->store = PlayerStore::Open(std::nullopt, backend->ids, error);
    if (!backend->store) {
        std::fprintf(stderr, "cannot open the player store: %s\n", error.c_str());
        std::abort();
    }
    backend->google = std::make_unique<GoogleSignIn>(Clock(), backend->ids);
    backend->client = std::make_unique<ClientApi>(*backend->store, *backend->google,
                                                  TitleConfig::BuiltIn().WithBase("http://fuzz"),
                                                  "LOCAL", Clock(), backend->ids);
    backend->ticket =
        backend->client
            ->Call("LoginWithCustomID",
                   R"({"TitleId": "LOCAL", "CustomId": "fuzz", "CreateAccount": true})",
                   std::nullopt)
            .at("SessionTicket")
            .get<std::string>();
    return backend;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<Backend> backend = MakeBackend();
    static int inputs = 0;
    if (++inputs % INPUTS_PER_STORE == 0) {
        backend.reset(); // the client before the store it uses
        backend = MakeBackend();
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const std::string operation = input.substr(0, newline);
    std::string body = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    if (const auto code = body.find("$CODE"); code != std::string::npos) {
        body.replace(code, 5, backend->google->IssueCode("Fuzz Player"));
    }
    try {
        (void)backend->client->Call(operation, body, backend->ticket);
    } catch (const ApiError&) {
    }
    return 0;
}
