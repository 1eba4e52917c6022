#include "local-backend/LocalBackend.hpp"

#include "local-backend/AdminApi.hpp"
#include "local-backend/ApiError.hpp"
#include "local-backend/Certificate.hpp"
#include "local-backend/ClientApi.hpp"
#include "local-backend/ConnectionDeadlines.hpp"
#include "local-backend/GoogleSignIn.hpp"
#include "local-backend/MemoryStream.hpp"
#include "local-backend/PlainServer.hpp"
#include "local-backend/PlayerStore.hpp"
#include "local-backend/RequestReader.hpp"
#include "local-backend/StaticImages.hpp"
#include "local-backend/TitleConfig.hpp"
#include "local-backend/WorkerPool.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
// Far above any request this API takes; larger bodies, however framed, get 413.
constexpr std::size_t MAX_BODY_BYTES = 1 << 20;
// Short: an idle connection holds a thread of its own.
constexpr time_t KEEP_ALIVE_SECONDS = 2;
constexpr std::size_t KEEP_ALIVE_REQUESTS = 100;
constexpr std::size_t PLAYER_NAME_MAX = 100;
// Connections served at once, each on its own thread; more wait their turn. Each takes two file
// descriptors (see ConnectionDeadlines), which keeps them under the usual limit of 1024.
constexpr std::size_t MAX_WORKERS = 256;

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

// The envelope for an answer that has only a status: the library's own (a request it could not
// read, a path no handler takes) or a handler's bare one.
ApiError BareStatusError(int status) {
    if (status == 404) {
        return errors::Known("InvalidAPIEndpoint");
    }
    if (status >= 500) {
        return errors::Known("InternalServerError");
    }
    ApiError error = errors::Known("InvalidRequest");
    error.httpStatus = StatusWord(status) ? status : 400;
    if (status == 413) {
        error.errorMessage = fmt::format("The request body is over {} bytes", MAX_BODY_BYTES);
    }
    return error;
}

// The body, however it is framed, with any Content-Encoding undone; nullopt, with the answer's
// status set, when it is over MAX_BODY_BYTES or cannot be read. A body over the limit is read to
// its end and dropped, so that a client still sending it hears the answer.
std::optional<std::string> ReadBody(const httplib::ContentReader& reader,
                                    httplib::Response& response) {
    std::string body;
    bool tooLarge = false;
    const bool read = reader([&](const char* data, std::size_t size) {
        tooLarge = tooLarge || size > MAX_BODY_BYTES - body.size();
        if (!tooLarge) {
            body.append(data, size);
        }
        return true;
    });
    if (read && !tooLarge) {
        return body;
    }
    // The library has set 413 for a Content-Length over the limit, 400 for a broken framing.
    response.status = tooLarge ? 413 : std::max(response.status, 400);
    return std::nullopt;
}

// Whether the request carries a body, which only the POST and DELETE routes read.
bool HasBody(const httplib::Request& request) {
    return request.has_header("Transfer-Encoding") ||
           request.get_header_value<std::uint64_t>("Content-Length") > 0;
}

// A TLS connection starts with its handshake, on the thread that serves it.
void NoteHandshakeStart(const SSL* ssl, int where, int) {
    if (where & SSL_CB_HANDSHAKE_START) {
        static_cast<ConnectionDeadlines*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)))
            ->Begin(SSL_get_fd(ssl));
    }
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
    : m_options(std::move(options)), m_clock(ClockOrSystem(m_options.clock)),
      m_ids(m_options.seed) {}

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
    m_store = PlayerStore::Open(m_options.dataFile, m_ids, error);
    m_deadlines = std::make_unique<ConnectionDeadlines>(m_options.requestDeadline);
    if (!m_store || !MakeServer(error)) {
        return false;
    }

    // The library's default turns SO_REUSEPORT on, which lets a second server share the port
    // instead of finding it in use; SO_REUSEADDR alone still allows a quick restart. Without
    // TCP_NODELAY (which accepted connections inherit) a reply's body, written after its
    // headers, waits for the client's delayed acknowledgement: about 40 ms a call.
    m_server->set_socket_options([this](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        m_listenSocket = socket;
    });
    const std::string& host = m_options.host;
    errno = 0;
    if (m_options.port == 0) {
        const int port = m_server->bind_to_any_port(host);
        m_port = port > 0 ? static_cast<std::uint16_t>(port) : 0;
    } else if (m_server->bind_to_port(host, m_options.port)) {
        m_port = m_options.port;
    }
    if (m_port == 0) {
        // The library leaves the errno of the bind or listen that failed; a host name it could
        // not resolve leaves none.
        error = fmt::format("cannot listen on {}:{}: {}", host, m_options.port,
                            errno != 0 ? std::strerror(errno) : "no such address on this machine");
        return false;
    }
    // The library listens with a backlog of 5, which a burst of connections overflows: the
    // kernel then drops the next ones, which try again only a second later.
    listen(m_listenSocket, SOMAXCONN);
    m_address = fmt::format("{}://{}:{}", m_options.plainHttp ? "http" : "https", AddressHost(host),
                            m_port);
    *m_title = m_title->WithBase(m_address);
    m_google = std::make_unique<GoogleSignIn>(m_clock, m_ids);
    m_client = std::make_unique<ClientApi>(*m_store, *m_google, *m_title, m_options.titleId,
                                           m_clock, m_ids);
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
        m_server = std::make_unique<PlainServer>(*m_deadlines);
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
    SSL_CTX* context = server->ssl_context();
    // A renegotiation would be a handshake in the middle of a connection's deadline.
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_app_data(context, m_deadlines.get());
    SSL_CTX_set_info_callback(context, NoteHandshakeStart);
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
    // One thread per connection, so that slow clients cannot hold every worker.
    server.new_task_queue = [this] {
        return new WorkerPool(MAX_WORKERS, [this] { m_deadlines->End(); });
    };
    server.set_logger([this](const auto& request, const auto& response) {
        m_deadlines->Answered();
        Log(request, response);
    });
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            // Answers are whole: a range past the end of one would leave a bare 416 that no error
            // handler sees. The library owns the request, which is not const.
            const_cast<httplib::Request&>(request).ranges.clear();
            if (request.method == "POST" || request.method == "DELETE") {
                return httplib::Server::HandlerResponse::Unhandled; // in once withBody has read it
            }
            // Other methods' bodies are never read, so what follows one on the connection is not a
            // request.
            if (HasBody(request)) {
                m_deadlines->CloseAfterAnswer();
            }
            if (request.method == "GET" || request.method == "HEAD") {
                m_deadlines->Hold();
                return httplib::Server::HandlerResponse::Unhandled;
            }
            // The library would read the body of any other method itself, without a limit.
            response.status = 404;
            return httplib::Server::HandlerResponse::Handled;
        });
    server.set_post_routing_handler([this](const auto&, auto&) { m_deadlines->Restart(); });

    // Every body is read here, so that the limit holds however it is framed.
    const auto withBody = [this](auto handle) {
        return [this, handle](const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& reader) {
            if (const auto body = ReadBody(reader, response)) {
                m_deadlines->Hold();
                handle(request, *body, response);
            } else {
                m_deadlines->CloseAfterAnswer();
            }
        };
    };
    const auto noBody = [](auto handle) {
        return [handle](const httplib::Request& request, httplib::Response& response) {
            handle(request, std::string(), response);
        };
    };
    server.Post(R"(/Client/([A-Za-z0-9_]+))",
                withBody([this](const auto& request, const auto& body, auto& response) {
                    HandleClient(request, body, response);
                }));
    server.Post("/google/sign-in", withBody([this](const auto&, const auto& body, auto& response) {
                    HandleGoogleSignIn(body, response);
                }));
    server.Get("/", [](const auto&, auto& response) {
        response.set_content("shell-backend: PlayFab Client API subset for local play\n",
                             "text/plain; charset=utf-8");
    });
    server.Get(R"(/static/([A-Za-z0-9._-]+))", [](const auto& request, auto& response) {
        if (const auto image = FindStaticImage(request.matches[1].str())) {
            response.set_content(*image, "image/png");
        } else {
            response.status = 404;
        }
    });

    const auto admin = [](auto handler) {
        return [handler](const httplib::Request& request, const std::string& body,
                         httplib::Response& response) {
            if (!IsLoopbackAddress(request.remote_addr)) {
                SendJson(response, 403,
                         {{"error", "the admin endpoints answer loopback clients only"}});
                return;
            }
            const AdminReply reply = handler(body);
            SendJson(response, reply.status, reply.body);
        };
    };
    server.Get("/admin/players",
               noBody(admin([this](const auto&) { return m_admin->ListPlayers(); })));
    server.Post("/admin/players",
                withBody(admin([this](const auto& body) { return m_admin->UpsertPlayer(body); })));
    server.Get("/admin/faults",
               noBody(admin([this](const auto&) { return m_admin->ListFaults(); })));
    server.Post("/admin/faults",
                withBody(admin([this](const auto& body) { return m_admin->SetFault(body); })));
    server.Delete("/admin/faults",
                  withBody(admin([this](const auto&) { return m_admin->ClearFaults(); })));
    // Any other path: its body too is read within the limit before the 404.
    const auto nowhere =
        withBody([](const auto&, const auto&, auto& response) { response.status = 404; });
    server.Post(".*", nowhere);
    server.Delete(".*", nowhere);

    // Called for every answer of 400 or more; those the handlers wrote are left as they are.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& request, httplib::Response& response) {
            if (!response.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            // Besides a path no handler takes, a bare status is a request that could not be read,
            // after which the connection's stream is not to be trusted.
            if (response.status != 404) {
                m_deadlines->CloseAfterAnswer();
            }
            SendError(response, BareStatusError(response.status), ReportsErrorAsSuccess(request));
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Every handler answers the errors it expects; any other failure ends here.
    server.set_exception_handler([this](const httplib::Request& request,
                                        httplib::Response& response, std::exception_ptr failure) {
        LogFailure(request.path, failure);
        SendError(response, errors::Known("InternalServerError"), ReportsErrorAsSuccess(request));
    });
}

void LocalBackend::HandleClient(const httplib::Request& request, const std::string& body,
                                httplib::Response& response) {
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
            if (fault->drop) {
                // The status line and headers go out; the body never comes.
                response.set_chunked_content_provider(
                    "application/json", [](std::size_t, httplib::DataSink&) { return false; });
                return;
            }
            if (fault->error) {
                throw *fault->error;
            }
        }
        std::optional<std::string> ticket;
        if (request.has_header("X-Authorization")) {
            ticket = request.get_header_value("X-Authorization");
        }
        SendJson(response, 200, SuccessEnvelope(m_client->Call(operation, body, ticket)));
    } catch (const ApiError& error) {
        SendError(response, error, asSuccess);
    }
}

void LocalBackend::HandleGoogleSignIn(const std::string& body, httplib::Response& response) {
    std::string playerName = m_options.playerName;
    try {
        const nlohmann::json request = ParseBody(body);
        RequestReader reader(request);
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

void LocalBackend::LogFailure(const std::string& where, std::exception_ptr failure) const {
    if (!m_options.log) {
        return;
    }
    std::string what = "an exception of unknown type";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        what = exception.what();
    } catch (...) {
    }
    m_options.log(fmt::format("internal error in {}: {}", Printable(where), Printable(what)));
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
    m_deadlines->CloseAll();
    m_thread.join();
}

} // namespace local_backend
