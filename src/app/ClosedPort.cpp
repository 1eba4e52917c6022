/*
 * Binds a loopback socket to a port the kernel picks, since the address asks for port 0, and holds
 * it until destruction so that the port stays taken.
 */
#include "app/ClosedPort.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

ClosedPort::ClosedPort() {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // `m_port` stays 0, which Url turns into port 1; a socket that was opened is still closed
        // by the destructor.
        return;
    }
    m_port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

std::string ClosedPort::Url() const {
    return "https://127.0.0.1:" + std::to_string(m_port ? m_port : 1) + "/";
}

} // namespace app
