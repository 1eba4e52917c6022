#include "app/StopSignal.hpp"

#include <atomic>

namespace app {
namespace {

// Atomic rather than a `volatile std::sig_atomic_t`, since the signal may be handled on any of
// the process's threads; lock-free, so the handler may use it.
std::atomic<int> g_received = 0;
static_assert(std::atomic<int>::is_always_lock_free);

void Note(int signal) {
    int none = 0;
    g_received.compare_exchange_strong(none, signal);
}

struct sigaction Handler() {
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    return action;
}

} // namespace

StopSignal::StopSignal() {
    g_received = 0;
    const struct sigaction action = Handler();
    sigaction(SIGINT, &action, &m_previousInterrupt);
    sigaction(SIGTERM, &action, &m_previousTerminate);
}

StopSignal::~StopSignal() {
    sigaction(SIGINT, &m_previousInterrupt, nullptr);
    sigaction(SIGTERM, &m_previousTerminate, nullptr);
}

int StopSignal::Received() {
    return g_received;
}

const char* StopSignal::Name(int signal) {
    return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

} // namespace app
