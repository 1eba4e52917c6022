// One call to the local backend on a new connection while other clients hold connections open
// without finishing a request: 50 that completed the TLS handshake and send a byte of their
// headers every 3 s, or 60 that connected and never start the handshake. The crowd's own thread
// keeps it at full strength, opening a new connection for each one the backend closes.
#include "local-backend/LocalBackend.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Load { None, Trickling, Silent };

// A connection that sends only what it is told to, over TLS (unverified) or bare TCP.
class HeldConnection {
public:
    HeldConnection(std::uint16_t port, SSL_CTX* tls) {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0 ||
            connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return;
        }
        if (tls) {
            m_ssl = SSL_new(tls);
            if (!m_ssl || SSL_set_fd(m_ssl, m_socket) != 1 || SSL_connect(m_ssl) != 1 ||
                !Send("POST /Client/GetUserInventory HTTP/1.1\r\nX-Slow: ")) {
                return;
            }
        }
        m_open = true;
    }
    ~HeldConnection() {
        if (m_ssl) {
            SSL_free(m_ssl);
        }
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    HeldConnection(const HeldConnection&) = delete;
    HeldConnection& operator=(const HeldConnection&) = delete;

    bool Send(const char* text) {
        return SSL_write(m_ssl, text, static_cast<int>(std::strlen(text))) > 0;
    }
    // False once the backend has closed it (or it never opened).
    bool StillOpen() {
        if (!m_open) {
            return false;
        }
        // What the backend sent (TLS session tickets) is dropped unread, to reach its close.
        char buffer[4096];
        ssize_t got = 0;
        while ((got = recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        }
        m_open = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        return m_open;
    }
    bool Trickle() { return m_ssl && Send("a"); }

private:
    int m_socket = -1;
    SSL* m_ssl = nullptr;
    bool m_open = false;
};

class Crowd {
public:
    Crowd(std::uint16_t port, Load load)
        : m_port(port), m_load(load), m_tls(SSL_CTX_new(TLS_client_method())) {
        // A byte to a connection the backend has just shut would otherwise end the program.
        std::signal(SIGPIPE, SIG_IGN);
        if (load == Load::None) {
            return;
        }
        Refill();
        m_thread = std::thread([this] { Keep(); });
    }
    ~Crowd() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_connections.clear();
        SSL_CTX_free(m_tls);
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    std::size_t Reopened() const { return m_reopened; }

private:
    static constexpr int TRICKLING = 50;
    static constexpr int SILENT = 60;

    void Refill() {
        const std::size_t size = m_load == Load::Trickling ? TRICKLING : SILENT;
        std::erase_if(m_connections, [this](const auto& connection) {
            const bool closed = !connection->StillOpen();
            m_reopened += closed ? 1 : 0;
            return closed;
        });
        while (m_connections.size() < size) {
            m_connections.push_back(std::make_unique<HeldConnection>(
                m_port, m_load == Load::Trickling ? m_tls : nullptr));
        }
    }

    void Keep() {
        std::unique_lock lock(m_mutex);
        auto nextByte = std::chrono::steady_clock::now() + 3s;
        while (!m_wake.wait_for(lock, 100ms, [this] { return m_stopping; })) {
            if (m_load == Load::Trickling && std::chrono::steady_clock::now() >= nextByte) {
                for (const auto& connection : m_connections) {
                    connection->Trickle();
                }
                nextByte += 3s;
            }
            Refill();
        }
    }

    const std::uint16_t m_port;
    const Load m_load;
    SSL_CTX* m_tls;
    std::vector<std::unique_ptr<HeldConnection>> m_connections;
    std::atomic<std::size_t> m_reopened{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

void BM_BackendCallAmongSlowClients(benchmark::State& state, Load load) {
    const fs::path dir = fs::temp_directory_path() / fmt::format("slow-clients-bench-{}-{:08x}",
                                                                 getpid(), std::random_device{}());
    local_backend::Options options;
    options.certDir = dir;
    std::string error;
    auto backend = local_backend::LocalBackend::Start(options, error);
    if (!backend) {
        state.SkipWithError(("the local backend did not start: " + error).c_str());
        return;
    }
    {
        Crowd crowd(backend->Port(), load);
        const std::string login =
            R"({"TitleId": "LOCAL", "CustomId": "bench", "CreateAccount": true})";
        std::chrono::steady_clock::duration slowest{};
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            httplib::SSLClient client("127.0.0.1", backend->Port());
            client.set_ca_cert_path(backend->CertificatePath().string());
            client.enable_server_certificate_verification(true);
            client.set_read_timeout(60s);
            client.set_tcp_nodelay(true);
            const auto result = client.Post("/Client/LoginWithCustomID", login, "application/json");
            if (!result || result->status != 200) {
                state.SkipWithError("the call failed");
                break;
            }
            slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        }
        state.counters["slowest_ms"] = std::chrono::duration<double, std::milli>(slowest).count();
        state.counters["connections_reopened"] = static_cast<double>(crowd.Reopened());
    }
    backend.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace

BENCHMARK_CAPTURE(BM_BackendCallAmongSlowClients, none, Load::None)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BackendCallAmongSlowClients, trickling, Load::Trickling)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BackendCallAmongSlowClients, silent, Load::Silent)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
