// An HTTP connection held in memory: the server reads the given request bytes from it and its
// answers are collected, so that whole requests can go through the server without a socket.
// It reads as a peer on loopback. One thread at a time.
#pragma once

#include <httplib.h>
#include <string>
#include <string_view>

namespace local_backend {

class MemoryStream : public httplib::Stream {
public:
    explicit MemoryStream(std::string_view input) : m_input(input) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    // 0, the end of the connection, once every input byte is read.
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return INVALID_SOCKET; }

    bool AtEnd() const { return m_input.empty(); }
    const std::string& Written() const { return m_output; }

private:
    std::string_view m_input;
    std::string m_output;
};

} // namespace local_backend
