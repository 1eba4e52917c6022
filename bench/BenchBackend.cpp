/*
 * Starts one local backend on first use, points web requests and the avatar address at it, and
 * deletes its folder at exit.
 */
#include "BenchBackend.hpp"

#include "engine/WebRequest.hpp"
#include "ui/AvatarController.hpp"

#include <fmt/format.h>
#include <random>
#include <unistd.h>

BenchBackend& BenchBackend::Get() {
    static BenchBackend backend;
    return backend;
}

// The process id and a random number keep concurrent runs in separate folders.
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

bool BenchBackend::ServeAvatar(benchmark::State& state) {
    if (!m_server) {
        state.SkipWithError(("the local backend did not start: " + m_error).c_str());
        return false;
    }
    engine::WebRequest::SetExtraCaFile(m_server->CertificatePath());
    AvatarController::PlaceholderAddress = m_server->Address() + "/static/avatar.png";
    return true;
}

BenchBackend::~BenchBackend() {
    // Reset by hand because members are destroyed after this body, when the folder would already
    // be gone.
    m_server.reset();
    std::error_code ignored;
    // With the error_code overload, a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(m_dir, ignored);
}
