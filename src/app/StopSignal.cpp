#include "app/StopSignal.hpp"

namespace app {
namespace {

volatile std::sig_atomic_t g_received = 0;

void Note(int signal) {
    if (g_received == 0) {
        g_received = signal;
    }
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
