// A deadline on reading each request of a connection: its headers and body must be in within
// the limit of the connection's start (the TLS handshake included) or of the end of the previous
// answer, and an answer must be written within the limit once handled. A connection past its
// deadline is shut down, which ends the HTTP library's blocking read or write on it at once, so a
// slow or silent client holds a worker for no longer than the limit. Time spent handling a request
// (a fault's delay included) does not count.
//
// Begin, Hold, Restart, CloseAfterAnswer, Answered and End act on the connection that the calling
// thread serves, so each connection's worker thread calls them for itself; CloseAll may be called
// from any thread. Deadlines are on the steady clock: the server's own clock, which tests move, is
// not used.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace local_backend {

class ConnectionDeadlines {
public:
    explicit ConnectionDeadlines(std::chrono::milliseconds limit);
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    // This thread now serves `socket`, whose first request is due within the limit. A second
    // call for the same connection (a TLS renegotiation) changes nothing.
    void Begin(int socket);
    // The request is in: no deadline while it is handled.
    void Hold();
    // Due within the limit from now (the answer's own deadline, once handled).
    void Restart();
    // The request's stream can no longer be trusted (a body that could not be read): shut the
    // connection once its answer is written.
    void CloseAfterAnswer();
    // The answer is written: the next request is due within the limit, unless CloseAfterAnswer
    // was called.
    void Answered();
    // This thread is done with its connection.
    void End();

    // Shuts every connection that waits for a request, now and later, and every other one once
    // its answer is written, so that stopping the server waits for no client.
    void CloseAll();

private:
    using SteadyTime = std::chrono::steady_clock::time_point;
    struct Connection {
        int socket = -1; // our own duplicate, so that it cannot be reused while watched
        std::optional<SteadyTime> due;
        bool closeAfterAnswer = false;
    };

    Connection* Current(); // m_mutex held
    void Watch();

    const std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_closingAll = false;
    bool m_stopping = false;
    std::map<std::thread::id, Connection> m_connections;
    std::thread m_watcher;
};

} // namespace local_backend
