// One call to the local backend on a new connection while other clients hold connections open
// without finishing a request: 50 that completed the TLS handshake and send a byte of their
// headers every 3 s, or 60 that connected and never start the handshake. The crowd's own thread
// keeps it at full strength, opening a new connection for each one the backend closes.
#include "RawConnection.hpp"
#include "local-backend/LocalBackend.hpp"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fmt/format.h>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Load { None, Trickling, Silent };

// A held connection: a trickling one has finished its handshake and started a request's headers.
std::unique_ptr<backend_test::RawConnection> Hold(std::uint16_t port, Load load) {
    using backend_test::RawConnection;
    const auto layer =
        load == Load::Trickling ? RawConnection::Layer::Tls : RawConnection::Layer::Tcp;
    auto connection = std::make_unique<RawConnection>(port, layer);
    if (load == Load::Trickling) {
        connection->Send("POST /Client/GetUserInventory HTTP/1.1\r\nX-Slow: ");
    }
    return connection;
}

// The constructor fills the crowd on the calling thread; from then on only the keeper thread
// touches m_connections, until the destructor has joined it. That order, not the mutex, keeps the
// vector to one thread at a time.
class Crowd {
public:
    Crowd(std::uint16_t port, Load load) : m_port(port), m_load(load) {
        if (load == Load::None) {
            return;
        }
        // Filling before the thread starts means the crowd is already at full size when the
        // constructor returns, so the first measured call meets it too.
        Refill();
        m_thread = std::thread([this] { Keep(); });
    }
    ~Crowd() {
        {
            // The flag changes under the mutex so that the keeper cannot test it, miss the
            // notification and then sleep. Since the keeper holds the mutex while it works, this
            // may wait for a pass to finish.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        // With Load::None no thread was started, and joining it would throw.
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_connections.clear();
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // May be called while the keeper runs, hence the atomic. It counts closed connections found,
    // not the first fill.
    std::size_t Reopened() const { return m_reopened; }

private:
    static constexpr int TRICKLING = 50;
    static constexpr int SILENT = 60;

    // Drops the closed connections, then tops up to the target: if 3 of 60 silent ones have
    // closed, m_reopened grows by 3, 57 stay and the loop opens 3 more.
    void Refill() {
        const std::size_t size = m_load == Load::Trickling ? TRICKLING : SILENT;
        std::erase_if(m_connections, [this](const auto& connection) {
            // What the backend sent (TLS session tickets) is dropped unread, to reach its close.
            const bool closed = !connection->Open() || connection->ClosedWithin(0ms);
            m_reopened += closed ? 1 : 0;
            return closed;
        });
        while (m_connections.size() < size) {
            m_connections.push_back(Hold(m_port, m_load));
        }
    }

    // Each pass comes after a wait of up to 100 ms, the only time the mutex is free. The wait
    // returns the value of m_stopping, so a stop request ends the loop without sitting out the
    // interval.
    void Keep() {
        std::unique_lock lock(m_mutex);
        auto nextByte = std::chrono::steady_clock::now() + 3s;
        while (!m_wake.wait_for(lock, 100ms, [this] { return m_stopping; })) {
            if (m_load == Load::Trickling && std::chrono::steady_clock::now() >= nextByte) {
                for (const auto& connection : m_connections) {
                    connection->Send("a");
                }
                // Counted from the previous due time rather than from now, so late passes do not
                // stretch the average pace.
                nextByte += 3s;
            }
            Refill();
        }
    }

    const std::uint16_t m_port;
    const Load m_load;
    std::vector<std::unique_ptr<backend_test::RawConnection>> m_connections;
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
        // The inner scope ends the crowd, and joins its thread, before the backend it connects to
        // is reset.
        Crowd crowd(backend->Port(), load);
        const std::string login =
            R"({"TitleId": "LOCAL", "CustomId": "bench", "CreateAccount": true})";
        std::chrono::steady_clock::duration slowest{};
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            // Built inside the loop so that every iteration pays for a new connection and TLS
            // handshake, with no reuse from the call before.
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
            // Taken before the client is destroyed, so closing the connection counts in the
            // iteration's time but not here.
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

// Real time is reported because the call mostly waits on the network, which the calling thread's
// CPU time would not show.
BENCHMARK_CAPTURE(BM_BackendCallAmongSlowClients, none, Load::None)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BackendCallAmongSlowClients, trickling, Load::Trickling)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BackendCallAmongSlowClients, silent, Load::Silent)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
