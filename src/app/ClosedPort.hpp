// A loopback port that refuses every connection while this lives: bound, never listening. The
// connectivity probe pointed at it fails, as offline.
//
// Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace app {

class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // Port 1 when no port could be bound: nothing unprivileged listens there either.
    std::string Url() const;

private:
    int m_socket = -1;
    std::uint16_t m_port = 0;
};

} // namespace app
