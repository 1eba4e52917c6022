#include "local-backend/LocalBackend.hpp"

#include "local-backend/AdminApi.hpp"
#include "local-backend/ApiError.hpp"
#include "local-backend/Certificate.hpp"
#include "local-backend/ClientApi.hpp"
#include "local-backend/GoogleSignIn.hpp"
#include "local-backend/MemoryStream.hpp"
#include "local-backend/PlayerStore.hpp"
#include "local-backend/RequestReader.hpp"
#include "local-backend/StaticImages.hpp"
#include "local-backend/TitleConfig.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fmt/format.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>

namespace local_backend {
namespace {

namespace fs = std::filesystem;

constexpr const char* JSON_TYPE = "application/json; charset=utf-8";
// Far above any request this API takes; larger bodies get 413 before a handler sees them.
constexpr std::size_t MAX_BODY_BYTES = 1 << 20;
// Short, so that Stop is not held up long by a client keeping an idle connection open.
constexpr time_t KEEP_ALIVE_SECONDS = 2;
constexpr std::size_t KEEP_ALIVE_REQUESTS = 100;
constexpr std::size_t PLAYER_NAME_MAX = 100;

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// application/json, in any case, with or without parameters such as a charset.
bool IsJsonContentType(std::string_view value) {
    return Lower(Trim(value.substr(0, value.find(';')))) == "application/json";
}

bool ReportsErrorAsSuccess(const httplib::Request& request) {
    return Lower(Trim(request.get_header_value("X-ReportErrorAsSuccess"))) == "true";
}

std::string Dump(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SendJson(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(Dump(body), JSON_TYPE);
}

void SendError(httplib::Response& response, const ApiError& error, bool asSuccess) {
    SendJson(response, asSuccess ? 200 : error.httpStatus, ErrorEnvelope(error));
}

// A request path as a log line may show it: no control characters, and not too long.
std::string Printable(std::string_view text) {
    constexpr std::size_t LIMIT = 200;
    std::string out;
    for (const char c : text.substr(0, LIMIT)) {
        out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    }
    if (text.size() > LIMIT) {
        out += "...";
    }
    return out;
}

std::string AddressHost(const std::string& host) {
    if (host == "0.0.0.0" || host.empty()) {
        return "127.0.0.1";
    }
    if (host == "::") {
        return "[::1]";
    }
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// The library's step that reads one request from a connection and writes its answer is
// protected; naming it through a derived class is how C++ lets code outside reach it.
struct RequestStep : httplib::Server {
    static bool Answer(httplib::Server& server, httplib::Stream& stream, bool& closed) {
        return (server.*&RequestStep::process_request)(stream, false, closed, {});
    }
};

} // namespace

fs::path DefaultCertDir(const std::optional<fs::path>& dataFile) {
    if (dataFile) {
        const fs::path folder = dataFile->parent_path();
        return folder.empty() ? fs::path(".") : folder;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "shell-backend";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "shell-backend";
    }
    return {};
}

std::unique_ptr<LocalBackend> LocalBackend::Start(const Options& options, std::string& error) {
    std::unique_ptr<LocalBackend> backend(new LocalBackend(options));
    if (!backend->Open(error)) {
        return nullptr;
    }
    return backend;
}

LocalBackend::LocalBackend(Options options)
    : m_options(std::move(options)), m_clock(ClockOrSystem(m_options.clock)) {}

LocalBackend::~LocalBackend() {
    Stop();
}

bool LocalBackend::Open(std::string& error) {
    if (m_options.titleFile) {
        auto title = TitleConfig::Load(*m_options.titleFile, error);
        if (!title) {
            return false;
        }
        m_title = std::make_unique<TitleConfig>(std::move(*title));
    } else {
        m_title = std::make_unique<TitleConfig>(TitleConfig::BuiltIn());
    }
    m_store = PlayerStore::Open(m_options.dataFile, error);
    if (!m_store || !MakeServer(error)) {
        return false;
    }

    // The library's default turns SO_REUSEPORT on, which lets a second server share the port
    // instead of finding it in use; SO_REUSEADDR alone still allows a quick restart. Without
    // TCP_NODELAY (which accepted connections inherit) a reply's body, written after its
    // headers, waits for the client's delayed acknowledgement: about 40 ms a call.
    m_server->set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    const std::string& host = m_options.host;
    if (m_options.port == 0) {
        const int port = m_server->bind_to_any_port(host);
        m_port = port > 0 ? static_cast<std::uint16_t>(port) : 0;
    } else if (m_server->bind_to_port(host, m_options.port)) {
        m_port = m_options.port;
    }
    if (m_port == 0) {
        error = fmt::format("cannot listen on {}:{} (is the port in use, or the address not "
                            "this machine's?)",
                            host, m_options.port);
        return false;
    }
    m_address = fmt::format("{}://{}:{}", m_options.plainHttp ? "http" : "https", AddressHost(host),
                            m_port);
    *m_title = m_title->WithBase(m_address);
    m_google = std::make_unique<GoogleSignIn>(m_clock);
    m_client =
        std::make_unique<ClientApi>(*m_store, *m_google, *m_title, m_options.titleId, m_clock);
    m_admin = std::make_unique<AdminApi>(*m_store, m_faults, *m_title, m_clock);
    Route();

    m_thread = std::thread([this] {
        // The request threads start from this one and inherit the mask: a client that hangs up
        // mid-reply makes a write fail with EPIPE instead of ending the process.
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        m_server->listen_after_bind();
        m_listenEnded = true;
    });
    // Stop before the server runs would not reach it, so Start returns only once it does.
    while (!m_server->is_running() && !m_listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m_listenEnded) {
        m_thread.join();
        error = fmt::format("cannot serve on {}", m_address);
        return false;
    }
    return true;
}

bool LocalBackend::MakeServer(std::string& error) {
    if (m_options.plainHttp) {
        m_server = std::make_unique<httplib::Server>();
        return true;
    }
    if (m_options.tlsCert.has_value() != m_options.tlsKey.has_value()) {
        error = "a TLS certificate and its key go together: give both or neither";
        return false;
    }
    fs::path cert;
    fs::path key;
    if (m_options.tlsCert) {
        cert = *m_options.tlsCert;
        key = *m_options.tlsKey;
        for (const fs::path& file : {cert, key}) {
            std::error_code code;
            if (!fs::is_regular_file(file, code)) {
                error = fmt::format("cannot read {}: no such file", file.string());
                return false;
            }
        }
    } else {
        const fs::path dir =
            m_options.certDir.empty() ? DefaultCertDir(m_options.dataFile) : m_options.certDir;
        if (dir.empty()) {
            error = "no folder for the certificate: set a certificate folder, or HOME";
            return false;
        }
        const auto files = Certificate::EnsureSelfSigned(dir, error);
        if (!files) {
            return false;
        }
        cert = files->cert;
        key = files->key;
    }
    auto server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!server->is_valid()) {
        error = fmt::format("cannot use the TLS certificate {} with the key {}", cert.string(),
                            key.string());
        return false;
    }
    m_certPath = cert;
    m_server = std::move(server);
    return true;
}

void LocalBackend::Route() {
    httplib::Server& server = *m_server;
    server.set_payload_max_length(MAX_BODY_BYTES);
    server.set_keep_alive_timeout(KEEP_ALIVE_SECONDS);
    // A client makes a handful of calls in a row at start-up; one connection serves them all.
    server.set_keep_alive_max_count(KEEP_ALIVE_REQUESTS);
    server.set_logger(
        [this](const auto& request, const auto& response) { Log(request, response); });

    server.Post(R"(/Client/([A-Za-z0-9_]+))",
                [this](const auto& request, auto& response) { HandleClient(request, response); });
    server.Post("/google/sign-in", [this](const auto& request, auto& response) {
        HandleGoogleSignIn(request, response);
    });
    server.Get("/", [](const auto&, auto& response) {
        response.set_content("shell-backend: PlayFab Client API subset for local play\n",
                             "text/plain; charset=utf-8");
    });
    server.Get(R"(/static/([A-Za-z0-9._-]+))", [](const auto& request, auto& response) {
        if (const std::string* image = FindStaticImage(request.matches[1].str())) {
            response.set_content(*image, "image/png");
        } else {
            response.status = 404;
        }
    });

    const auto admin = [this](auto handler) {
        return [this, handler](const httplib::Request& request, httplib::Response& response) {
            if (!IsLoopbackAddress(request.remote_addr)) {
                SendJson(response, 403,
                         {{"error", "the admin endpoints answer loopback clients only"}});
                return;
            }
            try {
                const AdminReply reply = handler(request);
                SendJson(response, reply.status, reply.body);
            } catch (const std::exception& failure) {
                if (m_options.log) {
                    m_options.log(
                        fmt::format("internal error in {}: {}", request.path, failure.what()));
                }
                SendJson(response, 500, {{"error", "internal error"}});
            }
        };
    };
    server.Get("/admin/players", admin([this](const auto&) { return m_admin->ListPlayers(); }));
    server.Post("/admin/players",
                admin([this](const auto& request) { return m_admin->UpsertPlayer(request.body); }));
    server.Get("/admin/faults", admin([this](const auto&) { return m_admin->ListFaults(); }));
    server.Post("/admin/faults",
                admin([this](const auto& request) { return m_admin->SetFault(request.body); }));
    server.Delete("/admin/faults", admin([this](const auto&) { return m_admin->ClearFaults(); }));

    // Called for every answer of 400 or more; those the handlers wrote are left as they are.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& request, httplib::Response& response) {
            if (!response.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            if (response.status == 404 && request.path.starts_with("/Client/")) {
                SendError(response, errors::Known("InvalidAPIEndpoint"),
                          ReportsErrorAsSuccess(request));
            } else {
                response.set_content(fmt::format("HTTP {}\n", response.status), "text/plain");
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler([](const auto&, auto& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("internal error\n", "text/plain");
    });
}

void LocalBackend::HandleClient(const httplib::Request& request, httplib::Response& response) {
    const std::string operation = request.matches[1].str();
    const bool asSuccess = ReportsErrorAsSuccess(request);
    try {
        if (!IsClientOperation(operation)) {
            throw errors::Known("InvalidAPIEndpoint");
        }
        if (!IsJsonContentType(request.get_header_value("Content-Type"))) {
            throw errors::Known("InvalidContentType");
        }
        if (auto fault = m_faults.Take(operation)) {
            if (fault->delay.count() > 0 && !m_faults.Wait(fault->delay)) {
                throw errors::Known("ServiceUnavailable");
            }
            if (fault->error) {
                throw *fault->error;
            }
        }
        std::optional<std::string> ticket;
        if (request.has_header("X-Authorization")) {
            ticket = request.get_header_value("X-Authorization");
        }
        SendJson(response, 200, SuccessEnvelope(m_client->Call(operation, request.body, ticket)));
    } catch (const ApiError& error) {
        SendError(response, error, asSuccess);
    } catch (const std::exception& failure) {
        if (m_options.log) {
            m_options.log(fmt::format("internal error in {}: {}", operation, failure.what()));
        }
        SendError(response, errors::Known("InternalServerError"), asSuccess);
    }
}

void LocalBackend::HandleGoogleSignIn(const httplib::Request& request,
                                      httplib::Response& response) {
    std::string playerName = m_options.playerName;
    try {
        const nlohmann::json body = ParseBody(request.body);
        RequestReader reader(body);
        if (auto name = reader.String("PlayerName", Need::Optional, 1, PLAYER_NAME_MAX)) {
            playerName = std::move(*name);
        }
        reader.ThrowIfInvalid();
    } catch (const ApiError& error) {
        SendJson(response, 400,
                 {{"error", "the body must be {} or {\"PlayerName\": \"1 to 100 characters\"}"},
                  {"errorDetails", error.errorDetails}});
        return;
    }
    SendJson(response, 200,
             {{"ServerAuthCode", m_google->IssueCode(playerName)},
              {"PlayerId", GoogleSignIn::GoogleIdFor(playerName)},
              {"PlayerName", playerName},
              {"AvatarUrl", m_address + "/static/avatar.png"}});
}

void LocalBackend::Log(const httplib::Request& request, const httplib::Response& response) const {
    if (!m_options.log) {
        return;
    }
    std::string line = fmt::format("{} {} {}", Printable(request.method), Printable(request.path),
                                   response.status);
    if (request.path.starts_with("/Client/")) {
        const auto body = nlohmann::json::parse(response.body, nullptr, false);
        if (body.is_object() && body.contains("error") && body["error"].is_string()) {
            const int code = body.value("code", 0);
            line += code == response.status
                        ? fmt::format(" {}", body["error"].get<std::string>())
                        : fmt::format(" ({} {})", code, body["error"].get<std::string>());
        }
    }
    m_options.log(line);
}

std::string LocalBackend::Address() const {
    return m_address;
}

void LocalBackend::SetFault(const std::string& operation, Fault fault) {
    m_faults.Set(operation, std::move(fault));
}

std::string LocalBackend::AnswerRaw(std::string_view requests) {
    MemoryStream stream(requests);
    bool closed = false;
    while (!closed && !stream.AtEnd() && RequestStep::Answer(*m_server, stream, closed)) {
    }
    return stream.Written();
}

void LocalBackend::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    m_faults.Interrupt();
    m_server->stop();
    m_thread.join();
}

} // namespace local_backend
