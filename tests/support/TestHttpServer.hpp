// An HTTP (or, given a certificate and key, HTTPS) server on a free loopback port, serving on
// its own thread, for tests that need a peer that answers (or fails) in a particular way.
// Handlers that must not answer yet wait in `AwaitRelease` until the test calls `Release`, so
// that a slow server holds the test no longer than its answer is needed.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class TestHttpServer {
public:
    TestHttpServer() : m_server(std::make_unique<httplib::Server>()) {}
    TestHttpServer(const std::filesystem::path& cert, const std::filesystem::path& key)
        : m_server(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())),
          m_scheme("https") {}
    ~TestHttpServer() { Stop(); }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Register routes on this before `Start`.
    httplib::Server& Routes() { return *m_server; }

    void Start() {
        // Clients keep connections open; a short keep-alive lets Stop return quickly.
        m_server->set_keep_alive_timeout(1);
        // Headers and body go out as two writes; with Nagle's algorithm the body would wait for
        // the client's delayed acknowledgement.
        m_server->set_tcp_nodelay(true);
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        while (!m_server->is_running()) {
            std::this_thread::yield();
        }
    }

    // Releases held handlers first: the server's threads end only when their handlers have.
    void Stop() {
        Release();
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }

    // For handlers: blocks until `Release` (or `Stop`).
    void AwaitRelease() {
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [this] { return m_isReleased; });
    }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_isReleased = true;
        m_released.notify_all();
    }

    std::string Url(const std::string& path = "/") const {
        return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::string m_scheme = "http";
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
};

} // namespace testing_support
