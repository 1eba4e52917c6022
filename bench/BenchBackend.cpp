/*
 * Starts the shared backend when Get is first called and keeps either the server or its error
 * text.
 */
#include "BenchBackend.hpp"

#include <fmt/format.h>
#include <random>
#include <unistd.h>

BenchBackend& BenchBackend::Get() {
    static BenchBackend backend;
    return backend;
}

BenchBackend::BenchBackend()
    : m_dir(std::filesystem::temp_directory_path() /
            fmt::format("shell-bench-{}-{:08x}", getpid(), std::random_device{}())) {
    local_backend::Options options;
    options.certDir = m_dir;
    m_server = local_backend::LocalBackend::Start(options, m_error);
    if (m_server) {
        m_titleId = options.titleId;
    }
}

BenchBackend::~BenchBackend() {
    // The server goes first, so its folder is not removed while it still runs.
    m_server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}
