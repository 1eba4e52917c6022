// A client connection that sends exactly the bytes it is given, when it is told to: for requests
// that trickle in, stop halfway or never start. Over TLS (without checking the certificate) or
// plain TCP. One test thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <openssl/ssl.h>
#include <string>
#include <string_view>

namespace backend_test {

class RawConnection {
public:
    enum class Layer { Tcp, Tls };

    // Connects to 127.0.0.1:port and, for Tls, completes the handshake; Open says whether it did.
    RawConnection(std::uint16_t port, Layer layer);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Open() const { return m_open; }
    // False once the server has closed the connection.
    bool Send(std::string_view bytes);
    // Reads until the server closes the connection or `wait` passes with nothing more to read.
    std::string Receive(std::chrono::milliseconds wait);
    // Whether the server closed the connection within `wait`; what it sent before is dropped, and
    // a TLS connection can send but no longer receive.
    bool ClosedWithin(std::chrono::milliseconds wait);

private:
    int m_socket = -1;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    bool m_open = false;
    bool m_closed = false;
};

} // namespace backend_test
