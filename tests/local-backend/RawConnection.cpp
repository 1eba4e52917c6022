#include "RawConnection.hpp"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace backend_test {

RawConnection::RawConnection(std::uint16_t port, Layer layer) {
    // A TLS write to a connection the server has shut would otherwise end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_socket < 0 ||
        connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return;
    }
    if (layer == Layer::Tls) {
        m_context = SSL_CTX_new(TLS_client_method());
        m_ssl = m_context ? SSL_new(m_context) : nullptr;
        if (!m_ssl || SSL_set_fd(m_ssl, m_socket) != 1 || SSL_connect(m_ssl) != 1) {
            return;
        }
    }
    m_open = true;
}

RawConnection::~RawConnection() {
    if (m_ssl) {
        SSL_free(m_ssl);
    }
    if (m_context) {
        SSL_CTX_free(m_context);
    }
    if (m_socket >= 0) {
        close(m_socket);
    }
}

bool RawConnection::Send(std::string_view bytes) {
    if (!m_open || m_closed) {
        return false;
    }
    while (!bytes.empty()) {
        const long sent = m_ssl ? SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()))
                                : send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            m_closed = true;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string RawConnection::Receive(std::chrono::milliseconds wait) {
    std::string received;
    while (m_open && !m_closed) {
        if (!(m_ssl && SSL_pending(m_ssl) > 0)) {
            pollfd ready{m_socket, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
                break;
            }
        }
        char buffer[4096];
        const long got = m_ssl ? SSL_read(m_ssl, buffer, sizeof buffer)
                               : recv(m_socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            m_closed = true;
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

bool RawConnection::ClosedWithin(std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    // The bytes are read past TLS and dropped: SSL_read would block on a record that carries no
    // data (a session ticket) until the server gives up on the connection. At least one read, so
    // that a wait of 0 still hears a close that has already come.
    while (m_open && !m_closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd ready{m_socket, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) {
            break;
        }
        char buffer[4096];
        if (recv(m_socket, buffer, sizeof buffer, 0) <= 0) {
            m_closed = true;
        }
    }
    return m_closed;
}

} // namespace backend_test
