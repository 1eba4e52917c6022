// A plain HTTP server on a free loopback port, serving on its own thread, for tests that need a
// peer that answers (or fails) in a particular way.
#pragma once

#include <httplib.h>
#include <string>
#include <thread>

namespace testing_support {

class TestHttpServer {
public:
    TestHttpServer() = default;
    ~TestHttpServer() { Stop(); }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Register routes on this before `Start`.
    httplib::Server& Routes() { return m_server; }

    void Start() {
        // Clients keep connections open; a short keep-alive lets Stop return quickly.
        m_server.set_keep_alive_timeout(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::yield();
        }
    }

    void Stop() {
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace testing_support
