// The plain-HTTP server (for debugging): the library's own server, except that each connection
// is served by a loop of ours, which tells ConnectionDeadlines where the connection starts; the
// library's loop is private, and plain HTTP has no TLS handshake to hear the start from. It keeps
// the library's keep-alive rules and timeouts. Called by the library on its worker threads.
#pragma once

#include "local-backend/ConnectionDeadlines.hpp"

#include <httplib.h>

namespace local_backend {

class PlainServer : public httplib::Server {
public:
    explicit PlainServer(ConnectionDeadlines& deadlines) : m_deadlines(deadlines) {}

private:
    bool process_and_close_socket(socket_t socket) override;

    ConnectionDeadlines& m_deadlines;
};

} // namespace local_backend
