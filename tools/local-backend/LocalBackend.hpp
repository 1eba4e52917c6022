// The local backend server: a PlayFab Client API subset over HTTPS (or plain HTTP), a stand-in
// Google sign-in, built-in images and loopback-only admin endpoints. Start it from a program or a
// test; it serves on its own threads until Stop. Start, Stop and the destructor belong to the
// owner's thread; the other members may be called from any thread.
#pragma once

#include "local-backend/Faults.hpp"
#include "local-backend/IdMaker.hpp"
#include "local-backend/Time.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace local_backend {

class AdminApi;
class ClientApi;
class ConnectionDeadlines;
class GoogleSignIn;
class PlayerStore;
struct TitleConfig;

struct Options {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0; // 0 picks a free port
    // SQLite file for the players; in memory without it.
    std::optional<std::filesystem::path> dataFile;
    // Where the self-signed certificate is kept; empty for DefaultCertDir.
    std::filesystem::path certDir;
    // One's own certificate and key (PEM) instead of the self-signed pair; both or neither.
    std::optional<std::filesystem::path> tlsCert, tlsKey;
    bool plainHttp = false; // debugging only
    std::string titleId = "LOCAL";
    // TOML title file; the built-in title without it.
    std::optional<std::filesystem::path> titleFile;
    // The Google player that POST /google/sign-in signs in when the body names none.
    std::string playerName = "Jogador Local";
    // Read for every time the server stamps or checks; the system clock when empty.
    Clock clock;
    // Draws the ids, tickets and codes it makes up from this seed instead of the system's random
    // numbers, so that a simulated run repeats (`IdMaker.hpp`). Never for a backend others can
    // reach: whoever knows the seed can tell its tickets.
    std::optional<std::uint64_t> seed;
    // Receives one line per request (method, path, outcome) from the server's threads; nothing
    // is logged when empty.
    std::function<void(const std::string& line)> log;
    // How long a client has to send a request's headers and body, from connecting (the TLS
    // handshake included) or from the previous answer, and to take an answer; past it the
    // connection is closed.
    std::chrono::milliseconds requestDeadline{10'000};
};

// The folder of `dataFile` when given, else $XDG_DATA_HOME/shell-backend, else
// ~/.local/share/shell-backend; empty when none of these can be known.
std::filesystem::path DefaultCertDir(const std::optional<std::filesystem::path>& dataFile);

class LocalBackend {
public:
    // Starts serving on a background thread; nullptr and `error` filled when it cannot.
    static std::unique_ptr<LocalBackend> Start(const Options& options, std::string& error);
    ~LocalBackend();
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    // "https://127.0.0.1:PORT" (http:// with plainHttp); a wildcard host reads as loopback.
    std::string Address() const;
    std::uint16_t Port() const { return m_port; }
    // The PEM clients should trust; empty with plainHttp.
    std::filesystem::path CertificatePath() const { return m_certPath; }

    // As POST /admin/faults does.
    void SetFault(const std::string& operation, Fault fault);

    // Ends serving and waits for the threads; requests held by a fault's delay end at once.
    void Stop();

    // Answers raw HTTP requests (one or more in a row, as on one connection) as the server does
    // for a client on loopback, but on the calling thread and without a socket; returns the raw
    // answers. It still answers after Stop, when a fault's delay ends at once. For fuzzing and
    // tests of the whole request path.
    std::string AnswerRaw(std::string_view requests);

private:
    explicit LocalBackend(Options options);
    bool Open(std::string& error);
    bool MakeServer(std::string& error);
    void Route();
    void HandleClient(const httplib::Request& request, const std::string& body,
                      httplib::Response& response);
    void HandleGoogleSignIn(const std::string& body, httplib::Response& response);
    void Log(const httplib::Request& request, const httplib::Response& response) const;
    void LogFailure(const std::string& where, std::exception_ptr failure) const;

    Options m_options;
    Clock m_clock;
    IdMaker m_ids;
    std::unique_ptr<TitleConfig> m_title;
    std::unique_ptr<PlayerStore> m_store;
    std::unique_ptr<GoogleSignIn> m_google;
    Faults m_faults;
    std::unique_ptr<ClientApi> m_client;
    std::unique_ptr<AdminApi> m_admin;
    // Outlives the server, whose threads report to it until they end.
    std::unique_ptr<ConnectionDeadlines> m_deadlines;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded{false};
    int m_listenSocket = -1; // the server's, as its socket options saw it
    std::uint16_t m_port = 0;
    std::string m_address;
    std::filesystem::path m_certPath;
};

} // namespace local_backend
