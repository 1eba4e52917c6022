/*
 * Reads consume the input view from its front, and writes append to a separate string that grows
 * as needed.
 */
#include "local-backend/MemoryStream.hpp"

#include <algorithm>

namespace local_backend {

ssize_t MemoryStream::read(char* ptr, size_t size) {
    const size_t count = std::min(size, m_input.size());
    m_input.copy(ptr, count);
    // Only the view moves on, so the bytes it points to must outlive the stream.
    m_input.remove_prefix(count);
    return static_cast<ssize_t>(count);
}

ssize_t MemoryStream::write(const char* ptr, size_t size) {
    m_output.append(ptr, size);
    return static_cast<ssize_t>(size);
}

void MemoryStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = "127.0.0.1";
    port = 0;
}

void MemoryStream::get_local_ip_and_port(std::string& ip, int& port) const {
    ip = "127.0.0.1";
    port = 0;
}

} // namespace local_backend
