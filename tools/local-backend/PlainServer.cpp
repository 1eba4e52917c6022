/*
 * Runs one plain connection from its first request to its close. The library hands over a socket;
 * the loop wraps it in a stream, waits for each request with poll, and lets the library parse and
 * answer it through that stream. Reads and writes wait the same way, each with its own timeout.
 */
#include "local-backend/PlainServer.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace local_backend {
namespace {

// Timeouts become whole milliseconds: 5 s and 250000 us give 5250, and under 1000 us alone gives
// 0, which does not wait. A hang-up or socket error also counts as ready, so that the next call on
// the socket reports it.
bool WaitFor(int socket, short events, time_t seconds, time_t microseconds) {
    pollfd ready{socket, events, 0};
    const auto milliseconds = static_cast<int>(seconds * 1000 + microseconds / 1000);
    int result = 0;
    do {
        result = poll(&ready, 1, milliseconds);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

// On failure ip and port keep what the caller put there.
void NameOf(int socket, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* named = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? getpeername(socket, named, &length) : getsockname(socket, named, &length)) != 0) {
        return;
    }
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(named, length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// A connection's socket as the library reads and writes it, with its timeouts per call.
class SocketStream : public httplib::Stream {
public:
    SocketStream(int socket, time_t readSeconds, time_t readMicroseconds, time_t writeSeconds,
                 time_t writeMicroseconds)
        : m_socket(socket), m_readSeconds(readSeconds), m_readMicroseconds(readMicroseconds),
          m_writeSeconds(writeSeconds), m_writeMicroseconds(writeMicroseconds) {}

    bool is_readable() const override {
        return WaitFor(m_socket, POLLIN, m_readSeconds, m_readMicroseconds);
    }
    bool is_writable() const override {
        return WaitFor(m_socket, POLLOUT, m_writeSeconds, m_writeMicroseconds);
    }
    ssize_t read(char* data, size_t size) override {
        // A timeout gives -1 like a failed recv, since 0 would mean that the peer closed its side.
        return is_readable() ? recv(m_socket, data, size, 0) : -1;
    }
    ssize_t write(const char* data, size_t size) override {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE, which by default ends the process.
        return is_writable() ? send(m_socket, data, size, MSG_NOSIGNAL) : -1;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        NameOf(m_socket, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        NameOf(m_socket, false, ip, port);
    }
    socket_t socket() const override { return m_socket; }

private:
    int m_socket;
    time_t m_readSeconds, m_readMicroseconds, m_writeSeconds, m_writeMicroseconds;
};

} // namespace

bool PlainServer::process_and_close_socket(socket_t socket) {
    m_deadlines.Begin(socket);
    SocketStream stream(socket, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                        write_timeout_usec_);
    bool served = false;
    // As the library's own loop: up to the keep-alive count of requests, each arriving within
    // the keep-alive timeout of the last answer, while the server runs.
    for (std::size_t left = keep_alive_max_count_;
         left > 0 && svr_sock_ != INVALID_SOCKET &&
         WaitFor(socket, POLLIN, keep_alive_timeout_sec_, 0);
         --left) {
        bool closed = false;
        // With a count of 3, left runs 3, 2, 1, and at 1 the library is told to close after this
        // answer.
        served = process_request(stream, left == 1, closed, nullptr);
        if (!served || closed) {
            break;
        }
    }
    shutdown(socket, SHUT_RDWR);
    close(socket);
    return served;
}

} // namespace local_backend
